/*
 * Brings the OCR language files on disk in line with the user's check marks. Reload fills the tree
 * from the files present, and LanguageValueChanged turns each difference from that state into a
 * pending Install or Delete text. StartInstall works through the pending rows one at a time:
 * SelectNextLanguage picks a row, a pool thread downloads it or the main thread deletes it, and a
 * queued LanguageStepDone records the result and moves on. The common files equ and osd come after
 * the languages. Widgets and run state belong to the main thread, so the worker reaches them
 * through Synchronize.
 */
#include "app/FormInstallOCRLanguages.h"

#include "app/ShellDialogCommands.h"
#include "app/UpdateServerFiles.h"
#include "documents/pdf/ExtImagingApiAllDLLs.h"
#include "documents/pdf/OcrLanguages.h"
#include "foundation/core/Exception.h"
#include "foundation/files/StdFileRoutines.h"
#include "foundation/threads/StdThreadPool.h"
#include "gui/GuiLayoutManager.h"
#include "gui/VdcDlgMessageBox.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Ribbon.h"
#include "security/ClassSQL_FrameWork.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSaveFile>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace bcv {

namespace {

QString Quoted(const QString &AText)
{
    return QLatin1Char('"') + AText + QLatin1Char('"');
}

// Besides its text, the name column carries the language's position (Qt::UserRole) and its code
// (Qt::UserRole + 1). These link a row to its flag in FOCRLanguageInstalled and to its data file.
constexpr int kColumnName = 0;
constexpr int kColumnValue = 1;
// The text in this column is the pending work itself: SelectNextLanguage passes over rows where it
// is empty.
constexpr int kColumnAction = 2;

} // namespace

// The update server is copied once and trimmed, so an address of blanks counts as none and a later
// change of the settings does not reach an open window. The 96 flags are a starting size that
// Reload can extend.
TFormInstallOCRLanguages::TFormInstallOCRLanguages(TSQL_FrameWork &AFrameWork, QWidget *AOwner)
    : QDialog(AOwner),
      FFrameWork(AFrameWork),
      FUpdateServer(AFrameWork.FrameWorkSettings.UpdateServer.trimmed()),
      FDataFolder(QDir::cleanPath(OcrDataFolder())),
      FThreadPool(std::make_unique<TStdThreadPool>(AFrameWork.GetSynchronizer())),
      FOCRLanguageInstalled(96, false)
{
    setObjectName(QStringLiteral("FormInstallOCRLanguages"));
    setWindowTitle(QStringLiteral("Install OCR languages"));
    setModal(true);
    resize(700, 600);

    bmBase = new TBarManager(this);
    bmBase->setObjectName(QStringLiteral("TFormInstallOCRLanguages.BarManager"));
    bmBase->SetLargeImages(&FImages);
    TBar *barControl = bmBase->AddBar(QStringLiteral("Control"), QStringLiteral("barControl"));
    TBar *barSystem = bmBase->AddBar(QStringLiteral("System"), QStringLiteral("barSystem"));
    AddDialogCommand(
        this, bmBase, barControl, FImages, QStringLiteral("actStartInstall"), QStringLiteral("Start Install"), 10)
        ->SetOnExecute([this] { StartInstall(); }, this);
    AddDialogCommand(
        this, bmBase, barControl, FImages, QStringLiteral("actStopInstall"), QStringLiteral("Stop Install"), 5)
        ->SetOnExecute([this] { StopInstall(true); }, this);
    AddDialogCommand(this, bmBase, barSystem, FImages, QStringLiteral("actHelp"), QStringLiteral("Help"))
        ->SetOnExecute([this] { emit HelpRequested(kHelpContext); }, this);
    AddDialogCommand(this, bmBase, barSystem, FImages, QStringLiteral("actClose"), QStringLiteral("Close"))
        ->SetOnExecute([this] { done(mrCancel); }, this);

    QVBoxLayout *layout = AddDialogRibbon(this, bmBase, {barControl, barSystem});
    AddDialogDescription(this, layout,
        QStringLiteral("This wizard helps you install and uninstall OCR languages by downloading or deleting them. "
                       "Mark one or more languages as ON to download and install this languages into the "
                       "application. Or mark languages as OFF to delete them from Brindlecove. Then click Start "
                       "Install button to complete the installation."));
    layout->addWidget(new QLabel(QStringLiteral("OCR languages:"), this));
    fraOCRLanguages = new QTreeWidget(this);
    fraOCRLanguages->setObjectName(QStringLiteral("fraOCRLanguages"));
    fraOCRLanguages->setRootIsDecorated(false);
    fraOCRLanguages->setHeaderLabels(
        {QStringLiteral("Language"), QStringLiteral("Installed?"), QStringLiteral("Language Action")});
    fraOCRLanguages->setColumnWidth(kColumnName, 300);
    // Writing the action text raises itemChanged too, so the column test keeps
    // LanguageValueChanged from answering its own output. FLoading keeps out the check states that
    // Reload sets.
    connect(fraOCRLanguages, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *AItem, int AColumn) {
        if (AColumn == kColumnValue && !FLoading)
            LanguageValueChanged(AItem);
    });
    layout->addWidget(fraOCRLanguages, 1);
    lblSelected = new QLabel(this);
    layout->addWidget(lblSelected);
    AddDownloadProgress(this, layout, lblProgressBytes, cxProgressBar);
    if (TGuiLayoutManager *layouts = GuiLayoutManager())
        layouts->LoadMenuLayout(*bmBase, QStringLiteral("TFormInstallOCRLanguages.BarManager"));
    // Comes last because it uses the tree, the count label and the actions created above.
    Reload();
}

TFormInstallOCRLanguages::~TFormInstallOCRLanguages()
{
    // The worker's callbacks use this window, so the threads must have ended before its widgets
    // and members are destroyed.
    FThreadPool->AbortAndWaitForThreads();
}

TAction *TFormInstallOCRLanguages::Action(const QString &AName) const
{
    // Gives null for a name no command has. UpdateInstallButtons and StartInstall use the result
    // untested, so the names they ask for must match those given in the constructor.
    return findChild<TAction *>(AName, Qt::FindDirectChildrenOnly);
}

void TFormInstallOCRLanguages::SetDataFolder(const QString &AFolder)
{
    // Pending marks are lost, because Reload builds the rows anew. A download already started goes
    // on with its own copy of the old path.
    FDataFolder = AFolder;
    Reload();
}

QString TFormInstallOCRLanguages::DataFile(const QString &ACode) const
{
    // The code "equ", for example, becomes "<data folder>/equ.traineddata".
    return FDataFolder + QLatin1Char('/') + ACode + QStringLiteral(".traineddata");
}

void TFormInstallOCRLanguages::Reload()
{
    FLoading = true;
    fraOCRLanguages->clear();
    for (const TOcrLanguage &language : OcrLanguages()) {
        const bool installed = IsOcrLanguageInstalled(FDataFolder, QLatin1String(language.Code));
        auto *item = new QTreeWidgetItem(fraOCRLanguages, {QLatin1String(language.Name), QString(), QString()});
        item->setData(kColumnName, Qt::UserRole, language.Position);
        item->setData(kColumnName, Qt::UserRole + 1, QLatin1String(language.Code));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(kColumnValue, installed ? Qt::Checked : Qt::Unchecked);
        // Positions count from 1, indexes from 0. Position 97 exceeds the 96 initial flags, so the
        // vector grows to 97 and the flag is stored at index 96.
        if (size_t(language.Position) > FOCRLanguageInstalled.size())
            FOCRLanguageInstalled.resize(language.Position, false);
        FOCRLanguageInstalled[language.Position - 1] = installed;
    }
    FLoading = false;
    UpdateSelectedCount();
    // The rows now mirror the disk, so nothing is pending and Start Install becomes disabled.
    FIsModified = false;
    UpdateInstallButtons();
}

QTreeWidgetItem *TFormInstallOCRLanguages::Row(const QString &ACode) const
{
    for (int i = 0; i < fraOCRLanguages->topLevelItemCount(); ++i)
        if (fraOCRLanguages->topLevelItem(i)->data(kColumnName, Qt::UserRole + 1).toString() == ACode)
            return fraOCRLanguages->topLevelItem(i);
    return nullptr;
}

void TFormInstallOCRLanguages::SetLanguageValue(const QString &ACode, bool AOn)
{
    // Changing the check state raises itemChanged, so the change takes the same path as a click,
    // through LanguageValueChanged. A code without a row is ignored.
    if (QTreeWidgetItem *item = Row(ACode))
        item->setCheckState(kColumnValue, AOn ? Qt::Checked : Qt::Unchecked);
}

QString TFormInstallOCRLanguages::LanguageAction(const QString &ACode) const
{
    // Gives "Install", "Delete" or an empty text; an unknown code also gives an empty text.
    const QTreeWidgetItem *item = Row(ACode);
    return item ? item->text(kColumnAction) : QString();
}

QString TFormInstallOCRLanguages::StatusText() const
{
    return lblProgressBytes->text();
}

QString TFormInstallOCRLanguages::SelectedCountText() const
{
    return lblSelected->text();
}

void TFormInstallOCRLanguages::UpdateSelectedCount()
{
    int selected = 0;
    for (int i = 0; i < fraOCRLanguages->topLevelItemCount(); ++i)
        selected += fraOCRLanguages->topLevelItem(i)->checkState(kColumnValue) == Qt::Checked;
    lblSelected->setText(QString::number(selected) + QStringLiteral(" languages selected"));
}

void TFormInstallOCRLanguages::LanguageValueChanged(QTreeWidgetItem *AItem)
{
    const int position = AItem->data(kColumnName, Qt::UserRole).toInt();
    const bool on = AItem->checkState(kColumnValue) == Qt::Checked;
    const bool installed = FOCRLanguageInstalled[position - 1];
    // The action compares the mark with the disk state. On and missing gives Install, off and
    // present gives Delete, and a mark set back to the disk state clears the text.
    AItem->setText(kColumnAction,
        on == installed ? QString()
            : installed ? QStringLiteral("Delete")
                        : QStringLiteral("Install"));
    UpdateSelectedCount();
    // Stays true even when the mark returns to its first state; Reload or a completed run clears
    // it.
    FIsModified = true;
    UpdateInstallButtons();
}

void TFormInstallOCRLanguages::UpdateInstallButtons()
{
    const bool server = !FUpdateServer.isEmpty();
    Action(QStringLiteral("actStartInstall"))->setEnabled(server && !FDownloading && FIsModified);
    Action(QStringLiteral("actStopInstall"))->setEnabled(FDownloading);
    if (!server)
        Action(QStringLiteral("actStartInstall"))
            ->SetHint(QStringLiteral("No update server is set for this connection. Enter its address on the Updates "
                                     "tab of the connection settings to install languages."));
}

void TFormInstallOCRLanguages::ShowStatusText(const QString &AText)
{
    lblProgressBytes->setText(AText);
}

void TFormInstallOCRLanguages::StartInstall()
{
    // The button's state already combines the three conditions (a server, no run in progress,
    // something modified), so this one test covers them all.
    if (!Action(QStringLiteral("actStartInstall"))->isEnabled())
        return;
    FDownloadFailed = false;
    FDeleteFailed = false;
    FDownloading = true;
    lblProgressBytes->setVisible(true);
    lblProgressBytes->clear();
    cxProgressBar->setVisible(true);
    // The marks must not change during a run, because LanguageStepDone reads the check state as
    // the result of the finished step.
    fraOCRLanguages->setEnabled(false);
    // SelectNextLanguage increments before it looks, so 0 makes position 1 the first candidate.
    FCurrentLanguageIndex = 0;
    FCurrentIsCommonFile = false;
    if (!SelectNextLanguage())
        StopInstall(false);
    else
        ProcessCurrentLanguage();
    UpdateInstallButtons();
}

bool TFormInstallOCRLanguages::StopInstall(bool AAsk)
{
    // The question is asked only while a worker runs; between steps the run ends without one.
    // Refusing returns false before any state is touched, so the download simply goes on.
    if (FThreadPool->GetChildThreadCount() > 0) {
        if (AAsk
            && AskConfirmation(QStringLiteral("The installation of OCR languages has not been completed. Are you sure "
                                              "to cancel the installation?"),
                   QStringLiteral("Cancel the installation"), QStringLiteral("Do not cancel"))
                != mrYes)
            return false;
        // The worker tests IsAborted before it queues LanguageStepDone, so a download aborted here
        // starts no further step.
        FThreadPool->AbortAndWaitForThreads();
    }
    FDownloading = false;
    FDownloadFailed = false;
    FDeleteFailed = false;
    lblProgressBytes->setVisible(false);
    cxProgressBar->setVisible(false);
    fraOCRLanguages->setEnabled(true);
    UpdateInstallButtons();
    return true;
}

bool TFormInstallOCRLanguages::SelectNextLanguage()
{
    // The index is kept between calls, so each search resumes after the last position: once
    // position 3 is done, the next candidate is 4. Rows are matched by stored position, not by
    // their place in the tree, and a position without a row ends the search.
    while (FCurrentLanguageIndex < fraOCRLanguages->topLevelItemCount()) {
        ++FCurrentLanguageIndex;
        QTreeWidgetItem *item = nullptr;
        for (int i = 0; i < fraOCRLanguages->topLevelItemCount() && !item; ++i)
            if (fraOCRLanguages->topLevelItem(i)->data(kColumnName, Qt::UserRole).toInt() == FCurrentLanguageIndex)
                item = fraOCRLanguages->topLevelItem(i);
        if (!item)
            return false;
        if (item->text(kColumnAction).isEmpty())
            continue;
        fraOCRLanguages->setCurrentItem(item);
        FCurrentLanguageShortName = item->data(kColumnName, Qt::UserRole + 1).toString();
        FCurrentLanguageLongName = item->text(kColumnName);
        FCurrentLanguageAction = item->checkState(kColumnValue) == Qt::Checked ? laInstall : laDelete;
        return true;
    }
    return false;
}

void TFormInstallOCRLanguages::ProcessCurrentLanguage()
{
    if (FCurrentLanguageAction == laInstall)
        DownloadFile(FCurrentLanguageShortName, FCurrentLanguageLongName);
    else
        DeleteCurrentLanguage();
}

void TFormInstallOCRLanguages::DownloadFile(const QString &ACode, const QString &AName)
{
    // The common files have no row, so their names are set here for LanguageStepDone to use in its
    // error box.
    FCurrentLanguageShortName = ACode;
    FCurrentLanguageLongName = AName;
    FDownloadFailed = false;
    const QString server = FUpdateServer;
    const QString folder = FDataFolder;
    const QString target = DataFile(ACode);
    // The worker gets copies of the server, folder, target and names, so it does not read members
    // that the main thread may change meanwhile.
    FThreadPool->Fork([this, server, folder, target, ACode, AName](TStdPooledThread *AThread) {
        const auto status = [this, AThread](const QString &AText) {
            AThread->Synchronize([this, AText] { ShowStatusText(AText); }, true);
        };
        bool failed = false;
        try {
            if (!QDir().mkpath(folder))
                throw Exception(QStringLiteral("Could not create folder ") + Quoted(folder)
                    + QStringLiteral(" for language files."));
            status(QStringLiteral("Connecting to the update server ") + Quoted(server));
            const QString url = UpdateServerFileUrl(server, QStringLiteral("OCR41/") + ACode + QStringLiteral(".z"));
            // Takes the first word of the checksum file and lowers its case to match toHex. A
            // content such as "AB12  name" would be reduced to "ab12".
            const QByteArray expected = DownloadUpdateServerFile(url + QStringLiteral(".sha256"), AThread)
                                            .trimmed()
                                            .split(' ')
                                            .value(0)
                                            .trimmed()
                                            .toLower();
            const QByteArray packed
                = DownloadUpdateServerFile(url, AThread, [this, AThread, AName](qint64 AReceived, qint64 ATotal) {
                      int percent = 0;
                      const QString text
                          = DownloadProgressText(QStringLiteral("Downloading ") + Quoted(AName) + QStringLiteral(": "),
                              AReceived, ATotal, percent);
                      AThread->Synchronize(
                          [this, text, percent] {
                              ShowStatusText(text);
                              cxProgressBar->setValue(percent);
                          },
                          false, true);
                  });
            // A SHA-256 digest is 32 bytes, hence 64 hex digits. An empty or cut-off checksum is
            // refused here, before anything is written to the data folder.
            if (expected.size() != 64
                || QCryptographicHash::hash(packed, QCryptographicHash::Sha256).toHex() != expected)
                throw Exception(QStringLiteral("The language file does not match the checksum published on the update "
                                               "server."));
            QBuffer source;
            source.setData(packed);
            source.open(QIODevice::ReadOnly);
            // QSaveFile replaces the target only at commit. If unpacking throws, its destructor
            // discards the partial data and a language file already in place stays as it was.
            QSaveFile file(target);
            if (!file.open(QIODevice::WriteOnly))
                throw Exception(
                    QStringLiteral("Could not save file ") + target + QStringLiteral(": ") + file.errorString());
            UnzipSizedStream(source, file);
            if (!file.commit() || !QFile::exists(target))
                throw Exception(QStringLiteral("Could not save file ") + target);
            status(QStringLiteral("Downloaded ") + Quoted(AName) + QStringLiteral(" language."));
        } catch (const Exception &e) {
            failed = true;
            status(QStringLiteral("Error: ") + e.Message());
        }
        // A run the user stopped ends without a further step or error box.
        if (AThread->IsAborted())
            return;
        AThread->Synchronize(
            [this, failed] {
                FDownloadFailed = failed;
                // Queued so that the error box or the next Fork runs from the event loop, after
                // this callback has returned, and not inside the worker's Synchronize call.
                QMetaObject::invokeMethod(this, &TFormInstallOCRLanguages::LanguageStepDone, Qt::QueuedConnection);
            },
            true);
    });
}

void TFormInstallOCRLanguages::DeleteCurrentLanguage()
{
    FDeleteFailed = false;
    try {
        if (FCurrentLanguageShortName.isEmpty())
            throw Exception(QStringLiteral("Empty language short name"));
        ShowStatusText(QStringLiteral("Deleting ") + Quoted(FCurrentLanguageLongName));
        const QString file = DataFile(FCurrentLanguageShortName);
        // The file's absence decides, not the result of remove, so a file that was already gone
        // counts as deleted.
        QFile::remove(file);
        if (QFile::exists(file))
            throw Exception(QStringLiteral("Could not delete file ") + file);
    } catch (const Exception &e) {
        ShowStatusText(QStringLiteral("Error: ") + e.Message());
        FDeleteFailed = true;
    }
    // Queued, like the end of a download, so that a row of deletions returns to the event loop
    // after each one instead of nesting calls ever deeper.
    QMetaObject::invokeMethod(this, &TFormInstallOCRLanguages::LanguageStepDone, Qt::QueuedConnection);
}

void TFormInstallOCRLanguages::LanguageStepDone()
{
    // A failure ends the whole run. Rows already finished have lost their action text, while the
    // failed and remaining ones keep theirs, so the next Start Install takes up just those.
    if (FDownloadFailed) {
        ShowErrorMessage(QStringLiteral("Could not download ") + Quoted(FCurrentLanguageLongName)
            + QStringLiteral(" language file. The installation has been stopped."));
        StopInstall(false);
        return;
    }
    if (FDeleteFailed) {
        ShowErrorMessage(QStringLiteral("Could not delete") + Quoted(FCurrentLanguageLongName)
            + QStringLiteral(" language file. The installation has been stopped."));
        StopInstall(false);
        return;
    }
    // Stop Install can be pressed while a queued deletion step is still waiting; the run then ends
    // here instead of selecting another language.
    if (!FDownloading) {
        StopInstall(false);
        return;
    }
    if (!FCurrentIsCommonFile) {
        for (int i = 0; i < fraOCRLanguages->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = fraOCRLanguages->topLevelItem(i);
            if (item->data(kColumnName, Qt::UserRole).toInt() == FCurrentLanguageIndex) {
                FLoading = true;
                item->setText(kColumnAction, QString());
                FLoading = false;
                FOCRLanguageInstalled[FCurrentLanguageIndex - 1] = item->checkState(kColumnValue) == Qt::Checked;
            }
        }
    }
    // Evaluated after the finished row's flag has been updated, so removing the last language
    // already counts as none installed.
    const bool anyInstalled
        = std::find(FOCRLanguageInstalled.begin(), FOCRLanguageInstalled.end(), true) != FOCRLanguageInstalled.end();
    if (SelectNextLanguage()) {
        FCurrentIsCommonFile = false;
        ProcessCurrentLanguage();
    } else if (!anyInstalled) {
        // Without any language the common files go as well.
        for (const char *common : {"equ", "osd"})
            QFile::remove(DataFile(QLatin1String(common)));
        StopInstall(false);
        ShowInformationMessage(QStringLiteral("All languages are successfully uninstalled."));
        FIsModified = false;
    } else if (!QFile::exists(DataFile(QStringLiteral("equ")))) {
        // The finished download calls this method again, which then looks for osd. The worker
        // reports success only if the target exists, so the same common file is not requested
        // endlessly.
        FCurrentIsCommonFile = true;
        DownloadFile(QStringLiteral("equ"), QStringLiteral("Common EQU-data file"));
    } else if (!QFile::exists(DataFile(QStringLiteral("osd")))) {
        FCurrentIsCommonFile = true;
        DownloadFile(QStringLiteral("osd"), QStringLiteral("Common OSD-data file"));
    } else {
        StopInstall(false);
        ShowInformationMessage(QStringLiteral("All selected languages are successfully installed."));
        FIsModified = false;
    }
    UpdateInstallButtons();
}

void TFormInstallOCRLanguages::done(int AResult)
{
    // Esc and the title bar button arrive here too, through QDialog::reject. With a worker
    // running, the stop question stands in for the one about unsaved marks, so the user is asked
    // once.
    if (FThreadPool->GetChildThreadCount() > 0) {
        if (!StopInstall(true))
            return;
    } else if (FIsModified
        && AskConfirmation(QStringLiteral("You have made changes to the current list of installed OCR languages. Are "
                                          "you sure to close this wizard?"),
               QStringLiteral("Close this wizard"), QStringLiteral("Do not close"))
            != mrYes) {
        return;
    }
    if (TGuiLayoutManager *layouts = GuiLayoutManager(); layouts && layouts->CanAutoSaveLayout())
        layouts->SaveMenuLayout(*bmBase, QStringLiteral("TFormInstallOCRLanguages.BarManager"));
    QDialog::done(AResult);
}

void ShowInstallOCRLanguages(TSQL_FrameWork &AFrameWork, QWidget *AOwner)
{
    // The form lives on the stack: Execute returns once it is closed, and its destructor then
    // waits for the threads.
    TFormInstallOCRLanguages form(AFrameWork, AOwner);
    form.Execute();
}

} // namespace bcv
