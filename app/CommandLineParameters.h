// The one argument of the desktop program: a connection switch, the release-information switch or a
// "bcx:" program link, parsed into an action, and the action that opens the record a link names once
// the main window is connected.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace bcv {

/// A value record; any thread. Parse never raises: every failure becomes claERROR with its reason.
class TCommandLineParameters
{
public:
    enum TCommandLineAction : quint8 {
        claNONE = 0,
        claERROR = 1,
        claCONNECTION = 2,
        claRELEASEINFO = 3,
        claINVITE = 4,
        claCUSTOMERID = 5,
        claTASKID = 6,
        claPROJECTID = 7,
        claDOCUMENTID = 8,
        claNOTEID = 9,
    };

    TCommandLineParameters() = default;

    /// The process arguments without the program: none parses an empty text, one parses it, more
    /// give "Invalid command line: only one argument expected".
    void Parse(const QStringList &AArguments);
    /// One argument text.
    void Parse(const QString &ACommandLineString);

    TCommandLineAction CommandLineAction() const { return FCommandLineAction; }
    const QString &CommandLineValue() const { return FCommandLineValue; }
    const QString &CommandLineError() const { return FCommandLineError; }
    const QString &ConnectionName() const { return FConnectionName; }
    const QString &ConnectionGUID() const { return FConnectionGUID; }
    /// A connection name or a database GUID was given.
    bool IsConnectionAvailable() const { return !FConnectionName.isEmpty() || !FConnectionGUID.isEmpty(); }

    /// "+" becomes a blank and "%" with two hexadecimal digits the one character of that code; no
    /// multi-byte decoding. Pure.
    static QString UrlDecode(const QString &AText);

private:
    void SetAction(TCommandLineAction AAction, const QString &AValue);
    void SetError(const QString &AError);
    void ParseText(const QString &ACommandLineString);

    TCommandLineAction FCommandLineAction = claNONE;
    QString FCommandLineValue;
    QString FCommandLineError;
    QString FConnectionName;
    QString FConnectionGUID;
};

/// The windows a record link opens, filled by the subsystems that own them; an empty member means
/// that kind of record cannot be opened in this build. Main thread.
struct TCommandLineOpenHooks {
    /// The id may be one of the old client table; the client window translates it.
    std::function<void(qint64 AID)> OpenClient;
    std::function<void(qint64 AID)> OpenTask;
    std::function<void(qint64 AID)> OpenProject;
    /// Opens the stored document with the default method; the question before it is asked already.
    std::function<void(qint64 AID)> OpenDocument;
    std::function<void(qint64 AID)> OpenNote;
    /// Asks whether a document named by a link may be opened; true opens it. Empty: refused.
    std::function<bool(qint64 AID)> ConfirmDocument;
};

/// The program's hooks (one table); its members are set at start-up by the registrations.
TCommandLineOpenHooks &CommandLineOpenHooks();

/// The record id of a link value: a signed 64-bit decimal. Raises "'VALUE' is not a valid integer
/// value" for anything else.
qint64 CommandLineRecordID(const QString &AValue);

/// Opens the record of actions 5 to 9 through the hooks; other actions do nothing. Every failure is
/// shown in the error box ("An error occurred while loading the client.\r" and the message) and not
/// passed on. Main thread.
void RunCommandLineAction(const TCommandLineParameters &AParameters);

} // namespace bcv
