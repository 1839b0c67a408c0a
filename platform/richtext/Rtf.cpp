/*
 * Converts between RTF bytes and a QTextDocument, covering character and paragraph formats, lists,
 * tables, hyperlinks and pictures. Reading first checks the outer braces, then walks the bytes
 * once with a stack of group states; text bytes collect in a buffer and must be flushed before the
 * state changes, so that they get the format and code page they were written under. What the
 * flushed text becomes depends on the destination of the current group: document text, a font
 * name, a colour entry, picture data or a field instruction. Writing goes the other way round: the
 * body is built first and registers its fonts, colours and lists on the way, and only then is the
 * header with those tables put before it.
 */
#include "platform/richtext/Rtf.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QVector>
#include <cmath>
#include <map>

namespace bcv {

namespace {

// QTextDocument lengths are pixels at 96 DPI; RTF lengths are twips.
constexpr double TwipsPerPixel = 15.0;

// Rounds to the nearest twip, so 48 pixels give 720 and 10.33 pixels (154.95) give 155.
int ToTwips(double APixels)
{
    return int(std::lround(APixels * TwipsPerPixel));
}

// Keeps the fraction: 720 twips give 48 pixels, and 100 twips give 6.67, which ToTwips turns back
// into 100.
double ToPixels(int ATwips)
{
    return ATwips / TwipsPerPixel;
}

// ---- Reader ----------------------------------------------------------------------------------------

// Validates before anything is inserted, so bad data leaves the document as it was.
void CheckStructure(const QByteArray &AData)
{
    // The prefix test also guarantees that the scan below begins with an opening brace, so depth
    // is at least 1 before a closing one is met.
    if (!AData.startsWith("{\\rtf"))
        throw ERtfError(QStringLiteral("The rich text is not in RTF format."));
    // Braces are counted until the first group closes; whatever follows it is accepted unseen. Hex
    // escapes need no case of their own, because \'7d holds no brace character.
    int depth = 0;
    for (qsizetype i = 0; i < AData.size(); ++i) {
        const char c = AData.at(i);
        if (c == '\\')
            ++i; // an escaped brace or backslash
        else if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0)
            return;
    }
    throw ERtfError(QStringLiteral("The rich text is incomplete."));
}

// Says where the text of a group goes. Nested groups inherit it, so the whole content of a skipped
// or picture group is treated alike. ListTable also serves the list override table and old-style
// \pn groups, whose control words matter but whose text is dropped.
enum class TDestination { Text, FontTable, ColorTable, ListTable, Picture, FieldInstruction, Skip };

// Picture data is kept as it came (PNG or JPEG bytes) under a name derived from its content, so a
// save writes the same bytes back.
const QString ImageScheme = QStringLiteral("rtf-image");

// RTF list numbering formats (\levelnfc) and Qt's list styles.
QTextListFormat::Style ListStyle(int ANumberFormat)
{
    switch (ANumberFormat) {
    case 0:
        return QTextListFormat::ListDecimal;
    case 1:
        return QTextListFormat::ListUpperRoman;
    case 2:
        return QTextListFormat::ListLowerRoman;
    case 3:
        return QTextListFormat::ListUpperAlpha;
    case 4:
        return QTextListFormat::ListLowerAlpha;
    default:
        // An unknown format becomes a bullet, and so does 23, the number NumberFormat gives for
        // bullets.
        return QTextListFormat::ListDisc;
    }
}

// The inverse of ListStyle for the five numbered styles. Disc, circle and square all become 23, so
// a circle or square list reads back as a disc list.
int NumberFormat(QTextListFormat::Style AStyle)
{
    switch (AStyle) {
    case QTextListFormat::ListDecimal:
        return 0;
    case QTextListFormat::ListUpperRoman:
        return 1;
    case QTextListFormat::ListLowerRoman:
        return 2;
    case QTextListFormat::ListUpperAlpha:
        return 3;
    case QTextListFormat::ListLowerAlpha:
        return 4;
    default:
        return 23;
    }
}

// The Windows code page of an RTF character set (\fcharset); 0 for the document's own.
int CharsetCodePage(int ACharset)
{
    static const QHash<int, int> codePages = {{0, 1252}, {128, 932}, {129, 949}, {134, 936}, {136, 950}, {161, 1253},
        {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874}, {238, 1250}};
    return codePages.value(ACharset, 0);
}

// List kinds for old-style \pn numbering, which has no \ls number. They are negative so that they
// cannot meet a real one: \ls is clamped to 0 or more when read.
constexpr int LegacyBullet = -1;
constexpr int LegacyNumbered = -2;

// Everything that a brace group scopes. An opening brace pushes a copy and the closing brace drops
// it, so a change made inside a group ends with the group. Data that must outlive its group, such
// as the font and colour tables, belongs in the reader's own fields.
struct TGroupState {
    TDestination Destination = TDestination::Text;
    QTextCharFormat CharFormat;
    QTextBlockFormat BlockFormat;
    bool InTable = false;
    int UnicodeSkip = 1;
    int CodePage = 0; // of the current font's character set; 0 for the document's
    int ListNumber = 0; // \ls of the paragraph (or a legacy \pn kind), 0 outside lists
    int ListLevel = 0;
    QString LinkTarget; // inside a hyperlink field's result
};

// Reads one RTF text into the document at the cursor. It expects data that has passed
// CheckStructure and is made for a single Run, since its tables, stack and position are not reset.
class TRtfReader
{
public:
    TRtfReader(QTextCursor &ACursor, const QByteArray &AData) : FCursor(ACursor), FData(AData) { }

    void Run()
    {
        // One edit block makes the whole insertion a single undo step; it needs the matching
        // endEditBlock at the end.
        FCursor.beginEditBlock();
        FDecoder = QStringDecoder("windows-1252");
        // \plain means the document's default, not whatever the text before the insertion point uses.
        FDefaultCharFormat = QTextCharFormat();
        // A base state lies under the document's own group, so the stack is never empty and a size
        // of 2 means that the document's group is the current one.
        FStack.append(TGroupState());
        FStack.last().CharFormat = FDefaultCharFormat;
        while (FPos < FData.size()) {
            const char c = FData.at(FPos);
            if (c == '{') {
                // The bytes so far belong to the outer group, so they go out before its state is
                // copied.
                Flush();
                ++FPos;
                FStack.append(FStack.last());
                // The next control word may name a destination. \* leaves this flag set; other
                // control symbols and the first control word clear it.
                FPendingDestination = true;
            } else if (c == '}') {
                Flush();
                ++FPos;
                // Runs while the closing group's state is still on the stack, as it needs both
                // that state and the one below.
                FinishGroup();
                // The last paragraph takes its format from the document's group, not the base state.
                if (FStack.size() == 2)
                    EndParagraph(false);
                FStack.removeLast();
                FPendingDestination = false;
                // The document's own group has closed: what follows is not read, as CheckStructure
                // does not look at it either, and the base state stays for the end of the run.
                if (FStack.size() == 1)
                    break;
            } else if (c == '\\') {
                ReadControl();
            } else if (c == '\r' || c == '\n') {
                // Bare line breaks only lay out the source; paragraphs come from \par or from a
                // backslash before the line break.
                ++FPos;
            } else {
                AddBytes(QByteArray(1, c));
                ++FPos;
            }
        }
        Flush();
        EndParagraph(false);
        // Puts the cursor behind a table that ends the text, so the caller's cursor is not left
        // inside the last cell.
        if (FTable)
            LeaveTable();
        FCursor.endEditBlock();
    }

private:
    TGroupState &State() { return FStack.last(); }

    // Splits a control sequence into word, optional number and delimiter. Symbols take the early
    // way out without a Flush: the bytes \'82\'a0 must reach the decoder together to become one
    // character in code page 932.
    void ReadControl()
    {
        ++FPos; // backslash
        if (FPos >= FData.size())
            return;
        const char c = FData.at(FPos);
        if (!std::isalpha(uchar(c))) {
            ++FPos;
            ControlSymbol(c);
            return;
        }
        Flush(); // text before a control word belongs to the state before it
        const qsizetype start = FPos;
        while (FPos < FData.size() && std::isalpha(uchar(FData.at(FPos))))
            ++FPos;
        const QByteArray word = FData.mid(start, FPos - start);
        bool hasParam = false;
        int param = 0;
        const qsizetype numStart = FPos;
        if (FPos < FData.size() && (FData.at(FPos) == '-' || std::isdigit(uchar(FData.at(FPos))))) {
            ++FPos;
            while (FPos < FData.size() && std::isdigit(uchar(FData.at(FPos))))
                ++FPos;
            // Digits that do not fit an int leave hasParam false and param 0, so the word then
            // acts as if it had no number.
            param = FData.mid(numStart, FPos - numStart).toInt(&hasParam);
        }
        // One space belongs to the control word as its delimiter; further ones are text, so "\b
        // x" keeps a single space before the x.
        if (FPos < FData.size() && FData.at(FPos) == ' ')
            ++FPos;
        // The flag is cleared only after the call, because ControlWord uses it to tell a
        // destination word at the start of a group from the same word elsewhere.
        ControlWord(word, hasParam, param);
        FPendingDestination = false;
    }

    void ControlSymbol(char c)
    {
        if (c == '*') {
            // A starred group is skipped unless its word is one that StartsReadDestination knows,
            // which then replaces Skip. The flag stays set for that word.
            State().Destination = TDestination::Skip;
            return; // the destination word follows
        } else if (c == '\'') {
            // Up to two hex digits: a brace or backslash after the escape keeps its meaning, as
            // CheckStructure counted it.
            qsizetype end = FPos;
            while (end < FData.size() && end < FPos + 2 && std::isxdigit(uchar(FData.at(end))))
                ++end;
            const QByteArray hex = FData.mid(FPos, end - FPos);
            FPos = end;
            if (FSkipChars > 0) {
                --FSkipChars;
                return;
            }
            bool ok = false;
            const int value = hex.toInt(&ok, 16);
            // With no hex digit behind the quote the conversion fails and nothing is added.
            // Otherwise the byte waits in the buffer for decoding: \'e9 becomes é under
            // windows-1252.
            if (ok)
                AddBytes(QByteArray(1, char(value)));
        } else if (c == '\\' || c == '{' || c == '}') {
            AddBytes(QByteArray(1, c));
        } else if (c == '~') {
            AddText(QString(QChar(0xA0)));
        } else if (c == '_') {
            AddText(QString(QChar(0x2011)));
        } else if (c == '\r' || c == '\n') {
            // A backslash at a line end means the same as \par.
            Paragraph();
        }
        FPendingDestination = false;
    }

    // Applies one control word. The order of the tests carries meaning: destinations that may be
    // starred come first, then the current destination decides which words it understands, and
    // only words in document text reach the formatting part.
    void ControlWord(const QByteArray &AWord, bool AHasParam, int AParam)
    {
        static const QByteArrayList skipped = {"stylesheet", "info", "header", "footer", "headerl", "headerr",
            "headerf", "footerl", "footerr", "footerf", "object", "themedata", "colorschememapping", "latentstyles",
            "datastore", "xmlnstbl", "rsidtbl", "generator", "filetbl", "revtbl", "footnote", "annotation", "bkmkstart",
            "bkmkend", "listtext", "pntext", "nonshppict"};
        TGroupState &s = State();
        // A toggle without a number switches on: \b and \b1 give bold, \b0 ends it.
        const bool on = !AHasParam || AParam != 0;
        // Must come before the Skip test, since a preceding \* has already set the group to Skip.
        if (FPendingDestination && StartsReadDestination(AWord))
            return;
        if (s.Destination == TDestination::Skip) {
            return;
        } else if (s.Destination == TDestination::Picture) {
            if (AWord == "pngblip" || AWord == "jpegblip")
                FPictureKnown = true;
            else if (AWord == "picwgoal")
                FPictureWidth = AParam;
            else if (AWord == "pichgoal")
                FPictureHeight = AParam;
            else if (AWord == "bin")
                s.Destination = TDestination::Skip; // raw binary is not hex text; the picture is dropped
            return;
        } else if (s.Destination == TDestination::ListTable) {
            // Each \list collects one number format per level and is stored when its \listid
            // arrives, as the id follows the levels. In the override table no levels are
            // collected, so \listid just remembers the id for the \ls after it.
            if (AWord == "list")
                FListLevels.clear();
            else if (AWord == "levelnfc")
                FListLevels.append(AParam);
            else if (AWord == "listid")
                FListId = AParam;
            if (AWord == "listid" && !FListLevels.isEmpty()) {
                FListFormats.insert(AParam, FListLevels);
                FListLevels.clear();
            } else if (AWord == "ls")
                FListOverrides.insert(AParam, FListId);
            else if ((AWord == "pndec" || AWord == "pnucrm" || AWord == "pnlcrm" || AWord == "pnucltr"
                         || AWord == "pnlcltr")
                && FStack.size() > 1)
                FStack[FStack.size() - 2].ListNumber = LegacyNumbered;
            return;
        } else if (s.Destination == TDestination::FieldInstruction) {
            return;
        } else if (AWord == "fonttbl") {
            s.Destination = TDestination::FontTable;
        } else if (AWord == "colortbl") {
            s.Destination = TDestination::ColorTable;
            FColors.clear();
            FColorPending = QColor();
        } else if (FPendingDestination && skipped.contains(AWord)) {
            // Only the first word of a group can make it a skipped one, so these names have no
            // effect later in a group.
            s.Destination = TDestination::Skip;
        } else if (s.Destination == TDestination::ColorTable) {
            // The first component makes the entry a valid black, and components not named stay 0:
            // "\red255;" is pure red. An entry without components stays invalid, which means the
            // automatic colour.
            if (!FColorPending.isValid())
                FColorPending = QColor(0, 0, 0);
            if (AWord == "red")
                FColorPending.setRed(qBound(0, AParam, 255));
            else if (AWord == "green")
                FColorPending.setGreen(qBound(0, AParam, 255));
            else if (AWord == "blue")
                FColorPending.setBlue(qBound(0, AParam, 255));
        } else if (s.Destination == TDestination::FontTable) {
            // \fcharset is filed under the last \f number, so the number has to come before it, as
            // it does in a font entry.
            if (AWord == "f")
                FFontNumber = AParam;
            else if (AWord == "fcharset")
                FFontCodePages.insert(FFontNumber, CharsetCodePage(AParam));
        } else if (AWord == "ansicpg") {
            const QByteArray name = QByteArray("windows-") + QByteArray::number(AParam);
            QStringDecoder decoder(name.constData());
            // An unknown code page keeps the decoder in use, which is windows-1252 at the start.
            if (decoder.isValid())
                FDecoder = std::move(decoder);
        } else if (AWord == "par") {
            Paragraph();
        } else if (AWord == "line") {
            AddText(QString(QChar::LineSeparator));
        } else if (AWord == "tab") {
            AddText(QStringLiteral("\t"));
        } else if (AWord == "u") {
            // The number is a signed 16-bit value, so codes from 0x8000 up arrive negative: -4051
            // + 65536 = 61485, which is U+F02D.
            AddText(QString(QChar(char16_t(AParam < 0 ? AParam + 65536 : AParam))));
            FSkipChars = s.UnicodeSkip;
        } else if (AWord == "uc") {
            s.UnicodeSkip = qMax(0, AParam);
        } else if (AWord == "plain") {
            // Resets the characters only, including the font's code page; paragraph settings wait
            // for \pard.
            s.CharFormat = FDefaultCharFormat;
            s.CodePage = 0;
        } else if (AWord == "b") {
            s.CharFormat.setFontWeight(on ? QFont::Bold : QFont::Normal);
        } else if (AWord == "i") {
            s.CharFormat.setFontItalic(on);
        } else if (AWord == "ul") {
            s.CharFormat.setFontUnderline(on);
        } else if (AWord == "ulnone") {
            s.CharFormat.setFontUnderline(false);
        } else if (AWord == "strike") {
            s.CharFormat.setFontStrikeOut(on);
        } else if (AWord == "fs") {
            // Sizes are in half points, so \fs24 is 12 points. Zero or less is ignored and keeps
            // the size in force.
            if (AParam > 0)
                s.CharFormat.setFontPointSize(AParam / 2.0);
        } else if (AWord == "f") {
            // The code page follows the font number even when the font has no name in the table;
            // an unlisted font falls back to the document's own.
            s.CodePage = FFontCodePages.value(AParam, 0);
            if (FFonts.contains(AParam))
                s.CharFormat.setFontFamilies(QStringList {FFonts.value(AParam)});
        } else if (AWord == "cf") {
            // Index 0, an index beyond the table and an entry without components all return the
            // text to its default colour.
            if (AParam > 0 && AParam < FColors.size() && FColors.at(AParam).isValid())
                s.CharFormat.setForeground(FColors.at(AParam));
            else
                s.CharFormat.clearForeground();
        } else if (AWord == "highlight" || AWord == "cb" || AWord == "chcbpat") {
            if (AParam > 0 && AParam < FColors.size() && FColors.at(AParam).isValid())
                s.CharFormat.setBackground(FColors.at(AParam));
            else
                s.CharFormat.clearBackground();
        } else if (AWord == "pard") {
            // Also ends table and list membership. In the other paragraph words a setting stays in
            // force for later paragraphs until this reset.
            s.BlockFormat = QTextBlockFormat();
            s.InTable = false;
            s.ListNumber = 0;
            s.ListLevel = 0;
        } else if (AWord == "ls") {
            s.ListNumber = qMax(0, AParam);
        } else if (AWord == "ilvl") {
            // Limits the level to the nine that RTF lists have, which also keeps it within the low
            // 8 bits of the key in ApplyList.
            s.ListLevel = qBound(0, AParam, 8);
        } else if (AWord == "ql") {
            s.BlockFormat.setAlignment(Qt::AlignLeft);
        } else if (AWord == "qr") {
            s.BlockFormat.setAlignment(Qt::AlignRight);
        } else if (AWord == "qc") {
            s.BlockFormat.setAlignment(Qt::AlignHCenter);
        } else if (AWord == "qj") {
            s.BlockFormat.setAlignment(Qt::AlignJustify);
        } else if (AWord == "li") {
            s.BlockFormat.setLeftMargin(ToPixels(AParam));
        } else if (AWord == "ri") {
            s.BlockFormat.setRightMargin(ToPixels(AParam));
        } else if (AWord == "fi") {
            s.BlockFormat.setTextIndent(ToPixels(AParam));
        } else if (AWord == "sb") {
            s.BlockFormat.setTopMargin(ToPixels(AParam));
        } else if (AWord == "sa") {
            s.BlockFormat.setBottomMargin(ToPixels(AParam));
        } else if (AWord == "cbpat") {
            if (AParam > 0 && AParam < FColors.size() && FColors.at(AParam).isValid())
                s.BlockFormat.setBackground(FColors.at(AParam));
        } else if (AWord == "intbl") {
            s.InTable = true;
        } else if (AWord == "trowd") {
            FCellBounds.clear();
        } else if (AWord == "cellx") {
            // The edges themselves are not applied to the table; their count gives the number of
            // columns when the table is created.
            FCellBounds.append(AParam);
        } else if (AWord == "cell") {
            Cell();
        } else if (AWord == "row") {
            Row();
        }
    }

    void AddBytes(const QByteArray &ABytes)
    {
        if (FSkipChars > 0) {
            FSkipChars -= int(ABytes.size());
            return;
        }
        FBytes += ABytes;
    }

    void AddText(const QString &AText)
    {
        Flush();
        Emit(AText);
    }

    // Code-page bytes are decoded together so that multi-byte code pages stay whole.
    void Flush()
    {
        if (FBytes.isEmpty())
            return;
        QStringDecoder *decoder = &FDecoder;
        // Uses the code page of the current state, which is why callers flush before they change
        // or drop that state.
        if (const int codePage = State().CodePage) {
            auto it = FFontDecoders.find(codePage);
            if (it == FFontDecoders.end())
                it = FFontDecoders
                         .emplace(codePage, QStringDecoder(("windows-" + QByteArray::number(codePage)).constData()))
                         .first;
            // A code page the decoder does not support stays cached as invalid, so it is not
            // looked up again, and the document's decoder takes over.
            if (it->second.isValid())
                decoder = &it->second;
        }
        const QString text = decoder->isValid() ? decoder->decode(FBytes) : QString::fromLatin1(FBytes);
        FBytes.clear();
        Emit(text);
    }

    // The single point through which decoded text leaves the reader. Text for a table or field may
    // come in several pieces, as each control word flushes, so those destinations append and wait
    // for an end mark or the end of the group.
    void Emit(const QString &AText)
    {
        TGroupState &s = State();
        switch (s.Destination) {
        case TDestination::Text: {
            // Control characters other than tab and line end have no RTF form of their own and
            // would not survive a save, so the text keeps none.
            QString text = AText;
            text.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\n'; });
            if (text.isEmpty())
                break;
            // Called only when some text is left, because it can create a table, a row or a cell.
            EnterContent();
            // The link is added to a copy of the format, so it does not leak into the text after
            // the field.
            if (s.LinkTarget.isEmpty()) {
                FCursor.insertText(text, s.CharFormat);
            } else {
                QTextCharFormat format = s.CharFormat;
                format.setAnchor(true);
                format.setAnchorHref(s.LinkTarget);
                FCursor.insertText(text, format);
            }
            break;
        }
        case TDestination::FontTable:
            FFontName += AText;
            if (FFontName.contains(QLatin1Char(';'))) {
                // The semicolon ends a font name; a name closed by its group instead is stored by
                // FinishGroup.
                FFonts.insert(FFontNumber, FFontName.section(QLatin1Char(';'), 0, 0).trimmed());
                FFontName.clear();
            }
            break;
        case TDestination::ColorTable:
            for (const QChar ch : AText) {
                if (ch == QLatin1Char(';')) {
                    // Each semicolon closes one entry: ";\red255\green0\blue0;" gives an invalid
                    // colour at 0 and red at 1, so \cf1 is red.
                    FColors.append(FColorPending);
                    FColorPending = QColor();
                }
            }
            break;
        case TDestination::Picture:
            FPictureHex += AText.toLatin1();
            break;
        case TDestination::FieldInstruction:
            FFieldInstruction += AText;
            break;
        case TDestination::ListTable:
        case TDestination::Skip:
            break;
        }
    }

    // Destinations read although they may be starred: their words continue in this group.
    bool StartsReadDestination(const QByteArray &AWord)
    {
        // Inside a group that is not document text nothing new begins, so a picture within a
        // skipped group stays skipped. The index is valid because the pending flag is set only
        // after a push.
        const TDestination outer = FStack.size() > 1 ? FStack.at(FStack.size() - 2).Destination : TDestination::Text;
        if (outer != TDestination::Text)
            return false;
        TGroupState &s = State();
        if (AWord == "shppict") {
            // Lifts the Skip that \* set on this group, so that the \pict group inside it is read.
            s.Destination = TDestination::Text; // the picture of which {\nonshppict} is the stand-in
        } else if (AWord == "pict") {
            s.Destination = TDestination::Picture;
            FPictureHex.clear();
            FPictureKnown = false;
            FPictureWidth = FPictureHeight = 0;
        } else if (AWord == "listtable" || AWord == "listoverridetable") {
            s.Destination = TDestination::ListTable;
        } else if (AWord == "fldinst") {
            s.Destination = TDestination::FieldInstruction;
            FFieldInstruction.clear();
        } else if (AWord == "pn") {
            // Old-style numbering: its kind applies to the paragraph around it.
            s.Destination = TDestination::ListTable;
            // Written to the outer state, since the state of the \pn group itself is gone before
            // the paragraph ends. A bullet is assumed until a numbering word says otherwise.
            FStack[FStack.size() - 2].ListNumber = LegacyBullet;
        } else {
            return false;
        }
        FPendingDestination = false;
        return true;
    }

    void FinishGroup()
    {
        // True only for the outermost group of a picture or field instruction. Nested groups add
        // to the same buffer and close without acting on it.
        const bool outerIsText = FStack.size() > 1 && FStack.at(FStack.size() - 2).Destination == TDestination::Text;
        if (State().Destination == TDestination::Picture && outerIsText) {
            // InsertPicture reads the current state, so the paragraph's must be on top. A copy is
            // pushed again afterwards because the caller removes one entry for the closing brace.
            FStack.removeLast(); // the picture belongs where the group stands
            InsertPicture();
            FStack.append(FStack.last());
            FStack.last().Destination = TDestination::Picture;
        } else if (State().Destination == TDestination::FieldInstruction && outerIsText) {
            static const QRegularExpression link(QStringLiteral(R"re(^\s*HYPERLINK\s+"([^"]*)")re"));
            const QRegularExpressionMatch match = link.match(FFieldInstruction);
            // The target goes to the enclosing field group. The result group opened next inherits
            // it by copy, and it disappears when the field closes. Other kinds of field get an
            // empty target, so their result is plain text.
            FStack[FStack.size() - 2].LinkTarget = match.hasMatch() ? match.captured(1) : QString();
        }
        if (State().Destination == TDestination::FontTable && !FFontName.trimmed().isEmpty()) {
            FFonts.insert(FFontNumber, FFontName.trimmed());
            FFontName.clear();
        }
    }

    // Moves into or out of the current table as the paragraph's \intbl says; rows and cells are
    // created when their first content (or their end) arrives.
    void EnterContent()
    {
        if (State().InTable) {
            bool moved = true;
            // Tested first, so flags left over from an earlier table do not matter: a new table
            // starts at its first cell whatever they say.
            if (!FTable) {
                QTextTableFormat format;
                format.setCellPadding(4);
                format.setCellSpacing(0);
                format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                FTable = FCursor.insertTable(1, qMax(1, int(FCellBounds.size())), format);
                FRow = 0;
                FCol = 0;
            } else if (FRowPending) {
                FTable->appendRows(1);
                ++FRow;
                FCol = 0;
            } else if (FCellPending) {
                // A row may have more cells than the table was created with; the table then grows
                // by a column.
                if (FCol >= FTable->columns())
                    FTable->appendColumns(1);
            } else {
                moved = false;
            }
            FRowPending = false;
            FCellPending = false;
            // The cursor jumps only when a cell is new. For further text in the same cell it must
            // stay where the last insertion left it.
            if (moved)
                FCursor = FTable->cellAt(FRow, FCol).firstCursorPosition();
        } else if (FTable) {
            LeaveTable();
        }
        FHasContent = true;
    }

    void LeaveTable()
    {
        // The position after the table's last one lies in the block that follows the table, where
        // the text goes on.
        const int after = FTable->lastPosition() + 1;
        FTable = nullptr;
        FCursor.setPosition(after);
    }

    // Formats the current paragraph and, if asked, starts the next. Without content and without a
    // new block it changes nothing, so closing the document's group does not format a paragraph
    // that was never begun.
    void EndParagraph(bool ANewBlock)
    {
        if (State().Destination != TDestination::Text)
            return;
        if (FHasContent || ANewBlock) {
            EnterContent();
            // The settings in force at the end of a paragraph apply to all of it, hence the format
            // is set now and not at its first text. The list comes after it, because membership is
            // stored in the block format too.
            FCursor.setBlockFormat(State().BlockFormat);
            ApplyList();
        }
        if (ANewBlock)
            FCursor.insertBlock(State().BlockFormat, State().CharFormat);
        FHasContent = false;
    }

    // Paragraphs of one RTF list and level share one QTextList.
    void ApplyList()
    {
        const TGroupState &s = State();
        if (s.ListNumber == 0)
            return;
        // List number and level share one key: \ls3\ilvl1 gives 3 * 256 + 1 = 769. Paragraphs with
        // the same key continue the list even when other text stands between them.
        const qint64 key = (qint64(s.ListNumber) << 8) | s.ListLevel;
        if (QTextList *list = FLists.value(key)) {
            list->add(FCursor.block());
            return;
        }
        QTextListFormat format;
        // Qt counts indents from 1 and RTF levels from 0; WriteBlock takes the 1 off again.
        format.setIndent(s.ListLevel + 1);
        if (s.ListNumber == LegacyBullet) {
            format.setStyle(QTextListFormat::ListDisc);
        } else if (s.ListNumber == LegacyNumbered) {
            format.setStyle(QTextListFormat::ListDecimal);
        } else {
            // Goes from \ls to the list id to the formats of its levels. If a step finds nothing,
            // or the level is not listed, 23 makes it a bullet.
            const QVector<int> levels = FListFormats.value(FListOverrides.value(s.ListNumber, -1));
            format.setStyle(ListStyle(s.ListLevel < levels.size() ? levels.at(s.ListLevel) : 23));
        }
        FLists.insert(key, FCursor.createList(format));
    }

    // PNG and JPEG pictures are shown; others (metafiles, bitmaps) are dropped, the text around stays.
    void InsertPicture()
    {
        const QByteArray data = QByteArray::fromHex(FPictureHex);
        FPictureHex.clear();
        QImage image;
        // Both tests are needed: the picture must have been declared as PNG or JPEG, and its bytes
        // must really decode.
        if (!FPictureKnown || !image.loadFromData(data))
            return;
        // The hash in the name lets equal pictures share one resource, and different ones do not
        // replace each other.
        const QString name = ImageScheme + QLatin1Char(':')
            + QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
        FCursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), data);
        QTextImageFormat format;
        format.setName(name);
        // The wanted size is in twips, so \picwgoal1440 shows the picture 96 pixels wide. Without
        // one the image's own pixel size is used.
        format.setWidth(FPictureWidth > 0 ? ToPixels(FPictureWidth) : image.width());
        format.setHeight(FPictureHeight > 0 ? ToPixels(FPictureHeight) : image.height());
        EnterContent();
        FCursor.insertImage(format);
    }

    void Paragraph()
    {
        Flush();
        EndParagraph(true);
    }

    void Cell()
    {
        Flush();
        // The end of a cell implies a table, even if the paragraph had no \intbl.
        State().InTable = true;
        EndParagraph(false);
        // Creates the cell if nothing has been put in it; after content no move is pending and the
        // call changes no position.
        EnterContent(); // an empty cell
        ++FCol;
        // The next cell is only noted here and entered when its content or its end arrives.
        FCellPending = true;
        FHasContent = false;
    }

    void Row()
    {
        Flush();
        if (FTable) {
            // A row is added only when more table content follows, so the last \row leaves no
            // empty row behind. The pending row replaces a pending cell.
            FRowPending = true;
            FCellPending = false;
        }
        FHasContent = false;
    }

    // The caller's own cursor, so after Run it stands behind the inserted content.
    QTextCursor &FCursor;
    const QByteArray &FData;
    qsizetype FPos = 0;
    QVector<TGroupState> FStack;
    QTextCharFormat FDefaultCharFormat;
    QStringDecoder FDecoder;
    QHash<int, int> FFontCodePages; // font number -> Windows code page of its \fcharset
    // QStringDecoder can be moved but not copied, which std::map allows.
    std::map<int, QStringDecoder> FFontDecoders;
    QByteArray FBytes;
    int FSkipChars = 0;
    bool FPendingDestination = false;
    // Whether the current paragraph or cell has received anything since the last paragraph, cell
    // or row end.
    bool FHasContent = false;
    QHash<int, QString> FFonts;
    int FFontNumber = 0;
    QString FFontName;
    QVector<QColor> FColors;
    QColor FColorPending;
    QVector<int> FCellBounds;
    QByteArray FPictureHex;
    bool FPictureKnown = false;
    int FPictureWidth = 0;
    int FPictureHeight = 0;
    QString FFieldInstruction;
    QVector<int> FListLevels;
    int FListId = 0;
    QHash<int, QVector<int>> FListFormats; // list id -> number format per level
    QHash<int, int> FListOverrides; // \ls -> list id
    // The lists belong to the document; these pointers only find them again.
    QHash<qint64, QTextList *> FLists;
    QTextTable *FTable = nullptr;
    int FRow = 0;
    int FCol = 0;
    bool FRowPending = false;
    bool FCellPending = false;
};

// ---- Writer ----------------------------------------------------------------------------------------

class TRtfWriter
{
public:
    // Builds the complete RTF of one document. Body and tables accumulate in the fields, so each
    // document needs a writer of its own.
    QByteArray Run(const QTextDocument &ADocument)
    {
        FDocument = &ADocument;
        FDefaultFont = ADocument.defaultFont();
        // Registered first so that the default font gets number 0, the one \deff0 names.
        FontIndex(FDefaultFont.family());
        // Has to run before the header is put together, as only the body shows which fonts,
        // colours and lists are needed.
        WriteFrame(ADocument.rootFrame());
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
        for (int i = 0; i < FFonts.size(); ++i)
            out += "{\\f" + QByteArray::number(i) + "\\fnil " + Escape(FFonts.at(i)) + ";}";
        // The lone semicolon is the empty entry 0, the automatic colour, which shifts the
        // collected colours to 1 and up.
        out += "}{\\colortbl;";
        for (const QColor &color : FColors)
            out += "\\red" + QByteArray::number(color.red()) + "\\green" + QByteArray::number(color.green()) + "\\blue"
                + QByteArray::number(color.blue()) + ";";
        out += "}";
        if (!FLists.isEmpty()) {
            QByteArray lists = "{\\*\\listtable", overrides = "{\\*\\listoverridetable";
            for (int i = 0; i < FLists.size(); ++i) {
                // Ids start at 1 because \ls0 means no list. One number serves as list id and as
                // \ls number.
                const QByteArray id = QByteArray::number(i + 1);
                const int format = NumberFormat(FLists.at(i)->format().style());
                const QByteArray level = "{\\listlevel\\levelnfc" + QByteArray::number(format) + "\\levelstartat1"
                    + (format == 23 ? "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}"
                                    : "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}")
                    + "}";
                // A Qt list has a single style, so all nine levels get the same one and \ilvl may
                // name any of them.
                lists += "{\\list\\listtemplateid" + id + level.repeated(9) + "\\listid" + id + "}";
                overrides += "{\\listoverride\\listid" + id + "\\listoverridecount0\\ls" + id + "}";
            }
            out += lists + "}" + overrides + "}";
        }
        out += "\n" + FBody + "}";
        return out;
    }

private:
    // Returns the font's number and registers it on first use. The tables only grow, so numbers
    // already written to the body stay right.
    int FontIndex(const QString &AFamily)
    {
        int index = int(FFonts.indexOf(AFamily));
        if (index < 0) {
            index = int(FFonts.size());
            FFonts.append(AFamily);
        }
        return index;
    }

    // Colour 0 is "automatic", so table entries start at 1.
    int ColorIndex(const QColor &AColor)
    {
        // Converted to RGB first, so that the same colour given in another colour model can match
        // its entry.
        const QColor rgb = AColor.toRgb();
        int index = int(FColors.indexOf(rgb));
        if (index < 0) {
            index = int(FColors.size());
            FColors.append(rgb);
        }
        return index + 1;
    }

    // Produces pure ASCII, so the result does not depend on the code page. Control characters
    // without an RTF form are left out.
    static QByteArray Escape(const QString &AText)
    {
        QByteArray out;
        for (const QChar ch : AText) {
            const char16_t u = ch.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                out += '\\';
                out += char(u);
            } else if (u == '\t') {
                // The space ends the control word; without it, letters that follow would be read
                // as part of the word.
                out += "\\tab ";
            } else if (u == QChar::LineSeparator || u == '\n') {
                out += "\\line ";
            } else if (u == 0xA0) {
                out += "\\~";
            } else if (u >= 0x20 && u < 0x80) {
                out += char(u);
            } else if (u >= 0x20) {
                out += "\\u" + QByteArray::number(qint16(u)) + "?";
            }
        }
        return out;
    }

    // RTF table rows are paragraphs of their own, so no \par separates a table from its neighbours;
    // Qt's empty block after a table is written as the paragraph that follows it.
    void WriteFrame(const QTextFrame *AFrame)
    {
        bool first = true;
        bool afterTable = false;
        for (auto it = AFrame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame *child = it.currentFrame()) {
                if (auto *table = qobject_cast<QTextTable *>(child)) {
                    WriteTable(table);
                    afterTable = true;
                } else {
                    // Any other frame (a text box) keeps its text as paragraphs of their own.
                    if (!first && !afterTable)
                        FBody += "\\par\n";
                    WriteFrame(child);
                    afterTable = false;
                }
                first = false;
                continue;
            }
            if (!first && !afterTable)
                FBody += "\\par\n";
            // \par stands between blocks and not after the last one, so reading the text back adds
            // no empty paragraph at the end.
            WriteBlock(it.currentBlock(), false);
            first = false;
            afterTable = false;
        }
    }

    void WriteBlock(const QTextBlock &ABlock, bool AInTable)
    {
        const QTextBlockFormat pf = ABlock.blockFormat();
        // Each block begins from a clean state, so only settings that differ from the default are
        // written, and left alignment needs no word.
        FBody += "\\pard";
        if (AInTable)
            FBody += "\\intbl";
        const Qt::Alignment align = pf.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignHCenter)
            FBody += "\\qc";
        else if (align & Qt::AlignRight)
            FBody += "\\qr";
        else if (align & Qt::AlignJustify)
            FBody += "\\qj";
        const struct {
            const char *Word;
            double Value;
        } lengths[] = {{"\\li", pf.leftMargin()}, {"\\ri", pf.rightMargin()}, {"\\fi", pf.textIndent()},
            {"\\sb", pf.topMargin()}, {"\\sa", pf.bottomMargin()}};
        for (const auto &length : lengths)
            if (length.Value != 0)
                FBody += length.Word + QByteArray::number(ToTwips(length.Value));
        if (pf.background().style() != Qt::NoBrush)
            FBody += "\\cbpat" + QByteArray::number(ColorIndex(pf.background().color()));
        if (QTextList *list = ABlock.textList()) {
            qsizetype index = FLists.indexOf(list);
            if (index < 0) {
                index = FLists.size();
                FLists.append(list);
            }
            FBody += "\\ls" + QByteArray::number(index + 1) + "\\ilvl"
                + QByteArray::number(qBound(0, list->format().indent() - 1, 8));
        }
        // Ends the last control word, so that text starting with a digit does not run into its
        // number.
        FBody += ' ';
        for (auto it = ABlock.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                // Neighbouring images with the same format form one fragment with one character
                // each, so the length is the number of pictures.
                for (qsizetype i = 0; i < fragment.length(); ++i)
                    WritePicture(format.toImageFormat());
                continue;
            }
            const bool link = format.isAnchor() && !format.anchorHref().isEmpty();
            if (link) {
                QString target = format.anchorHref();
                // The target stands in quotes in the field instruction, and the reader ends it at
                // the first quote, so a quote inside it has to be encoded.
                target.replace(QLatin1Char('"'), QStringLiteral("%22"));
                FBody += "{\\field{\\*\\fldinst HYPERLINK \"" + Escape(target) + "\"}{\\fldrslt ";
            }
            WriteCharFormat(format);
            FBody += Escape(fragment.text());
            if (link)
                FBody += "}}";
        }
    }

    // PNG and JPEG data are written as they are; other images as PNG.
    void WritePicture(const QTextImageFormat &AFormat)
    {
        const QVariant resource = FDocument->resource(QTextDocument::ImageResource, QUrl(AFormat.name()));
        QByteArray data = resource.typeId() == QMetaType::QByteArray ? resource.toByteArray() : QByteArray();
        const char *kind = data.startsWith("\x89PNG") ? "\\pngblip"
            : data.startsWith("\xFF\xD8")             ? "\\jpegblip"
                                                      : nullptr;
        QImage image;
        // A familiar signature is not enough: bytes that do not decode lose their kind, and the
        // resource is tried as a QImage instead. If that gives no image either, the picture is
        // left out.
        if (!image.loadFromData(data)) {
            image = resource.typeId() == QMetaType::QImage ? resource.value<QImage>() : QImage();
            kind = nullptr;
        }
        if (image.isNull())
            return;
        // Reached for a QImage, or for bytes in another format that Qt could decode; both are
        // encoded anew as PNG.
        if (!kind) {
            QBuffer buffer(&data);
            data.clear();
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            kind = "\\pngblip";
        }
        // A missing size falls back to the pixel size. \picw and \pich give the image's pixels,
        // the goals its shown size in twips: 96 pixels become 1440.
        const double width = AFormat.width() > 0 ? AFormat.width() : image.width();
        const double height = AFormat.height() > 0 ? AFormat.height() : image.height();
        FBody += QByteArray("{\\pict") + kind + "\\picw" + QByteArray::number(image.width()) + "\\pich"
            + QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(ToTwips(width)) + "\\pichgoal"
            + QByteArray::number(ToTwips(height)) + "\n";
        const QByteArray hex = data.toHex();
        // Lines of 128 digits hold 64 bytes each. The line break before them is needed as well, as
        // it keeps the first digits apart from the number of \pichgoal.
        for (qsizetype i = 0; i < hex.size(); i += 128)
            FBody += hex.mid(i, 128) + '\n';
        FBody += "}";
    }

    void WriteCharFormat(const QTextCharFormat &AFormat)
    {
        // Starts with \plain, so each fragment states its whole format and nothing has to be
        // switched off after the one before.
        const QStringList families = AFormat.fontFamilies().toStringList();
        const QString family = families.isEmpty() ? FDefaultFont.family() : families.first();
        double size = AFormat.fontPointSize();
        // Without a size of its own the text takes the default font's; 10 points stand in when
        // that font is sized in pixels and has no point size. Written in half points, 10.5 becomes
        // \fs21.
        if (size <= 0)
            size = FDefaultFont.pointSizeF() > 0 ? FDefaultFont.pointSizeF() : 10;
        QByteArray out = QByteArray("\\plain\\f") + QByteArray::number(FontIndex(family)) + "\\fs"
            + QByteArray::number(int(std::lround(size * 2)));
        // RTF has just bold or not bold, so DemiBold and heavier weights all read back as Bold.
        if (AFormat.fontWeight() >= QFont::DemiBold)
            out += "\\b";
        if (AFormat.fontItalic())
            out += "\\i";
        if (AFormat.fontUnderline())
            out += "\\ul";
        if (AFormat.fontStrikeOut())
            out += "\\strike";
        // Text without a colour of its own gets no \cf and so keeps following the default after
        // loading.
        if (AFormat.hasProperty(QTextFormat::ForegroundBrush) && AFormat.foreground().style() != Qt::NoBrush)
            out += "\\cf" + QByteArray::number(ColorIndex(AFormat.foreground().color()));
        if (AFormat.hasProperty(QTextFormat::BackgroundBrush) && AFormat.background().style() != Qt::NoBrush)
            out += "\\highlight" + QByteArray::number(ColorIndex(AFormat.background().color()));
        FBody += out + ' ';
    }

    void WriteTable(QTextTable *ATable)
    {
        const QTextTableFormat format = ATable->format();
        const QVector<QTextLength> widths = format.columnWidthConstraints();
        for (int row = 0; row < ATable->rows(); ++row) {
            FBody += "\\trowd\\trgaph108";
            int right = 0;
            for (int col = 0; col < ATable->columns(); ++col) {
                const bool fixed = col < widths.size() && widths.at(col).type() == QTextLength::FixedLength;
                // Each \cellx gives a right edge measured from the start of the row, so widths add
                // up: a fixed column of 100 pixels and a flexible one end at 1500 and 3500.
                // Columns without a fixed width count as 2000 twips.
                right += fixed ? ToTwips(widths.at(col).rawValue()) : 2000;
                FBody += "\\cellx" + QByteArray::number(right);
            }
            FBody += '\n';
            for (int col = 0; col < ATable->columns(); ++col) {
                const QTextTableCell cell = ATable->cellAt(row, col);
                // A merged cell is returned for every position it covers. Its content is written
                // at its top left position only, and the others get an empty cell, so each row has
                // as many \cell as \cellx.
                if (cell.row() == row && cell.column() == col) {
                    bool first = true;
                    for (auto it = cell.begin(); !it.atEnd(); ++it) {
                        if (it.currentFrame())
                            continue; // nested tables are not part of the subset
                        if (!first)
                            FBody += "\\par ";
                        WriteBlock(it.currentBlock(), true);
                        first = false;
                    }
                } else {
                    FBody += "\\pard\\intbl ";
                }
                FBody += "\\cell\n";
            }
            FBody += "\\row\n";
        }
        // Ends the table state, so that what follows the last row is not taken for another cell.
        FBody += "\\pard ";
    }

    const QTextDocument *FDocument = nullptr;
    QFont FDefaultFont;
    QStringList FFonts;
    QVector<QTextList *> FLists;
    QVector<QColor> FColors;
    QByteArray FBody;
};

} // namespace

void InsertRtf(QTextCursor &ACursor, const QByteArray &ARtf)
{
    // Throws ERtfError before the cursor or its document is touched.
    CheckStructure(ARtf);
    TRtfReader(ACursor, ARtf).Run();
}

void LoadRtf(QTextDocument &ADocument, const QByteArray &ARtf)
{
    // Checked before the document is cleared, so a text that is refused leaves the old content in
    // place.
    CheckStructure(ARtf);
    ADocument.clear();
    QTextCursor cursor(&ADocument);
    TRtfReader(cursor, ARtf).Run();
}

QByteArray SaveRtf(const QTextDocument &ADocument)
{
    return TRtfWriter().Run(ADocument);
}

} // namespace bcv
