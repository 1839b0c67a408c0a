/*
 * Shows a stored document either in an IDocumentWindows window or through the desktop's program on
 * a temporary copy, and writes stored e-mails out as files. Both OpenDocument forms feed Dispatch,
 * which picks the route from the method and, for omDefault, from the user's file associations.
 * Edits return by two ways, a window's SaveProc or the temp-file manager's change callback, and
 * both end in UpdateDocumentContent. Those callbacks hold the factory and session rather than the
 * opener, so these two must outlive every open window and tracked file.
 */
#include "security/DocumentOpener.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "foundation/files/ClassTempFileManager.h"
#include "foundation/files/StdFileRoutines.h"
#include "foundation/files/StdLargeFile.h"
#include "foundation/text/CommonRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "security/ClassDBC_Users.h"
#include "security/ClassFileAssociations.h"
#include "sql/session/SQL_FrameWorkSession.h"

#include <QFile>

namespace bcv {

namespace {

// Common end of both save routes; AExtraAction tells them apart in the audit. The last argument is
// a null thread, so the write is forked onto the controller's pool and a return from here means
// handed over, not yet stored.
void UpdateDocumentContent(TDBC_Factory &ADBC_Factory, TSQL_FrameWorkAppSession &ASession, const QString &AExtraAction,
    qint64 ADocID, const Variant &AContent, const std::optional<IDocumentContentWriter::TFileInfo> &AFileInfo)
{
    ADBC_Factory.GetDBCInterface<IDocumentContentWriter>(QStringLiteral("TDBC_Documents"))
        .UpdateDocument(AExtraAction, ADocID, AContent, AFileInfo, ASession.GetSessionMutex(), nullptr, nullptr);
}

/// Called by the temp-file manager when a tracked copy changed on disk; the session owns the manager, so
/// both outlive every call.
void OnTrackedDocumentModified(
    TDBC_Factory &ADBC_Factory, TSQL_FrameWorkAppSession &ASession, const QString &AFilePath, qint64 ADocID)
{
    Variant content;
    IDocumentContentWriter::TFileInfo file;
    // One call fills the content, size and time, so the file info passed on belongs to the content
    // stored with it.
    LoadFileToBlobVariantEx(AFilePath, content, file.Size, file.TimeUTC);
    UpdateDocumentContent(
        ADBC_Factory, ASession, QStringLiteral("modified by an external application"), ADocID, content, file);
}

/// Extensions the desktop runs, or hands to an interpreter or installer, instead of showing.
const QStringList kLaunchableExtensions = {QStringLiteral(".desktop"), QStringLiteral(".sh"), QStringLiteral(".bash"),
    QStringLiteral(".zsh"), QStringLiteral(".ksh"), QStringLiteral(".csh"), QStringLiteral(".fish"),
    QStringLiteral(".py"), QStringLiteral(".pyw"), QStringLiteral(".pl"), QStringLiteral(".rb"), QStringLiteral(".php"),
    QStringLiteral(".lua"), QStringLiteral(".tcl"), QStringLiteral(".run"), QStringLiteral(".bin"),
    QStringLiteral(".appimage"), QStringLiteral(".jar"), QStringLiteral(".exe"), QStringLiteral(".com"),
    QStringLiteral(".bat"), QStringLiteral(".cmd"), QStringLiteral(".msi"), QStringLiteral(".ps1"),
    QStringLiteral(".vbs"), QStringLiteral(".wsf"), QStringLiteral(".scr"), QStringLiteral(".pif"),
    QStringLiteral(".deb"), QStringLiteral(".rpm"), QStringLiteral(".flatpakref")};

} // namespace

TDocumentOpener::TDocumentOpener(TSQL_FrameWorkAppSession &ASession, TDBC_Factory &ADBC_Factory)
    : FSession(ASession), FDBC_Factory(ADBC_Factory)
{ }

void TDocumentOpener::SetDocumentWindows(std::shared_ptr<IDocumentWindows> AWindows)
{
    FWindows = std::move(AWindows);
}

// FConfirmProc is read at the moment of opening, so a routine set later applies to the next
// document opened.
void TDocumentOpener::SetConfirmProc(TConfirmProc AConfirmProc)
{
    FConfirmProc = std::move(AConfirmProc);
}

// ---- Opening

void TDocumentOpener::OpenDocument(qint64 ADocID, TDocumentOpenMethod AOpenMethod)
{
    TSQL_QueryPtr query = FDBC_Factory.CreateQuery();
    FDBC_Factory.OpenQuery(*query,
        QStringLiteral("SELECT [DOC_BODY], [DOC_FILENAME], [DOC_EXTENSION] FROM [TT_DOCS] WHERE [DOC_ID]=")
            + QString::number(ADocID));
    if (query->Eof())
        throw Exception(QStringLiteral("Document not found for DocumentID=") + QString::number(ADocID));
    // A Null file name or extension becomes an empty string, so Dispatch gets plain text in either
    // case.
    const auto text = [&query](int AIndex) {
        const Variant value = query->Field(AIndex).Value();
        return value.IsNull() ? QString() : value.ToString();
    };
    // This has to run before Next, because the fields are read from the current row. When it
    // raises, for instance because the user declined, the check for a second row below is not
    // reached.
    Dispatch(query->Field(0).Value(), text(1), ADocID, text(2), AOpenMethod);
    query->Next();
    if (!query->Eof())
        throw Exception(QStringLiteral("Multiple documents found for DocumentID=") + QString::number(ADocID));
}

void TDocumentOpener::OpenDocument(const TSQL_Record &ADocumentRecord, TDocumentOpenMethod AOpenMethod)
{
    Dispatch(ADocumentRecord.GetValueByName(QStringLiteral("DOC_BODY")),
        ADocumentRecord.GetStringByName(QStringLiteral("DOC_FILENAME")),
        ADocumentRecord.GetIdOrZeroByName(QStringLiteral("DOC_ID")),
        ADocumentRecord.GetStringByName(QStringLiteral("DOC_EXTENSION")), AOpenMethod);
}

// omBrindlecove goes straight to the program's windows without looking at the user's associations;
// only omDefault consults them. The remaining values share the desktop route.
void TDocumentOpener::Dispatch(const Variant &AContent, const QString &AFileName, qint64 ADocID,
    const QString &AExtension, TDocumentOpenMethod AOpenMethod)
{
    switch (AOpenMethod) {
    case omBrindlecove:
        OpenByBrindlecove(AContent, AFileName, ADocID, AExtension);
        break;
    case omDefault:
        OpenByDefault(AContent, AFileName, ADocID, AExtension);
        break;
    default:
        OpenByShell(AContent, AExtension, ADocID);
        break;
    }
}

void TDocumentOpener::OpenByDefault(
    const Variant &AContent, const QString &AFileName, qint64 ADocID, const QString &AExtension)
{
    // An extension of Unknown kind, or one whose association bit the user has set, goes to the
    // desktop. A known kind with a clear bit goes to the program's windows, and there an extension
    // matching no window kind raises instead of falling back to the desktop.
    if (CanOpenDocumentByBrindlecove(AExtension))
        OpenByBrindlecove(AContent, AFileName, ADocID, AExtension);
    else
        OpenByShell(AContent, AExtension, ADocID);
}

// Builds the whole request first and looks for installed windows last, so an extension without a
// window kind raises even when no windows are installed.
void TDocumentOpener::OpenByBrindlecove(
    const Variant &AContent, const QString &AFileName, qint64 ADocID, const QString &AExtension)
{
    if (AContent.IsNull())
        throw Exception(QStringLiteral("Cannot open the document: there is no content inside the document"));
    IDocumentWindows::TRequest request;
    request.DocumentID = ADocID;
    request.Extension = AsciiLowerCase(AExtension);
    request.Content = AContent;
    // Refers to the lower-cased copy in the request, so the exact comparisons below match ".PDF"
    // as well as ".pdf".
    const QString &extension = request.Extension;
    if (extension == QLatin1String(".eml"))
        request.Kind = IDocumentWindows::dwkEmail;
    else if (extension == QLatin1String(".msg"))
        request.Kind = IDocumentWindows::dwkStoredMessage;
    else {
        // The first match wins: an extension listed in both the text and the Word masks opens as
        // plain text. The order of these tests is therefore part of the behaviour.
        if (extension == QLatin1String(".pdf"))
            request.Kind = IDocumentWindows::dwkPdf;
        else if (IsExtensionInMaskList(extension, GetTextFileMasks()))
            request.Kind = IDocumentWindows::dwkPlainText;
        else if (IsExtensionInMaskList(extension, GetWordFileMasks()))
            request.Kind = IDocumentWindows::dwkWord;
        else if (IsExtensionInMaskList(extension, GetSpreadsheetFileMasks()))
            request.Kind = IDocumentWindows::dwkSpreadsheet;
        else if (IsExtensionInMaskList(extension, GetImageFileMasks()))
            request.Kind = IDocumentWindows::dwkImage;
        else
            throw Exception(QStringLiteral("Cannot open file with extension \"%1\" using Brindlecove.").arg(extension));
        request.Caption = QStringLiteral("Edit ") + AFileName;
        request.Description = QStringLiteral("You are editing the contents of ")
            + FDBC_Factory.GetDescription(etDocument, ADocID, true, false);
        if (request.Kind != IDocumentWindows::dwkPdf)
            request.SaveProc = [factory = &FDBC_Factory, session = &FSession, ADocID](const Variant &ASaved) {
                // A Null save result stores nothing and leaves the document's content as it was;
                // false tells the window so.
                if (ASaved.IsNull())
                    return false;
                // The content comes from an editor and not from a file on disk, so there is no
                // size or time to pass.
                UpdateDocumentContent(*factory, *session, QStringLiteral("modified by Brindlecove application"), ADocID,
                    ASaved, std::nullopt);
                return true;
            };
    }
    // Until the program's own windows are installed, the desktop's program shows everything.
    if (!FWindows) {
        // Passes the caller's arguments and drops the request. The launcher check in OpenByShell
        // still applies on this path.
        OpenByShell(AContent, AExtension, ADocID);
        return;
    }
    FWindows->Show(request);
}

// Works in a fixed order: refuse Null content, settle the extension, ask about launchers, write
// the copy, then hand it to the desktop. A refusal or a declined question comes before the
// temporary file is made, so it leaves nothing on disk.
void TDocumentOpener::OpenByShell(const Variant &AContent, const QString &AExtension, qint64 ADocID)
{
    if (AContent.IsNull())
        throw Exception(QStringLiteral("This document is empty and cannot be opened."));
    // The check, the question and the file name all use this one cleaned form, so the extension
    // judged is the one the desktop sees. For example " .SH " becomes ".sh".
    const QString extension = CleanExtension(AExtension);
    const QByteArray bytes = AContent.ToByteArray();
    if (IsLaunchable(extension, bytes)) {
        const QString question = QStringLiteral("This document (extension \"%1\") is a program or a launcher: opening "
                                                "it may run commands on this computer. Open it only if you trust "
                                                "where it came from.\r\rOpen it anyway?")
                                     .arg(extension);
        // Without a routine to ask, the answer counts as no, but with a message explaining why; a
        // user who declines gets EAbort instead.
        if (!FConfirmProc)
            throw Exception(QStringLiteral("The document (extension \"%1\") was not opened because it can run as a "
                                           "program on this computer. Open it where you can confirm it.")
                                .arg(extension));
        if (!FConfirmProc(question))
            throw EAbort();
    }
    TTempFileManager &manager = FSession.TempFileManager();
    const QString path = manager.GetTempFileName(extension);
    QFile file(path);
    // The manager made the file for its owner only; nothing here ever makes it executable.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        throw Exception(QStringLiteral("Failed to write to temporary file (disk full?)"));
    // Closed before the hand-over, so the desktop's program starts from the complete copy.
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The manager gives ADocID back to the callback as AEntityID, which is how a changed file
    // finds its document again.
    manager.OpenFileWithTracking(
        path, ADocID, [factory = &FDBC_Factory, session = &FSession](const QString &AFilePath, qint64 AEntityID) {
            OnTrackedDocumentModified(*factory, *session, AFilePath, AEntityID);
        });
}

// ---- File associations

bool TDocumentOpener::GetFileAssociationsValueOrDefault(qint64 AMask) const
{
    const qint64 userID = FSession.GetCurrentUserID();
    // Returns before the users controller is asked, so no lookup is made for user 0 or without a
    // connection.
    if (!FDBC_Factory.IsConnectionEstablished() || userID == 0)
        return false;
    return FDBC_Factory.GetDBC<TDBC_Users>()->GetFileAssociationsValueByID(AMask, userID);
}

bool TDocumentOpener::CanOpenDocumentByBrindlecove(const QString &AExtension) const
{
    const TFileAssociation kind = GetFileAssociationOfExtension(AExtension);
    // The bit means "leave this kind to the desktop", hence the negation. Without a user the bit
    // reads as clear, so known kinds open in the program's windows.
    return kind != TFileAssociation::Unknown && !GetFileAssociationsValueOrDefault(FileAssociationToBitMask(kind));
}

// ---- Stored e-mails

QString TDocumentOpener::DownloadTempEmail(TSQL_Query &AQuery, qint64 AEmailID)
{
    // Set by GetEmailBody along with the content and needed again below, where it decides whether
    // the copy is decompressed.
    bool compressed = false;
    const Variant body = FDBC_Factory.GetDBCInterface<IStoredEmailBodies>(QStringLiteral("TDBC_SyncedEmails"))
                             .GetEmailBody(AQuery, AEmailID, compressed);
    // Checked before a temporary name is requested, so an e-mail without content leaves no file
    // behind.
    if (body.IsNull())
        throw Exception(QStringLiteral("The email is not saved in the database"));
    // The manager creates each name afresh and for this session only, so the file is written over
    // instead of being deleted and made again.
    const QString path = FSession.TempFileManager().GetTempFileName(QStringLiteral(".eml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Could not create file: ") + path);
    CopyFromBlobVariantToStreamEx(body, file, compressed);
    // Buffered bytes may fail to reach the disk only at this point, so the result is checked
    // before the path is given out. The file is closed when the function returns.
    if (!file.flush())
        throw Exception(QStringLiteral("Failed to write to temporary file (disk full?)"));
    return path;
}

QString TDocumentOpener::DownloadTempEmail(qint64 AEmailID)
{
    TSQL_QueryPtr query = FDBC_Factory.CreateQuery();
    return DownloadTempEmail(*query, AEmailID);
}

// ---- Safety

bool TDocumentOpener::IsLaunchable(const QString &AExtension, const QByteArray &AContent)
{
    if (kLaunchableExtensions.contains(AsciiLowerCase(AExtension)))
        return true;
    // Must come before the desktop-entry loop, which would skip a "#!" line as a comment. The ELF
    // literal is in two pieces because the E would otherwise be read as a further hex digit of the
    // escape.
    if (AContent.startsWith("#!")
        || AContent.startsWith("\x7f"
                               "ELF"))
        return true;
    // A Windows program: "MZ", and at the offset stored at 0x3C the "PE" signature.
    if (AContent.startsWith("MZ") && AContent.size() >= 0x40) {
        // Going through quint8 keeps bytes of 0x80 and above from being sign-extended into the
        // upper bits.
        const auto at = [&AContent](int AOffset) { return quint32(quint8(AContent[AOffset])); };
        // Least significant byte first: the bytes 80 00 00 00 give 0x80. The size test above
        // guarantees that index 0x3F exists.
        const quint32 offset = at(0x3C) | at(0x3D) << 8 | at(0x3E) << 16 | at(0x3F) << 24;
        // The size is at least 0x40 here, so the subtraction cannot go below zero. With 200 bytes
        // the largest accepted offset is 196, where the last four bytes are compared. The explicit
        // length keeps the two zero bytes in the signature.
        if (offset <= quint32(AContent.size() - 4) && AContent.mid(int(offset), 4) == QByteArray("PE\0\0", 4))
            return true;
    }
    // Desktop entries may open with comments and blank lines; the group header comes first after them.
    for (const QByteArray &line : AContent.left(4096).split('\n')) {
        // Also removes the carriage return left by splitting CRLF text at the line feed.
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        // The first line that is neither blank nor a comment decides the answer; later lines are
        // not looked at.
        return trimmed.startsWith("[Desktop Entry]");
    }
    return false;
}

QString TDocumentOpener::CleanExtension(const QString &AExtension)
{
    return AsciiLowerCase(RemoveInvalidFileNameChars(Trim(AExtension)));
}

} // namespace bcv
