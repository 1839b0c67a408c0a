// Opens documents and stored e-mails from the database for the logged-in user: in the program's own
// windows, or in the desktop's program through a tracked temporary file whose later changes are offered
// for upload back into the document.
#pragma once

#include "datacache/ClassDocumentOpenMethod.h"
#include "foundation/core/DateTime.h"
#include "foundation/core/Variant.h"
#include "sql/session/SessionServices.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace bcv {

class TDBC_Factory;
class TSQL_FrameWorkAppSession;
class TSQL_Query;
class TSQL_Record;
class TStdPooledThread;

/// The program's own document and e-mail windows, installed by the GUI once they exist. Main thread.
class IDocumentWindows
{
public:
    enum TWindowKind { dwkEmail, dwkStoredMessage, dwkPdf, dwkPlainText, dwkWord, dwkSpreadsheet, dwkImage };
    /// Stores what an editor window saved (its content as a byte array); false when nothing was stored.
    using TSaveProc = std::function<bool(const Variant &AContent)>;

    struct TRequest {
        TWindowKind Kind = dwkPdf;
        qint64 DocumentID = 0;
        /// "Edit " and the file name; empty for e-mails.
        QString Caption;
        /// "You are editing the contents of " and the document's description; empty for e-mails.
        QString Description;
        /// Lower case, with its dot.
        QString Extension;
        Variant Content;
        /// None for e-mails and PDF files.
        TSaveProc SaveProc;
    };

    virtual ~IDocumentWindows() = default;
    /// Shows the window non-modally; raises what loading the content raises.
    virtual void Show(const TRequest &ARequest) = 0;
};

/// What the opener needs of the documents controller: writing new content into a document with its audit
/// record. Implemented by the factory's documents controller; any thread.
class IDocumentContentWriter
{
public:
    struct TFileInfo {
        qint64 Size = 0;
        TDateTime TimeUTC = 0;
    };
    virtual ~IDocumentContentWriter() = default;
    /// Replaces the content of the document (with the size and time of the file it came from, when
    /// given) and audits it with AExtraAction. Without AThread the write forks onto the controller's pool.
    virtual void UpdateDocument(const QString &AExtraAction, qint64 ADocID, const Variant &ADocBody,
        const std::optional<TFileInfo> &AFileInfo, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread)
        = 0;
};

/// What the opener needs of the synced e-mails controller. Implemented by that controller; any thread.
class IStoredEmailBodies
{
public:
    virtual ~IStoredEmailBodies() = default;
    /// The stored content of the e-mail read through the query (Null when it has none), and whether it is
    /// stored zlib-compressed.
    virtual Variant GetEmailBody(TSQL_Query &AQuery, qint64 AEmailID, bool &AIsCompressed) = 0;
};

/// One per GUI session; the session and the factory are borrowed and must outlive it. Every operation
/// runs on the main thread and raises bcv::Exception with the messages below (EAbort when the user
/// declines to open a launcher). Temporary files belong to the session's temp-file manager.
///
/// Files that can run as programs (launchers, scripts and binaries, told by their extension or their
/// first bytes) go to the desktop only after the confirmation routine says yes; without one they are
/// refused. Extensions from the database are cleaned of characters a file name cannot hold and
/// lower-cased before they become part of a path; temporary copies are readable and writable by their
/// owner only. Not copyable.
class TDocumentOpener
{
public:
    /// Asks the user whether to open a file that can run as a program; true opens it. Main thread.
    using TConfirmProc = std::function<bool(const QString &AQuestion)>;

    TDocumentOpener(TSQL_FrameWorkAppSession &ASession, TDBC_Factory &ADBC_Factory);
    TDocumentOpener(const TDocumentOpener &) = delete;
    TDocumentOpener &operator=(const TDocumentOpener &) = delete;

    /// The program's windows (null: none yet, the desktop's program opens everything).
    void SetDocumentWindows(std::shared_ptr<IDocumentWindows> AWindows);
    void SetConfirmProc(TConfirmProc AConfirmProc);

    /// Reads the TT_DOCS row of the id and opens it by the method (any value but the three opens it
    /// with the desktop's program). Raises "Document not found for DocumentID=N"; with a second row of
    /// the id, "Multiple documents found for DocumentID=N" after the first was opened.
    void OpenDocument(qint64 ADocID, TDocumentOpenMethod AOpenMethod);
    /// The same from a document row whose content the caller has loaded (DOC_ID, DOC_BODY, DOC_FILENAME,
    /// DOC_EXTENSION); no query is made.
    void OpenDocument(const TSQL_Record &ADocumentRecord, TDocumentOpenMethod AOpenMethod);
    /// Whether the extension has a file-association kind whose bit the current user has not set (the bit
    /// reads as not set without a connection or a user).
    bool CanOpenDocumentByBrindlecove(const QString &AExtension) const;
    /// Whether any bit of the mask is set for the current user; false without a connection or a user.
    bool GetFileAssociationsValueOrDefault(qint64 AMask) const;

    /// The stored e-mail as a new ".eml" file of the session's temporary folder (decompressed when stored
    /// compressed); its path. Raises "The email is not saved in the database" when it has no content.
    QString DownloadTempEmail(TSQL_Query &AQuery, qint64 AEmailID);
    /// The same on a query of its own.
    QString DownloadTempEmail(qint64 AEmailID);

    /// Whether the content would run as a program when opened by the desktop: a launcher, script or
    /// binary extension, or a "#!", ELF, PE or desktop-entry beginning. Pure.
    static bool IsLaunchable(const QString &AExtension, const QByteArray &AContent);
    /// The extension as it may become part of a temporary path: trimmed, without the characters file
    /// names cannot hold, ASCII letters lower-cased.
    static QString CleanExtension(const QString &AExtension);

private:
    void Dispatch(const Variant &AContent, const QString &AFileName, qint64 ADocID, const QString &AExtension,
        TDocumentOpenMethod AOpenMethod);
    void OpenByBrindlecove(const Variant &AContent, const QString &AFileName, qint64 ADocID, const QString &AExtension);
    void OpenByShell(const Variant &AContent, const QString &AExtension, qint64 ADocID);
    void OpenByDefault(const Variant &AContent, const QString &AFileName, qint64 ADocID, const QString &AExtension);

    TSQL_FrameWorkAppSession &FSession;
    TDBC_Factory &FDBC_Factory;
    std::shared_ptr<IDocumentWindows> FWindows;
    TConfirmProc FConfirmProc;
};

} // namespace bcv
