/*
 * Exports the documents of one chosen root, either a folder with its descendants or a named
 * sub-folder, from the database into a local directory. StartExport checks the input and fills the
 * list of document ids, then a pooled worker loops over IsExportFinished and ExportCurrentDoc and
 * closes with EndExport. The worker does no export work itself: each step is handed to the main
 * thread, so the widgets and the run's fields are used there. Those fields are the id list, the
 * current index, the written paths and the error text, which doubles as the signal to end the
 * loop. A run stopped by the user is closed by StopExport instead of EndExport.
 */
#include "screens/documents/FormExportDocuments.h"

#include "app/FormMainWindow.h"
#include "datacache/DBC_Factory.h"
#include "documents/folders/DocumentExportFiles.h"
#include "foundation/core/DateTime.h"
#include "foundation/core/Exception.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcMainForm.h"
#include "gui/VdcPathDialogManager.h"
#include "platform/widgets/ModalResult.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "screens/documents/DocumentScreensRegistration.h"
#include "screens/documents/FormSelectDocumentFolder.h"
#include "sql/driver/SQL_Driver.h"

#include <QAction>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace bcv {

namespace {

// The field is read-only, so its text changes through code such as SetExportRoot and SetMainFolder
// and stays in step with the members they set. The action is shared with the toolbar, so disabling
// it there blocks the button inside the field too.
QLineEdit *ButtonEdit(QWidget *AParent, QAction *AAction)
{
    auto *edit = new QLineEdit(AParent);
    edit->setReadOnly(true);
    edit->addAction(AAction, QLineEdit::TrailingPosition);
    return edit;
}

} // namespace

TfrmExportDocuments::TfrmExportDocuments(TDBC_Factory *ADBC_Factory, QWidget *AParent)
    : QWidget(AParent), FDBC_Factory(ADBC_Factory)
{
    setObjectName(QStringLiteral("frmExportDocuments"));
    setWindowTitle(QStringLiteral("Export Documents"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("document-export")));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    actInputFolder = bar->addAction(
        QIcon::fromTheme(QStringLiteral("folder-open")), QStringLiteral("1. Select Document's Root Folder"));
    ActionSelectMainFolder = bar->addAction(
        QIcon::fromTheme(QStringLiteral("folder-download")), QStringLiteral("2. Select Local Folder To Export"));
    ActionExportDocuments
        = bar->addAction(QIcon::fromTheme(QStringLiteral("document-export")), QStringLiteral("3. Export Documents"));
    bar->addSeparator();
    actClose = bar->addAction(QIcon::fromTheme(QStringLiteral("window-close")), QStringLiteral("Close"));
    layout->addWidget(bar);

    FInfoPanel = new QLabel(this);
    FInfoPanel->setWordWrap(true);
    FInfoPanel->setFrameShape(QFrame::StyledPanel);
    FInfoPanel->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(FInfoPanel);

    auto *form = new QFormLayout;
    // The toolbar actions must already exist here, because each one is also placed inside its
    // field.
    edtInputFolder = ButtonEdit(this, actInputFolder);
    edtOutputFolder = ButtonEdit(this, ActionSelectMainFolder);
    form->addRow(QStringLiteral("Selected document's root folder:"), edtInputFolder);
    form->addRow(QStringLiteral("Selected local folder where documents will be exported:"), edtOutputFolder);
    layout->addLayout(form);

    FProgressGroup = new QWidget(this);
    auto *progress = new QHBoxLayout(FProgressGroup);
    progress->setContentsMargins(0, 0, 0, 0);
    lblProgress = new QLabel(FProgressGroup);
    pbExportDocuments = new QProgressBar(FProgressGroup);
    ActionStopExportDocuments
        = new QAction(QIcon::fromTheme(QStringLiteral("process-stop")), QStringLiteral("Stop export documents"), this);
    btnStopExportDocuments
        = new QPushButton(ActionStopExportDocuments->icon(), ActionStopExportDocuments->text(), FProgressGroup);
    progress->addWidget(lblProgress);
    progress->addWidget(pbExportDocuments, 1);
    progress->addWidget(btnStopExportDocuments);
    layout->addWidget(FProgressGroup);
    layout->addWidget(new QLabel(QStringLiteral("Logs:"), this));
    cxRichEditLog = new QTextEdit(this);
    cxRichEditLog->setReadOnly(true);
    layout->addWidget(cxRichEditLog, 1);

    // The root changes only when the selection is confirmed. Mind the order: the dialog fills
    // folder, parent, name, while SetExportRoot takes name, parent, folder.
    connect(actInputFolder, &QAction::triggered, this, [this] {
        qint64 folder = 0, parent = 0;
        QString name;
        if (SelectDocumentFolderOrSubFolder(FDBC_Factory,
                QStringLiteral("Please select folder from where you want to export documents"), folder, parent, name,
                this))
            SetExportRoot(name, parent, folder);
    });
    connect(ActionSelectMainFolder, &QAction::triggered, this, [this] {
        // The dialog works on a copy that starts at the current choice, so a cancelled dialog
        // leaves FMainFolder as it was.
        QString folder = FMainFolder;
        if (TVdcPathDialogManager::Instance().BrowseForFolder(folder, QStringLiteral("Select Local Folder: ")))
            SetMainFolder(folder);
    });
    connect(ActionExportDocuments, &QAction::triggered, this, [this] {
        if (!StartExport())
            return;
        SetInfo(QStringLiteral(
            "The export is in progress. Please stand by until it finishes or click \"Stop Export\" to abort."));
        // Checking and exporting are separate calls per document, so the main thread gets back to
        // its event loop between documents and can react to the stop button.
        FThreadPool.Fork([this](TStdPooledThread *AThread) {
            // A pool abort does not drop calls already handed to the main thread, so the worker looks for
            // it before each call: a stopped run hands over nothing more, its end included (StopExport
            // ends it).
            const auto step = [AThread](const TReferenceToProcedure &ACall) {
                return !AThread->IsAborted() && AThread->Synchronize(ACall) && !AThread->IsAborted();
            };
            try {
                while (true) {
                    bool finished = true;
                    // The main thread writes finished through the reference, so it is read only
                    // once step has returned true. If step returns false the loop ends without
                    // looking at it.
                    if (!step([&] { finished = IsExportFinished(); }) || finished)
                        break;
                    if (!step([this] { ExportCurrentDoc(); }))
                        break;
                }
            } catch (...) {
                // StartExport has disabled the commands, and EndExport is what enables them again.
                // Without this call a run that ends by an exception would leave the window locked.
                if (!AThread->IsAborted())
                    AThread->Synchronize([this] { EndExport(); });
                throw;
            }
            if (!AThread->IsAborted())
                AThread->Synchronize([this] { EndExport(); });
        });
    });
    connect(btnStopExportDocuments, &QPushButton::clicked, ActionStopExportDocuments, &QAction::trigger);
    connect(ActionStopExportDocuments, &QAction::triggered, this, &TfrmExportDocuments::StopExport);
    connect(actClose, &QAction::triggered, this, &QWidget::close);

    SetInfo(QStringLiteral("Select local folder where to the documents will be exported"));
    // State 0 allows choosing folders but not exporting; SetMainFolder raises it to 1. A progress
    // count of 0 hides the progress row until a run starts.
    SetButtonState(0);
    ResetProgress(0);
    resize(720, 520);
}

TfrmExportDocuments::~TfrmExportDocuments()
{
    // The worker's calls use this window through the captured this pointer, so the pool must be
    // finished before any member is destroyed.
    FThreadPool.AbortAndWaitForThreads();
}

QString TfrmExportDocuments::LogText() const
{
    return cxRichEditLog->toPlainText();
}

// Information is green, errors are red and the remaining kind, used for single documents, is
// black. The colour has to be set before the append, since it applies to text added afterwards.
void TfrmExportDocuments::Log(const QString &AText, TLogKind AKind)
{
    const QColor colour = AKind == lkInfo ? QColor(0, 128, 0) : AKind == lkError ? QColor(255, 0, 0) : QColor(0, 0, 0);
    cxRichEditLog->setTextColor(colour);
    cxRichEditLog->append(AText);
}

void TfrmExportDocuments::SetInfo(const QString &AText)
{
    FInfoPanel->setText(AText);
}

// Negative means a run is in progress and disables all four commands. 0 means no local folder is
// chosen yet, so everything but the export is available. Any positive value enables the export as
// well; 1 and 2 have the same effect.
void TfrmExportDocuments::SetButtonState(int AState)
{
    actInputFolder->setEnabled(AState >= 0);
    ActionSelectMainFolder->setEnabled(AState >= 0);
    actClose->setEnabled(AState >= 0);
    ActionExportDocuments->setEnabled(AState > 0);
}

// ACount is the number of documents in the coming run, and 0 means no run: the row is hidden and
// stopping is disabled.
void TfrmExportDocuments::ResetProgress(int ACount)
{
    lblProgress->setText(QStringLiteral("Export progress:"));
    pbExportDocuments->setValue(0);
    // A maximum of 0 would turn the bar into Qt's endless busy indicator, so it is kept at 1 or
    // more.
    pbExportDocuments->setMaximum(qMax(ACount, 1));
    ActionStopExportDocuments->setEnabled(ACount != 0);
    btnStopExportDocuments->setEnabled(ACount != 0);
    FProgressGroup->setVisible(ACount != 0);
}

// AParentFolderID decides how the root is read later. If it is 0, the root is the folder AFolderID
// with its descendants. Otherwise the root is the sub-folder called AName inside that parent, and
// BuildDocumentList matches documents by this name rather than by AFolderID.
void TfrmExportDocuments::SetExportRoot(const QString &AName, qint64 AParentFolderID, qint64 AFolderID)
{
    FCategoryID = AFolderID;
    FParentSubCategoryID = AParentFolderID;
    FCategoryName = AName;
    edtInputFolder->setText(AName);
    Log(QStringLiteral("Document's root folder has been selected: ") + AName, lkInfo);
}

// Choosing the local folder is what unlocks the export command. The action that leads here is
// disabled during a run, so the target stays the same until the run ends.
void TfrmExportDocuments::SetMainFolder(const QString &AFolder)
{
    FMainFolder = AFolder;
    edtOutputFolder->setText(AFolder);
    Log(QStringLiteral("Local folder has been selected: ") + AFolder, lkInfo);
    SetInfo(QStringLiteral("Click \"Export Documents\" to export documents into selected local folder"));
    SetButtonState(1);
}

bool TfrmExportDocuments::IsRunning()
{
    return FThreadPool.GetChildThreadCount() > 0;
}

// Turns the chosen root into a WHERE clause and collects the matching ids. It returns false when
// there is nothing to export and throws when the folders cannot be read. The list is emptied
// first, so ids of an earlier run never remain.
bool TfrmExportDocuments::BuildDocumentList()
{
    FQueriedDocuments.clear();
    TSQL_SelectQueryBuilder where;
    try {
        if (FParentSubCategoryID == 0) {
            auto *folders = FDBC_Factory->GetDBC<TDBC_DocumentFolders>();
            QStringList ids;
            if (FCategoryID != 0)
                ids << QString::number(FCategoryID);
            // Descendants at any depth are wanted, each listed by its own id. With root 5 and
            // folders 7 and 9 below it, the condition becomes [CATEGORY_ID] IN (5, 7, 9).
            folders->Iterate(TSQL_Table::fNonDeleted, [&](TDBC_DocumentFolderRecord *AFolder) {
                const qint64 id = AFolder->GetCategoryID();
                if (id != FCategoryID && FCategoryID != 0 && folders->IsFolderChildUnderParent(id, FCategoryID))
                    ids << QString::number(id);
            });
            QString condition
                = ids.isEmpty() ? QString() : QStringLiteral("([CATEGORY_ID] IN (%1))").arg(ids.join(", "));
            // A root of 0 collects no folder ids, so the filter selects the documents that belong
            // to no folder.
            if (FCategoryID == 0)
                condition = condition.isEmpty() ? QStringLiteral("([CATEGORY_ID] IS NULL)")
                                                : condition + QStringLiteral(" OR ([CATEGORY_ID] IS NULL)");
            // The outer brackets keep the whole condition together when the document filters are
            // joined in front of it with AND.
            if (!condition.isEmpty())
                where.WhereSQL = QLatin1Char('(') + condition + QLatin1Char(')');
        } else if (!FCategoryName.isEmpty()) {
            where.WhereSQL = QStringLiteral("([CATEGORY_ID]=%1)").arg(FParentSubCategoryID);
            where.AddCondition(QStringLiteral("DOC_SUBCATEGORY"), Variant(FCategoryName), ftWideString,
                QStringLiteral("="), QStringLiteral("AND"));
        }
    } catch (const Exception &) {
        throw Exception(QStringLiteral("Could not get child folders for main folder:") + FCategoryName);
    }
    // This happens for a sub-folder root without a name. Going on would leave the SQL below ending
    // in a bare AND.
    if (where.WhereSQL.isEmpty())
        return false;
    where.SelectSQL = QStringLiteral("SELECT [DOC_ID]");
    where.FromSQL = QStringLiteral("FROM [TT_DOCS]");
    where.WhereSQL
        = QStringLiteral("([DOC_DELETED] = 0) AND (DOC_SIZE > 0) AND (NOT ([DOC_BODY] IS NULL)) AND ") + where.WhereSQL;
    TSQL_Parameters parameters;
    where.GetParameters(parameters);
    TSQL_QueryPtr query = FDBC_Factory->CreateQuery();
    // Only ids are kept in memory. The bodies, which can be large, are loaded one at a time by
    // ExportCurrentDoc.
    FDBC_Factory->sqlIterate(*query, parameters,
        [&](TSQL_Query &AQuery) { FQueriedDocuments.push_back(AQuery.Field(0).Value().ToInt64()); });
    Log(QStringLiteral("Created the list of %1 documents for export.").arg(FQueriedDocuments.size()), lkInfo);
    return !FQueriedDocuments.empty();
}

// Prepares a run and returns true only when the worker may be started. The buttons, progress and
// result fields are reset after all checks have passed, so a refused start leaves the window
// usable and the previous run's list of written files intact.
bool TfrmExportDocuments::StartExport()
{
    if (IsRunning()) {
        ShowErrorMessage(QStringLiteral("The export thread is still running."));
        return false;
    }
    if (edtOutputFolder->text().isEmpty()) {
        ShowInformationMessage(QStringLiteral("Select local folder where to the documents will be exported"));
        edtOutputFolder->setFocus();
        return false;
    }
    FMainFolder = edtOutputFolder->text();
    if (!BuildDocumentList()) {
        ShowInformationMessage(QStringLiteral("Selected folder contains no documents to export"));
        return false;
    }
    SetButtonState(-1);
    ResetProgress(int(FQueriedDocuments.size()));
    FExportError.clear();
    FCurrentDocIndex = 0;
    Log(QStringLiteral("Export started"), lkInfo);
    FDownloadedDocuments.clear();
    return true;
}

// A non-empty FExportError ends the run early, whether it came from a failed read or from the user
// choosing Abort. The index alone ends it in the normal case.
bool TfrmExportDocuments::IsExportFinished() const
{
    return FCurrentDocIndex >= int(FQueriedDocuments.size()) || !FExportError.isEmpty();
}

// Builds the path below the local folder as client, then folders, then sub-folder. The client
// level comes from the sync folder name, else from the customer's folder name, else from a fixed
// text, so it is never empty.
QString TfrmExportDocuments::TargetFolder(
    qint64 AFolderID, qint64 ACustomerID, const QString &ASyncFolder, const QString &ASub) const
{
    QString client = CleanExportName(ASyncFolder);
    if (client.isEmpty())
        client = CleanExportName(FDBC_Factory->GetDBC<TDBC_Customers>()->GetCustomerFolderName(ACustomerID));
    if (client.isEmpty())
        client = QStringLiteral("NO CLIENTS ASSIGNED");
    // A document lying directly in the chosen sub-folder goes straight under the client, because
    // the root itself gets no level of its own.
    const bool subFolderRoot = AFolderID == FParentSubCategoryID && ASub == FCategoryName;
    QStringList parts {client};
    if (AFolderID != 0 && !subFolderRoot) {
        auto *folders = FDBC_Factory->GetDBC<TDBC_DocumentFolders>();
        QStringList names;
        QSet<qint64> seen;
        // Climbs from the document's folder to the root and prepends each name, so the outermost
        // comes first. With root 5, 7 below it and 9 below 7, a document in 9 gets the names of 7
        // and 9. One lying in 5 gets none. The seen set ends the climb if the parent links form a
        // circle.
        for (qint64 id = AFolderID; id != 0 && id != FCategoryID && !seen.contains(id);
             id = folders->GetParentFolderID(id)) {
            seen.insert(id);
            names.prepend(CleanExportName(folders->GetFolderName(id)));
        }
        parts += names;
    }
    if (!subFolderRoot && !ASub.isEmpty())
        parts << ASub;
    return JoinExportPath(parts);
}

// Handles the document at FCurrentDocIndex and is called again for the next one. The index moves
// on after a success or a skip; if it stays, the next call tries the same document again.
void TfrmExportDocuments::ExportCurrentDoc()
{
    if (IsExportFinished())
        return;
    const int index = FCurrentDocIndex;
    const int total = int(FQueriedDocuments.size());
    Variant folderValue, clientValue, fileName, sub, title, body, stamp, extension, syncFolder;
    try {
        TSQL_QueryPtr query = FDBC_Factory->CreateQuery();
        // The LEFT JOIN keeps documents that have no customer. The values below are read by
        // position, so the column order here and the field numbers must change together.
        FDBC_Factory->sqlOpen(*query,
            QStringLiteral("SELECT [TT_DOCS].[CATEGORY_ID], [TT_DOCS].[CUSTOMER_ID], [TT_DOCS].[DOC_FILENAME], "
                           "[TT_DOCS].[DOC_SUBCATEGORY], [TT_DOCS].[DOC_TITLE], [TT_DOCS].[DOC_BODY], "
                           "[TT_DOCS].[DOC_ORI_FILE_TIMESTAMP_UTC], [TT_DOCS].[DOC_EXTENSION], "
                           "[TT_CUSTOMERS].[CUSTOMER_SYNC_FOLDER_NAME] FROM [TT_DOCS] LEFT JOIN [TT_CUSTOMERS] ON "
                           "[TT_DOCS].[CUSTOMER_ID]=[TT_CUSTOMERS].[CUSTOMER_ID] WHERE [TT_DOCS].[DOC_ID] = %1")
                .arg(FQueriedDocuments[size_t(index)]));
        // The list was made at the start of the run, so a document may have been removed since
        // then.
        if (query->Eof())
            throw Exception(QStringLiteral("Document #%1 was not found.").arg(FQueriedDocuments[size_t(index)]));
        folderValue = query->Field(0).Value();
        clientValue = query->Field(1).Value();
        fileName = query->Field(2).Value();
        sub = query->Field(3).Value();
        title = query->Field(4).Value();
        body = query->Field(5).Value();
        stamp = query->Field(6).Value();
        extension = query->Field(7).Value();
        syncFolder = query->Field(8).Value();
    } catch (const Exception &e) {
        // A failed read ends the whole run without asking, unlike a failed write below, where the
        // user can skip or repeat.
        FExportError = e.Message();
        return;
    }
    auto text = [](const Variant &AValue) { return AValue.IsNull() ? QString() : AValue.ToString(); };
    QString folderPath, name;
    try {
        const QString subFolder = CleanExportSubFolderPath(text(sub).trimmed());
        folderPath = TargetFolder(folderValue.IsNull() ? 0 : folderValue.ToInt64(),
            clientValue.IsNull() ? 0 : clientValue.ToInt64(), text(syncFolder).trimmed(), subFolder);
        name = ExportFileName(text(fileName), text(title), text(extension).trimmed());
        QDateTime modified;
        // A missing or zero timestamp leaves the date invalid, which tells the writer that there
        // is no original time to use.
        if (!stamp.IsNull() && stamp.ToDouble() != 0)
            modified = DateTimeToQDateTime(stamp.ToDateTime(), Qt::UTC);
        const QString written = WriteExportFile(
            FMainFolder, folderPath, name, body.IsNull() ? QByteArray() : body.ToByteArray(), modified);
        Log(QStringLiteral("Saved document #%1 of %2: %3").arg(index + 1).arg(total).arg(written), lkDocument);
        lblProgress->setText(QStringLiteral("Export progress: %1 document export").arg(index + 1));
        pbExportDocuments->setValue(index + 1);
        // The path as returned by the writer is recorded, since DeleteExported later works from
        // this list. It is added only after the write has succeeded.
        FDownloadedDocuments << written;
        ++FCurrentDocIndex;
    } catch (const Exception &e) {
        const QString message = QStringLiteral("An error occurred while exporting the file: ") + e.Message()
            + QStringLiteral(". File path: ") + FMainFolder + folderPath + QLatin1Char('\\') + name;
        Log(message, lkError);
        const TModalResult answer
            = ShowThreeButtonQuestion(QStringLiteral("Error"), message + QStringLiteral("\r\rWhat do you want to do?"),
                QStringLiteral("Skip"), QStringLiteral("Skip this document and continue export"),
                QStringLiteral("Abort"), QStringLiteral("Stop export"), QStringLiteral("Repeat"),
                QStringLiteral("Repeat export of this document"), KeepDesignImage, KeepDesignImage, KeepDesignImage);
        // mrYes is Skip and mrNo is Abort. Every other answer counts as Repeat and leaves the
        // index alone, so the worker's next step exports the same document again.
        if (answer == mrYes) {
            Log(QStringLiteral("Document #%1 was skipped by user.").arg(index + 1), lkDocument);
            ++FCurrentDocIndex;
        } else if (answer == mrNo) {
            FExportError = QStringLiteral("Export aborted by user");
        } else {
            Log(QStringLiteral("Document #%1 is being exported again...").arg(index + 1), lkDocument);
        }
    }
}

// The list is cleared at each start, so this concerns the files of the latest run. Each file the
// helper reports back gets its own message.
void TfrmExportDocuments::DeleteExported()
{
    for (const QString &file : DeleteExportedFiles(FMainFolder, FDownloadedDocuments))
        ShowErrorMessage(QStringLiteral("Cannot delete file:\r%1\rThe file is not found.").arg(file));
}

// Closes a run that was not stopped through StopExport, including one where the user chose Abort
// after a failed document. The success count covers written files: with 10 listed and 1 skipped it
// reports 9.
void TfrmExportDocuments::EndExport()
{
    Log(QStringLiteral("Export finished"), lkInfo);
    if (!FExportError.isEmpty()) {
        const QString text = QStringLiteral("The following error occurred during export:\r\n") + FExportError;
        Log(text, lkError);
        if (!FDownloadedDocuments.isEmpty()
            && AskWarningQuestion(
                   text + QStringLiteral("\rDo you want to delete the files exported during this session?"),
                   QStringLiteral("Delete the files"), QStringLiteral("Do not delete the files"))
                == mrYes)
            DeleteExported();
    } else {
        const QString text
            = QStringLiteral("You have successfully exported %1 documents").arg(FDownloadedDocuments.size());
        Log(text, lkInfo);
        ShowInformationMessage(text);
    }
    // Comes after the questions, so no new run can start and clear the file list while the user is
    // still deciding whether to delete.
    SetButtonState(2);
    ResetProgress(0);
}

// Since an aborted worker does not call EndExport, this method has to offer the deletion and
// restore the buttons and progress itself.
void TfrmExportDocuments::StopExport()
{
    if (AskConfirmation(QStringLiteral("Do you really want to abort the export?"), QStringLiteral("Abort the export"),
            QStringLiteral("Do not abort the export"))
        != mrYes)
        return;
    Log(QStringLiteral("Export aborted by user."), lkError);
    // Waiting for the worker before reading the list means that no further file is added after the
    // count is taken.
    FThreadPool.AbortAndWaitForThreads();
    const qsizetype n = FDownloadedDocuments.size();
    if (AskConfirmation(QStringLiteral("Export aborted. You have exported %1 documents so far.\rDo you want to delete "
                                       "exported documents?")
                            .arg(n),
            QStringLiteral("Delete exported documents"), QStringLiteral("Do not delete exported documents"))
        == mrYes) {
        Log(QStringLiteral("Deleting %1 exported documents...").arg(n), lkDocument);
        DeleteExported();
        Log(QStringLiteral("Deleted %1 documents.").arg(n), lkDocument);
        ShowInformationMessage(QStringLiteral("Export aborted by user. Deleted %1 documents.").arg(n));
    }
    SetButtonState(2);
    ResetProgress(0);
    SetInfo(QStringLiteral("Export aborted by user."));
}

void TfrmExportDocuments::closeEvent(QCloseEvent *AEvent)
{
    // Closing may delete the window, as ShowExportDocuments sets it up to do, so it is refused
    // while the worker still needs it. This also covers the title bar's close button, which the
    // disabled Close action does not.
    if (IsRunning()) {
        ShowErrorMessage(QStringLiteral("Export is currently in progress.\rPlease abort export first."));
        AEvent->ignore();
        return;
    }
    QWidget::closeEvent(AEvent);
}

// Opens the window with the root already set. It throws when no database is connected. The window
// deletes itself on closing, so the returned pointer must not be used after that.
TfrmExportDocuments *ShowExportDocuments(const QString &AName, qint64 AParentFolderID, qint64 AFolderID)
{
    const TDocumentScreensContext context = DocumentScreensContext();
    if (!context.Factory)
        throw Exception(QStringLiteral("The documents cannot be exported: no database is connected."));
    auto *window = new TfrmExportDocuments(context.Factory, TVdcMainForm::MainForm());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->SetExportRoot(AName, AParentFolderID, AFolderID);
    // The cast gives null when there is no main form or it is of another type, and the window is
    // then shown on its own.
    if (auto *main = qobject_cast<TfrmMainWindow *>(TVdcMainForm::MainForm()))
        main->ShowChildWindow(window);
    else
        window->show();
    // The root is already given, so the local folder is the next thing the user has to choose.
    window->edtOutputFolder->setFocus();
    return window;
}

} // namespace bcv
