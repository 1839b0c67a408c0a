/*
 * Turns one argument text into an action with its value, and later opens the record that such an
 * action names. Parse runs ParseText, which leaves its result through SetAction or SetError, so an
 * object that is parsed again carries nothing over from the text before. RunCommandLineAction
 * takes the parsed object, converts its value with CommandLineRecordID and calls the matching
 * member of the hook table, which must be filled by then or the user gets an error box.
 */
#include "app/CommandLineParameters.h"

#include "foundation/core/Exception.h"
#include "foundation/text/CommonRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "gui/VdcDlgMessageBox.h"

namespace bcv {

namespace {

// Written in upper case because it is searched for in an upper-cased copy of the value.
const QString kGuidMarker = QStringLiteral("|DATABASEGUID=");

// Changes a to z and nothing else, one character for one, so the text keeps its length. ParseText
// relies on this: a position found in the upper-cased copy is also valid in the original.
QString AsciiUpper(const QString &AText)
{
    QString result = AText;
    for (QChar &c : result)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return result;
}

// Returns 0 to 15, or -1 for a character that is no hexadecimal digit; UrlDecode tests for -1
// before it calculates with the result.
int HexDigit(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

} // namespace

QString TCommandLineParameters::UrlDecode(const QString &AText)
{
    QString result;
    result.reserve(AText.size());
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        // "%41" gives 4 * 16 + 1 = 65, the letter A. A "%" without two hexadecimal digits after
        // it, as in "5%" or "%zz", is kept as it is and raises no error.
        if (c == QLatin1Char('+')) {
            result += QLatin1Char(' ');
        } else if (c == QLatin1Char('%') && i + 2 < AText.size() && HexDigit(AText.at(i + 1)) >= 0
            && HexDigit(AText.at(i + 2)) >= 0) {
            result += QChar(HexDigit(AText.at(i + 1)) * 16 + HexDigit(AText.at(i + 2)));
            i += 2;
        } else {
            result += c;
        }
    }
    return result;
}

// Clears the error and both connection fields, so callers set those after this call and not before
// it.
void TCommandLineParameters::SetAction(TCommandLineAction AAction, const QString &AValue)
{
    FCommandLineAction = AAction;
    FCommandLineValue = AValue;
    FCommandLineError.clear();
    FConnectionName.clear();
    FConnectionGUID.clear();
}

void TCommandLineParameters::SetError(const QString &AError)
{
    // SetAction comes first because it clears the error text that the next line stores.
    SetAction(claERROR, QString());
    FCommandLineError = AError;
}

void TCommandLineParameters::Parse(const QStringList &AArguments)
{
    if (AArguments.size() > 1)
        SetError(QStringLiteral("Invalid command line: only one argument expected"));
    else
        Parse(AArguments.isEmpty() ? QString() : AArguments.first());
}

void TCommandLineParameters::Parse(const QString &ACommandLineString)
{
    // An exception may leave the fields half filled; SetError replaces them all with a consistent
    // error state.
    try {
        ParseText(ACommandLineString);
    } catch (const Exception &e) {
        SetError(e.Message());
    } catch (const std::exception &e) {
        SetError(QString::fromUtf8(e.what()));
    }
}

void TCommandLineParameters::ParseText(const QString &ACommandLineString)
{
    QString s = Trim(ACommandLineString);
    if (s.isEmpty()) {
        SetAction(claNONE, QString());
        return;
    }
    if (s.startsWith(QLatin1Char('/')))
        s = Trim(s.mid(1));

    QString name, value;
    if (AsciiUpper(s).startsWith(QLatin1String("BCX:"))) {
        // The value is decoded after the split, so an encoded "=" cannot act as the separator, and
        // before the search for the GUID marker, so a "|" sent as "%7C" is found.
        SplitNameValue(Trim(s.mid(4)), name, value);
        value = UrlDecode(value);
        const QString command = AsciiUpper(name);
        static const struct {
            const char *Command;
            TCommandLineAction Action;
        } commands[] = {
            {"INVITE", claINVITE},
            {"CUSTOMERID", claCUSTOMERID},
            {"TASKID", claTASKID},
            {"TICKETID", claPROJECTID},
            {"PROJECTID", claPROJECTID},
            {"DOCUMENTID", claDOCUMENTID},
            {"NOTEID", claNOTEID},
        };
        const auto found = std::find_if(std::begin(commands), std::end(commands),
            [&](const auto &entry) { return command == QLatin1String(entry.Command); });
        if (found == std::end(commands)) {
            SetError(QStringLiteral("Invalid BCX protocol command: \"%1\"").arg(command));
            return;
        }
        SetAction(found->Action, value);
        // An invitation keeps its whole value; the GUID part is cut off for the record commands
        // alone.
        if (found->Action == claINVITE)
            return;
        // For the value "42|DatabaseGUID=AB" the marker is found at 2 and is 14 characters long,
        // so the GUID is the text from 16, "AB", and the value shrinks to "42". The GUID is read
        // first because FCommandLineValue is then cut from the same text.
        const qsizetype p = AsciiUpper(value).indexOf(kGuidMarker);
        if (p >= 0) {
            FConnectionGUID = Trim(value.mid(p + kGuidMarker.size()));
            FCommandLineValue = Trim(value.left(p));
        }
        return;
    }

    SplitNameValue(s, name, value);
    name = AsciiUpper(name);
    if (name == QLatin1String("CONNECTION")) {
        SetAction(claCONNECTION, value);
        FConnectionName = value;
    } else if (name == QLatin1String("BRINDLECOVERELEASEINFO") || name == QLatin1String("RELEASEINFO")) {
        SetAction(claRELEASEINFO, QString());
    } else {
        SetError(QStringLiteral("Invalid command line: \"%1\"").arg(ACommandLineString));
    }
}

TCommandLineOpenHooks &CommandLineOpenHooks()
{
    static TCommandLineOpenHooks hooks;
    return hooks;
}

qint64 CommandLineRecordID(const QString &AValue)
{
    bool ok = false;
    // toLongLong skips blanks around the number, so " 42" would pass; the tests on the first and
    // last character refuse it.
    const qint64 id = AValue.toLongLong(&ok, 10);
    if (!ok || AValue.isEmpty() || AValue.at(0).isSpace() || AValue.back().isSpace())
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(AValue));
    return id;
}

void RunCommandLineAction(const TCommandLineParameters &AParameters)
{
    using THook = std::function<void(qint64)> TCommandLineOpenHooks::*;
    // Pairs an action with its words for messages and with a pointer to a hook member. The hook
    // itself is read from the table at call time, so one that is registered later still counts.
    static const struct {
        TCommandLineParameters::TCommandLineAction Action;
        const char *What;
        THook Open;
    } kRecords[] = {
        {TCommandLineParameters::claCUSTOMERID, "the client", &TCommandLineOpenHooks::OpenClient},
        {TCommandLineParameters::claTASKID, "the task", &TCommandLineOpenHooks::OpenTask},
        {TCommandLineParameters::claPROJECTID, "the project", &TCommandLineOpenHooks::OpenProject},
        {TCommandLineParameters::claDOCUMENTID, "the document", &TCommandLineOpenHooks::OpenDocument},
        {TCommandLineParameters::claNOTEID, "the note", &TCommandLineOpenHooks::OpenNote},
    };
    const auto record = std::find_if(std::begin(kRecords), std::end(kRecords),
        [&](const auto &AEntry) { return AEntry.Action == AParameters.CommandLineAction(); });
    if (record == std::end(kRecords))
        return;
    const TCommandLineOpenHooks &hooks = CommandLineOpenHooks();
    const QString what = QLatin1String(record->What);
    QString failure;
    try {
        // The id is converted before the hook is looked at, so a malformed value is reported as
        // such even where that kind of record cannot be opened.
        const qint64 id = CommandLineRecordID(AParameters.CommandLineValue());
        const std::function<void(qint64)> &open = hooks.*(record->Open);
        if (!open)
            throw Exception(QStringLiteral("Opening %1 is not available in this version of Brindlecove").arg(what));
        // A link can come from any web page: a document is written out and handed to another program,
        // so the user decides first.
        if (record->Action == TCommandLineParameters::claDOCUMENTID
            && !(hooks.ConfirmDocument && hooks.ConfirmDocument(id)))
            return;
        open(id);
        // A cancelled action, reported as EAbort, ends without a message; other failures leave
        // their text in failure and reach the error box below.
        return;
    } catch (const EAbort &) {
        return;
    } catch (const Exception &e) {
        failure = e.Message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    ShowErrorMessage(EnsureSentenceEnd(
        QStringLiteral("An error occurred while loading %1.\r").arg(what) + TextToSingleLine(failure)));
}

} // namespace bcv
