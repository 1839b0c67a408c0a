/*
 * Turns the bytes of a WebDAV answer into a tree of nodes and finds children in it by local name.
 * Parse streams the XML and keeps the chain of open elements beside the tree; the lookups go one
 * level down and answer a missing child with null or empty text.
 */
#include "calendar/CalDavXml.h"

#include "foundation/core/Exception.h"

#include <QXmlStreamReader>

namespace bcv {

const TDavXmlNode *TDavXmlNode::Child(const QString &AName) const
{
    for (const auto &child : Children)
        if (child->Name == AName)
            return child.get();
    return nullptr;
}

QString TDavXmlNode::ChildText(const QString &AName) const
{
    const TDavXmlNode *child = Child(AName);
    return child ? child->Text : QString();
}

std::unique_ptr<TDavXmlNode> TDavXmlReader::Parse(const QByteArray &ABody)
{
    if (ABody.trimmed().isEmpty())
        throw Exception(QStringLiteral("Server returned an invalid empty XML object as a response"));
    const auto invalid = [](const QString &AReason) {
        return Exception(QStringLiteral("Server returned an invalid XML object: ") + AReason);
    };
    QXmlStreamReader reader(ABody);
    std::unique_ptr<TDavXmlNode> root;
    // The open elements, root first. The raw pointers stay valid while Children grows, as only the
    // owning pointers move, not the nodes.
    std::vector<TDavXmlNode *> path;
    int nodes = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Checked before the element is added: 64 nested levels pass, the 65th throws.
            if (static_cast<int>(path.size()) >= MaxDepth)
                throw invalid(QStringLiteral("elements nested too deeply"));
            if (++nodes > MaxNodes)
                throw invalid(QStringLiteral("too many elements"));
            auto node = std::make_unique<TDavXmlNode>();
            node->Name = reader.name().toString();
            TDavXmlNode *raw = node.get();
            if (path.empty())
                root = std::move(node);
            else
                path.back()->Children.push_back(std::move(node));
            path.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!path.empty()) {
                // Trimmed only at the end tag, since text can arrive in several pieces and
                // trimming each would lose spaces between them.
                path.back()->Text = path.back()->Text.trimmed();
                path.pop_back();
            }
            break;
        case QXmlStreamReader::Characters:
            if (!path.empty())
                path.back()->Text += reader.text();
            break;
        default:
            break;
        }
    }
    // A parse error also ends the loop, so the partial tree is dropped here.
    if (reader.hasError())
        throw invalid(reader.errorString());
    if (!root)
        throw invalid(QStringLiteral("no document element"));
    return root;
}

} // namespace bcv
