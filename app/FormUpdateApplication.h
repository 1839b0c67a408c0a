// The update window: fetches the release information of the connection's update server, says whether a
// newer build exists, shows its release notes and, on "Start Update", downloads the setup package,
// checks it against the SHA-256 published beside it and shows where it was saved. Nothing downloaded is
// ever run: the user installs the package.
#pragma once

#include "app/ShellDialogCommands.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/ModalResult.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QTextBrowser;

namespace bcv {

class TAction;
class TBarManager;
class TSQL_FrameWork;
class TStdThreadPool;

enum TUpdateApplicationLogMessageType { lmStatus, lmError, lmSuccess };

/// What the release information says against the running program. Pure.
struct TReleaseInfoCheck {
    bool UpToDate = false;
    QStringList Lines; ///< the status lines to show when not up to date, the closing advice last
};
/// The release information file's three lines against the program's version, schema version and build
/// date, and the connected database's schema version.
TReleaseInfoCheck CheckReleaseInfo(const QString &AReleaseInfo, const QString &ACurrentBuild, int ACurrentSchema,
    const QDate &ACurrentDate, int ADatabaseSchema);

/// Modal; main thread. The framework object is borrowed (its connection's update server is used).
class TFormUpdateApp : public QDialog
{
    Q_OBJECT

public:
    explicit TFormUpdateApp(TSQL_FrameWork &AFrameWork, QWidget *AOwner = nullptr);
    ~TFormUpdateApp() override;

    /// The folder the setup package is saved into (the user's download folder by default).
    void SetDownloadFolder(const QString &AFolder) { FDownloadFolder = AFolder; }
    /// Starts the update check (the window does so when shown through ShowUpdateApplication).
    void StartCheck();
    /// "Start Update".
    void StartUpdate();
    /// Waits (serving the main thread) until no check or download runs.
    void WaitForThreads();

    /// The log as plain text, one line per entry.
    QString LogText() const;
    /// The saved setup package after a successful download, else empty.
    const QString &SetupFileName() const { return FSetupFileName; }
    TAction *Action(const QString &AName) const;

    /// Runs the window: through the test hook when one is set, else modally.
    TModalResult Execute() { return TDialogHook<TFormUpdateApp>::Run(*this); }
    using THook = TDialogHook<TFormUpdateApp>::THook;
    static THook SetHook(THook AHook) { return TDialogHook<TFormUpdateApp>::Set(std::move(AHook)); }

    static constexpr int kHelpContext = 210;

signals:
    void HelpRequested(int AHelpContext);

public slots:
    void done(int AResult) override;

private:
    void AddLogLine(const QString &AText, TUpdateApplicationLogMessageType AType);
    void UpdateStartButton();

    TSQL_FrameWork &FFrameWork;
    QString FUpdateServer;
    QString FDownloadFolder;
    QString FSetupFileName;
    bool FDownloadFailed = true;
    std::unique_ptr<TStdThreadPool> FThreadPool;
    TImageList FImages {32, 32};
    TBarManager *bmBase = nullptr;
    QTextBrowser *rvLogs = nullptr;
    QLabel *lblProgressBytes = nullptr;
    QProgressBar *cxProgressBar = nullptr;
};

/// Shows the update window over the main window.
void ShowUpdateApplication(TSQL_FrameWork &AFrameWork, QWidget *AOwner);

} // namespace bcv
