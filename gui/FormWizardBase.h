// The base window of wizards: hidden pages in a page control, an information panel describing the
// current page, and Prev, Next (OK on the last page), Cancel and Help. Descendants fill pcBase and
// answer the virtual questions, or hand them to a TWizardPageManager.
#pragma once

#include <QDialog>
#include <QSize>
#include <memory>

class QFrame;
class QPushButton;
class QStackedWidget;

namespace bcv {

class TBarMenuFilterManager;
class TInfoPanel;
class TInputControlManager;
class TStdWinSynchronizer;
class TWizardPageManager;

/// What wizards need of the GUI session: whether window layouts are saved automatically on close.
class IWizardGuiSession
{
public:
    virtual ~IWizardGuiSession() = default;
    virtual bool AllowAutoSaveLayout() const = 0;
};

/// Main thread. A wizard is modal and deletes itself when it closes (exec() returns first); the
/// window owns its managers, panel and synchroniser. Descendants build their pages in their
/// constructor and call SetInitialized at its end; nothing is updated before. Exceptions of the
/// virtual questions pass to the caller of the button's click.
class TfrmWizardBase : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmWizardBase(QWidget *AParent = nullptr);
    ~TfrmWizardBase() override;

    /// The session wizards ask before saving layouts; none (the default) saves nothing.
    static void SetGuiSession(std::shared_ptr<IWizardGuiSession> ASession);

    QStackedWidget *PageControl() const { return pcBase; }
    TInputControlManager &InputControlManager() const { return *FInputControlManager; }
    TBarMenuFilterManager &BarFilterManager() const { return *FBarFilterManager; }
    TInfoPanel &InfoPanel() const { return *FInfoPanel; }
    QPushButton *PrevButton() const { return btnBasePrev; }
    QPushButton *NextButton() const { return btnBaseNext; }
    QPushButton *CancelButton() const { return btnBaseCancel; }
    QPushButton *HelpButton() const { return btnBaseHelp; }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int AHelpContext);
    bool IsFormModified() const { return FIsFormModified; }

    // The questions a descendant answers.
    /// 500 × 400 scaled for the DPI.
    virtual QSize GetPageSize();
    /// The current page's description; empty in the base.
    virtual QString GetDescription() { return QString(); }
    virtual int GetPrevPageIndex();
    virtual int GetNextPageIndex();
    virtual bool IsPrevEnabled();
    virtual bool IsNextEnabled();
    virtual bool IsCancelEnabled() { return true; }
    virtual bool IsLastPage();
    /// True when the descendant handles the button itself.
    virtual bool IsManualActionBtnPrev() { return false; }
    virtual bool IsManualActionBtnNext() { return false; }
    virtual void SaveLayout() { }
    /// Description, button states and the Next caption; only once initialised.
    virtual void UpdateWizardControls();
    /// Resizes the buttons when the program scales itself (ADpi 0, factor not 0).
    virtual void OnDpiChangeEventHandler(int ADpi, double AFactor);

    void btnBasePrevClick();
    void btnBaseNextClick();
    void btnBaseCancelClick();
    void btnBaseHelpClick();
    /// UpdateWizardControls unless it is running already.
    void FireUpdateWizardControls();
    /// Stores a changed state and updates the controls: true; false when the state was already set.
    bool SetWizardModified(bool AValue);
    bool IsInitialized() { return FInitialized; }

    void done(int AResult) override;
    /// Polishes before showing, so that the size the window behaviours give is kept.
    void setVisible(bool AVisible) override;

signals:
    /// Help was asked for the topic (never 0).
    void HelpRequested(int AHelpContext);

protected:
    /// Ends the descendant's creation: from now on the controls are updated.
    void SetInitialized();
    void showEvent(QShowEvent *AEvent) override;
    int ActivePageIndex() const;
    int PageCount() const;
    void SetActivePageIndex(int AIndex);

    bool FInitialized = false;
    bool FIsUpdatingAllControls = false;
    bool FIsFormModified = false;
    int FHelpContext = 0;

private:
    QFrame *lgBaseDescription;
    QStackedWidget *pcBase;
    QFrame *bvlBase;
    QPushButton *btnBasePrev;
    QPushButton *btnBaseNext;
    QPushButton *btnBaseCancel;
    QPushButton *btnBaseHelp;
    std::unique_ptr<TStdWinSynchronizer> FSynchronizer;
    std::unique_ptr<TInputControlManager> FInputControlManager;
    std::unique_ptr<TBarMenuFilterManager> FBarFilterManager;
    std::unique_ptr<TInfoPanel> FInfoPanel;
};

/// A wizard whose questions its page manager answers. Going back runs no page action; Next runs the
/// after-action of the page left, then moves (so that the action may switch later pages on or
/// off), then the before-action of the page entered. Descendants add their pages and call
/// StartPages at the end of their constructor.
class TfrmWizardPageManagerBase : public TfrmWizardBase
{
    Q_OBJECT

public:
    explicit TfrmWizardPageManagerBase(QWidget *AParent = nullptr);
    ~TfrmWizardPageManagerBase() override;

    TWizardPageManager &PageManager() const { return *FPageManager; }
    QString GetDescription() override;
    int GetPrevPageIndex() override;
    int GetNextPageIndex() override;
    bool IsNextEnabled() override;

protected:
    /// Makes the first page current, initialises the wizard and updates its controls.
    void StartPages(int AFirstPageIndex = 0);

private:
    std::unique_ptr<TWizardPageManager> FPageManager;
};

/// Registers the wizards' standard behaviour (800 × 600, standard window behaviour); part of the
/// GUI's start-up registrations.
void RegisterWizardBaseBehavior();

} // namespace bcv
