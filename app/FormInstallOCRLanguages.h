// The wizard that installs and removes OCR language data files: each language switched on is downloaded
// from the connection's update server (checked against its published SHA-256, unpacked with its stated
// size, written through a temporary file), each switched off is deleted, and the two common data files
// follow the languages.
#pragma once

#include "app/ShellDialogCommands.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/ModalResult.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace bcv {

class TAction;
class TBarManager;
class TSQL_FrameWork;
class TStdThreadPool;

/// Modal; main thread. The framework object is borrowed (its connection's update server is used).
class TFormInstallOCRLanguages : public QDialog
{
    Q_OBJECT

public:
    enum TLanguageAction { laNoAction, laInstall, laDelete };

    explicit TFormInstallOCRLanguages(TSQL_FrameWork &AFrameWork, QWidget *AOwner = nullptr);
    ~TFormInstallOCRLanguages() override;

    /// The folder of the data files (the OCR library's data folder by default); reloads the list.
    void SetDataFolder(const QString &AFolder);
    /// One row per language with whether its file is present; no action pending.
    void Reload();
    /// Switches a language (by code) on or off as the user would in the grid.
    void SetLanguageValue(const QString &ACode, bool AOn);
    QString LanguageAction(const QString &ACode) const;
    bool IsDownloading() const { return FDownloading; }
    bool IsModified() const { return FIsModified; }
    QString StatusText() const;
    /// "N languages selected".
    QString SelectedCountText() const;
    TAction *Action(const QString &AName) const;

    /// Runs the window: through the test hook when one is set, else modally.
    TModalResult Execute() { return TDialogHook<TFormInstallOCRLanguages>::Run(*this); }
    using THook = TDialogHook<TFormInstallOCRLanguages>::THook;
    static THook SetHook(THook AHook) { return TDialogHook<TFormInstallOCRLanguages>::Set(std::move(AHook)); }

    static constexpr int kHelpContext = 408;

signals:
    void HelpRequested(int AHelpContext);

public slots:
    void done(int AResult) override;

private:
    QTreeWidgetItem *Row(const QString &ACode) const;
    void LanguageValueChanged(QTreeWidgetItem *AItem);
    void UpdateInstallButtons();
    void UpdateSelectedCount();
    void StartInstall();
    /// False when the user chose to let a running download go on.
    bool StopInstall(bool AAsk);
    bool SelectNextLanguage();
    void ProcessCurrentLanguage();
    void DownloadFile(const QString &ACode, const QString &AName);
    void DeleteCurrentLanguage();
    void LanguageStepDone();
    void ShowStatusText(const QString &AText);
    QString DataFile(const QString &ACode) const;

    TSQL_FrameWork &FFrameWork;
    QString FUpdateServer;
    QString FDataFolder;
    std::unique_ptr<TStdThreadPool> FThreadPool;
    bool FDownloadFailed = false;
    bool FDeleteFailed = false;
    bool FDownloading = false;
    bool FIsModified = false;
    bool FLoading = false;
    std::vector<bool> FOCRLanguageInstalled;
    int FCurrentLanguageIndex = 0;
    bool FCurrentIsCommonFile = false;
    QString FCurrentLanguageShortName;
    QString FCurrentLanguageLongName;
    TLanguageAction FCurrentLanguageAction = laNoAction;
    TImageList FImages {32, 32};
    TBarManager *bmBase = nullptr;
    QTreeWidget *fraOCRLanguages = nullptr;
    QLabel *lblSelected = nullptr;
    QLabel *lblProgressBytes = nullptr;
    QProgressBar *cxProgressBar = nullptr;
};

/// Shows the wizard over the main window.
void ShowInstallOCRLanguages(TSQL_FrameWork &AFrameWork, QWidget *AOwner);

} // namespace bcv
