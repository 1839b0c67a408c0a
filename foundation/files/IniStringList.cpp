/*
 * Keeps ini data in memory as an ordered list of sections, each with its text lines, and searches
 * those lines at each lookup. Loading goes from bytes through DecodeText to SetStrings, which
 * replaces everything held before; saving goes back through GetStrings and GetText to ToAnsiBytes,
 * whatever encoding was read. WriteString, DeleteKey and EraseSection change only the copy in
 * memory. Section and value names are compared without regard to case, and the first match wins.
 */
#include "foundation/files/IniStringList.h"

#include "foundation/core/AnsiText.h"
#include "foundation/files/StdFileRoutines.h"
#include "foundation/files/StdLargeFile.h"
#include "foundation/files/StreamIo.h"
#include "foundation/text/TextRoutines.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStringDecoder>

namespace bcv {

namespace {

/// Index of the line named ident ("Ident=…", name compared without regard to case), or -1.
qsizetype IndexOfName(const QStringList &lines, const QString &ident)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The first "=" ends the name, so "a=b=c" is the name "a" with the value "b=c". A line
        // without "=" is passed over.
        const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(lines[i]).left(eq).compare(ident, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

/// The text of a stream's bytes: a UTF-8 or UTF-16 byte-order mark decides, else the system code page.
QString DecodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // The mark is cut off before decoding, so the decoder has to be told the byte order.
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2));
    return FromAnsiBytes(bytes);
}

} // namespace

// The base class wants a file name, but loading and saving here take theirs as an argument.
TIniStringList::TIniStringList() : TCustomIniFile(QStringLiteral("nul")) { }

void TIniStringList::Clear()
{
    FSections.clear();
}

// Adds without looking for a section of the same name. WriteString searches first; SetStrings does
// not, so a repeated header makes a second section that lookups cannot reach while the first
// exists. The reference survives later additions, because each section is a heap object of its
// own, but not the erasing of its section or Clear.
QStringList &TIniStringList::AddSection(const QString &Section)
{
    FSections.push_back(std::make_unique<TIniSection>(TIniSection {Section, {}}));
    return FSections.back()->Lines;
}

QStringList *TIniStringList::FindSection(const QString &Section)
{
    for (const auto &section : FSections)
        if (section->Name.compare(Section, Qt::CaseInsensitive) == 0)
            return &section->Lines;
    return nullptr;
}

const QStringList *TIniStringList::FindSection(const QString &Section) const
{
    // The cast holds only as long as the other overload does nothing but search.
    return const_cast<TIniStringList *>(this)->FindSection(Section);
}

QString TIniStringList::ReadString(const QString &Section, const QString &Ident, const QString &Default) const
{
    const QStringList *lines = FindSection(Section);
    return lines ? ReadString2(*lines, Ident, Default) : Default;
}

QString TIniStringList::ReadString2(const QStringList &Lines, const QString &Ident, const QString &Default)
{
    const qsizetype at = IndexOfName(Lines, Ident);
    // The matched name is as long as Ident, so the value starts one past it: for "Width=100" and
    // "width", mid(6) gives "100".
    return at < 0 ? Default : Lines[at].mid(Ident.size() + 1);
}

void TIniStringList::WriteString(const QString &Section, const QString &Ident, const QString &Value)
{
    QStringList *lines = FindSection(Section);
    WriteString2(lines ? *lines : AddSection(Section), Ident, Value);
}

void TIniStringList::WriteString2(QStringList &Lines, const QString &Ident, const QString &Value)
{
    // A replaced line keeps its place but takes the spelling of Ident passed here.
    const QString line = Ident + QLatin1Char('=') + Value;
    const qsizetype at = IndexOfName(Lines, Ident);
    if (at < 0)
        Lines.append(line);
    else
        Lines[at] = line;
}

void TIniStringList::DeleteKey(const QString &Section, const QString &Ident)
{
    if (QStringList *lines = FindSection(Section)) {
        const qsizetype at = IndexOfName(*lines, Ident);
        if (at >= 0)
            lines->removeAt(at);
    }
}

void TIniStringList::EraseSection(const QString &Section)
{
    for (auto it = FSections.begin(); it != FSections.end(); ++it)
        if ((*it)->Name.compare(Section, Qt::CaseInsensitive) == 0) {
            // Erasing invalidates the iterator, so the loop must end here.
            FSections.erase(it);
            return;
        }
}

void TIniStringList::ReadSection(const QString &Section, QStringList &Strings) const
{
    Strings.clear();
    if (const QStringList *lines = FindSection(Section))
        for (const QString &line : *lines) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // A line without "=" yields an empty name, which keeps the names in step with the
            // section's lines.
            Strings.append(eq < 0 ? QString() : line.left(eq));
        }
}

void TIniStringList::ReadSections(QStringList &Strings) const
{
    Strings.clear();
    for (const auto &section : FSections)
        Strings.append(section->Name);
}

void TIniStringList::ReadSectionValues(const QString &Section, QStringList &Strings) const
{
    Strings.clear();
    if (const QStringList *lines = FindSection(Section))
        Strings = *lines;
}

QStringList TIniStringList::GetStrings() const
{
    QStringList result;
    for (const auto &section : FSections) {
        result.append(QLatin1Char('[') + section->Name + QLatin1Char(']'));
        result.append(section->Lines);
        // The blank line only separates sections; SetStrings skips it when the text is read back.
        result.append(QString());
    }
    return result;
}

// Blank lines, lines starting with ";" and lines ahead of the first header are dropped, so they do
// not come back when the list is saved.
void TIniStringList::SetStrings(const QStringList &List)
{
    Clear();
    QStringList *current = nullptr;
    for (const QString &raw : List) {
        const QString line = Trim(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = &AddSection(Trim(line.mid(1, line.size() - 2)));
            continue;
        }
        if (!current)
            continue;
        // " Name = a b " is stored as "Name=a b". WriteString does not trim, so outer spaces of a
        // value written there last only until the text is parsed again.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            current->append(line);
        else
            current->append(Trim(line.left(eq)) + QLatin1Char('=') + Trim(line.mid(eq + 1)));
    }
}

QString TIniStringList::GetText() const
{
    QString text;
    for (const QString &line : GetStrings())
        text += line + QLatin1String("\r\n");
    return text;
}

void TIniStringList::SetText(const QString &Text)
{
    SetStrings(SplitTextLines(Text));
}

void TIniStringList::LoadFromStream(QIODevice &Stream)
{
    // A random-access stream is read from its start wherever it stood; a sequential one cannot
    // seek and is read from where it is.
    if (!Stream.isSequential() && !Stream.seek(0))
        throw EStreamError(QStringLiteral("Stream read error"));
    SetText(DecodeText(Stream.readAll()));
}

void TIniStringList::SaveToStream(QIODevice &Stream) const
{
    const QByteArray bytes = ToAnsiBytes(GetText());
    StreamWriteBuffer(Stream, bytes.constData(), bytes.size());
}

void TIniStringList::LoadFromFile(const QString &AFileName)
{
    LoadFromStream(*TStdLargeFile::LoadFileIntoStream(AFileName));
}

void TIniStringList::SaveToPrivateFile(const QString &AFileName) const
{
    const QByteArray path = QFile::encodeName(AFileName);
    // Creates the file for the owner alone before any content is written. The mode given to open
    // applies only to a new file, so fchmod narrows an existing one too. Without O_TRUNC the old
    // contents stay until SaveToFile writes.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::fchmod(fd, S_IRUSR | S_IWUSR);
        ::close(fd);
    }
    // A file that cannot be opened here fails in SaveToFile with the file routines' own message.
    SaveToFile(AFileName);
}

void TIniStringList::SaveToFile(const QString &AFileName) const
{
    SaveBytesToFile(AFileName, ToAnsiBytes(GetText()));
}

void TIniStringList::LoadFromIniStringList(const TIniStringList &AStringIniList)
{
    // GetStrings builds a separate list before SetStrings clears, so passing the object itself
    // works too.
    SetStrings(AStringIniList.GetStrings());
}

bool TIniStringList::Equals(const TIniStringList &List) const
{
    if (FSections.size() != List.FSections.size())
        return false;
    for (size_t i = 0; i < FSections.size(); ++i)
        if (FSections[i]->Lines != List.FSections[i]->Lines)
            return false;
    return true;
}

} // namespace bcv
