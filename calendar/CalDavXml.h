// A small element tree of WebDAV answers (multistatus and the like), read with bounded size and depth:
// elements by their local names, namespaces ignored, with their text.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace bcv {

/// One element: local name, text (the character data directly inside it, trimmed) and children.
struct TDavXmlNode {
    QString Name;
    QString Text;
    std::vector<std::unique_ptr<TDavXmlNode>> Children;

    /// The first child of that local name, else none.
    const TDavXmlNode *Child(const QString &AName) const;
    /// The text of the first child of that local name, else empty.
    QString ChildText(const QString &AName) const;
};

/// Reads an XML answer into its tree. Throws bcv::Exception "Server returned an invalid empty XML object
/// as a response" for an empty body and "Server returned an invalid XML object: <reason>" for malformed
/// XML, and for documents deeper than MaxDepth or with more than MaxNodes elements.
class TDavXmlReader
{
public:
    static constexpr int MaxDepth = 64;
    static constexpr int MaxNodes = 500000;
    static std::unique_ptr<TDavXmlNode> Parse(const QByteArray &ABody);
};

} // namespace bcv
