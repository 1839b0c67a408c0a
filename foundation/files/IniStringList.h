// Ini text (sections of "Name=Value" lines) held wholly in memory, as settings blocks are kept inside
// database rows and streams.
#pragma once

#include "foundation/files/CustomIniFile.h"

#include <QIODevice>
#include <memory>
#include <vector>

namespace bcv {

/// One section: its name and its lines, normally "Name=Value" (a line without "=" is kept as it is).
struct TIniSection {
    QString Name;
    QStringList Lines;
};

/// Sections in order of addition; section and line names compared without regard to case; with
/// several sections of one name, lookups find the first. Not thread-safe. Streams and files are read
/// with a UTF-8 or UTF-16 byte-order mark honoured (else the system code page) and written in the
/// system code page with CR LF after every line; their errors pass on (EStreamError, EOSError).
class TIniStringList : public TCustomIniFile
{
public:
    TIniStringList();

    void Clear();
    /// Appends a new empty section, even when one of that name exists; its lines are owned by the
    /// list and live until the section is erased or the list cleared.
    QStringList &AddSection(const QString &Section);
    /// The lines of the first section of that name, or nullptr.
    QStringList *FindSection(const QString &Section);
    const QStringList *FindSection(const QString &Section) const;
    const std::vector<std::unique_ptr<TIniSection>> &GetSections() const { return FSections; }
    bool IsEmpty() const { return FSections.empty(); }

    QString ReadString(const QString &Section, const QString &Ident, const QString &Default) const override;
    static QString ReadString2(const QStringList &Lines, const QString &Ident, const QString &Default);
    /// Creates the section at the end when missing; replaces the line of that name or appends one.
    void WriteString(const QString &Section, const QString &Ident, const QString &Value) override;
    static void WriteString2(QStringList &Lines, const QString &Ident, const QString &Value);
    void DeleteKey(const QString &Section, const QString &Ident) override;
    void EraseSection(const QString &Section) override;
    void ReadSection(const QString &Section, QStringList &Strings) const override;
    void ReadSections(QStringList &Strings) const override;
    void ReadSectionValues(const QString &Section, QStringList &Strings) const override;
    void UpdateFile() override { }

    /// Each section as "[name]", its lines, then one empty line.
    QStringList GetStrings() const;
    /// Replaces the content: lines are trimmed; blank lines, lines beginning with ";" and lines before
    /// the first section are dropped; "Name = Value" is stored as "Name=Value".
    void SetStrings(const QStringList &List);
    /// GetStrings with CR LF after every line.
    QString GetText() const;
    /// SetStrings of the text's lines (CR, LF or CR LF end a line).
    void SetText(const QString &Text);
    /// Reads the whole stream from position 0.
    void LoadFromStream(QIODevice &Stream);
    /// Writes at the stream's position.
    void SaveToStream(QIODevice &Stream) const;
    void LoadFromFile(const QString &AFileName);
    void SaveToFile(const QString &AFileName) const;
    /// As SaveToFile for a file that holds secrets: the file is created readable by its owner only
    /// before anything is written into it, and an existing file is narrowed to its owner first.
    void SaveToPrivateFile(const QString &AFileName) const;
    void LoadFromIniStringList(const TIniStringList &AStringIniList);
    /// Same number of sections with the same lines in the same order; names are not compared.
    bool Equals(const TIniStringList &List) const;

private:
    std::vector<std::unique_ptr<TIniSection>> FSections;
};

} // namespace bcv
