/*
 * Parses XML into a tree of elements, lets callers look up and change it, and writes it back as
 * text. Loading builds a separate tree and installs it as FRoot once the whole text has been read
 * without an error, so a failed load leaves the earlier tree in place. Each element owns its
 * children and points back to its parent, so element pointers handed out earlier dangle after the
 * next successful load.
 */
#include "documents/sync/DmsXmlDocument.h"

#include "foundation/core/Exception.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <functional>

namespace bcv {

bool TXmlElement::HasAttribute(const QString &AName) const
{
    for (const auto &a : Attributes)
        if (a.first == AName)
            return true;
    return false;
}

// A present but empty attribute gives the same empty text as a missing one; HasAttribute tells
// them apart.
QString TXmlElement::Attribute(const QString &AName) const
{
    for (const auto &a : Attributes)
        if (a.first == AName)
            return a.second;
    return QString();
}

void TXmlElement::SetAttribute(const QString &AName, const QString &AValue)
{
    for (auto &a : Attributes)
        if (a.first == AName) {
            a.second = AValue;
            return;
        }
    Attributes.append({AName, AValue});
}

// Each child has its own heap allocation, so the returned pointer stays valid when Children grows.
// The parent keeps ownership.
TXmlElement *TXmlElement::AppendChild(const QString &AName)
{
    auto child = std::make_unique<TXmlElement>();
    child->Name = AName;
    child->Parent = this;
    Children.push_back(std::move(child));
    return Children.back().get();
}

void TDmsXmlDocument::LoadFromFile(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(
            QStringLiteral("Cannot open file \"") + AFileName + QStringLiteral("\": ") + file.errorString());
    LoadFromText(file.readAll());
}

void TDmsXmlDocument::LoadFromText(const QByteArray &AText)
{
    QXmlStreamReader reader(AText);
    std::unique_ptr<TXmlElement> root;
    TXmlElement *current = nullptr;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            TXmlElement *element;
            if (!current) {
                root = std::make_unique<TXmlElement>();
                root->Name = reader.name().toString();
                element = root.get();
            } else {
                element = current->AppendChild(reader.name().toString());
            }
            for (const QXmlStreamAttribute &a : reader.attributes())
                element->Attributes.append({a.qualifiedName().toString(), a.value().toString()});
            current = element;
        } else if (reader.isEndElement()) {
            // Going back to the parent makes the next start element a sibling of the one just
            // closed; closing the root leaves current null.
            current = current ? current->Parent : nullptr;
        }
    }
    if (reader.hasError())
        throw Exception(QStringLiteral("XML parse error at line %1, column %2: %3")
                            .arg(reader.lineNumber())
                            .arg(reader.columnNumber())
                            .arg(reader.errorString()));
    FRoot = std::move(root);
}

QByteArray TDmsXmlDocument::SaveToText() const
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    // A std::function, since the lambda has to call itself for the children. Attributes go first
    // because the writer accepts them only while the start tag is open.
    std::function<void(const TXmlElement &)> write = [&](const TXmlElement &AElement) {
        writer.writeStartElement(AElement.Name);
        for (const auto &a : AElement.Attributes)
            writer.writeAttribute(a.first, a.second);
        for (const auto &child : AElement.Children)
            write(*child);
        writer.writeEndElement();
    };
    if (FRoot)
        write(*FRoot);
    writer.writeEndDocument();
    return out;
}

void TDmsXmlDocument::SaveToFile(const QString &AFileName) const
{
    QSaveFile file(AFileName);
    // The target is replaced only by commit(), so a failed open or write leaves the existing file
    // as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(SaveToText()) < 0 || !file.commit())
        throw Exception(
            QStringLiteral("Cannot write file \"") + AFileName + QStringLiteral("\": ") + file.errorString());
}

// Follows the first child of a matching name at each level and does not go back to try a later
// one: with two "a" elements under "rules" and "b" only in the second, "/rules/a/b" gives null.
TXmlElement *TDmsXmlDocument::SelectNode(const QString &APath) const
{
    const QStringList names = APath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!FRoot || names.isEmpty() || names.first() != FRoot->Name)
        return nullptr;
    TXmlElement *element = FRoot.get();
    for (qsizetype i = 1; i < names.size() && element; ++i) {
        TXmlElement *next = nullptr;
        for (const auto &child : element->Children)
            if (child->Name == names[i]) {
                next = child.get();
                break;
            }
        element = next;
    }
    return element;
}

} // namespace bcv
