// A small XML element tree for the sync rules file: elements and their attributes in document order
// through a read and a write (text, comments and processing instructions are not kept). Not thread-safe.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <vector>

namespace bcv {

struct TXmlElement {
    QString Name;
    QList<QPair<QString, QString>> Attributes;
    std::vector<std::unique_ptr<TXmlElement>> Children;
    TXmlElement *Parent = nullptr;

    bool HasAttribute(const QString &AName) const;
    /// The value, or an empty text when absent.
    QString Attribute(const QString &AName) const;
    /// Replaces the value in place or appends the attribute.
    void SetAttribute(const QString &AName, const QString &AValue);
    TXmlElement *AppendChild(const QString &AName);
};

class TDmsXmlDocument
{
public:
    /// Raises "XML parse error at line L, column C: text" for a malformed file and the file error.
    void LoadFromFile(const QString &AFileName);
    void LoadFromText(const QByteArray &AText);
    /// Indented text with an XML declaration.
    QByteArray SaveToText() const;
    /// Written through a temporary file renamed over the target.
    void SaveToFile(const QString &AFileName) const;
    TXmlElement *DocumentElement() const { return FRoot.get(); }
    /// The element at an absolute path of element names ("/rules/root"), or null.
    TXmlElement *SelectNode(const QString &APath) const;

private:
    std::unique_ptr<TXmlElement> FRoot;
};

} // namespace bcv
