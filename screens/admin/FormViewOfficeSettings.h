// The office settings window: one page per office-wide setting or reference list, a page tree, one
// shared Save and the unsaved-changes question. Pages whose frames other windows build come from one
// page table that those windows fill; a page without its frame stays hidden.
#pragma once

#include "gui/frmBarManagerBase.h"

#include <QHash>
#include <functional>
#include <memory>

class QFrame;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace bcv {

class TInfoPanel;
class TfraEditClientPortal;
class TfraEditOfficePolicies;
class TfraOffices;
class TfraReturnTypes;
class TfraServicesProvided;

/// A page other windows provide: the frame made for the window, and its save (none: nothing to save).
struct TOfficeSettingsPageFactory {
    std::function<QWidget *(QWidget *AParent)> Create;
    std::function<bool(QWidget *AFrame)> Save;
};
/// The pages filled by other windows, by page name: "tsEmailTemplates", "tsInvoiceTemplates",
/// "tsSendEmailAccounts", "tsSyncedEmailAccounts", "tsCalendarAccounts". Main thread, at start-up.
QHash<QString, TOfficeSettingsPageFactory> &OfficeSettingsPageFactories();

/// Main thread. A non-modal child window of the main window, freed when closed. Saves the active page
/// only; asks before a page change, a close or a reload loses changes.
class TfrmViewOfficeSettings : public TfrmBarManagerBase
{
    Q_OBJECT

public:
    explicit TfrmViewOfficeSettings(QWidget *AParent = nullptr);
    ~TfrmViewOfficeSettings() override;

    /// The names of the shown pages in order ("tsPolicies", "tsOffices", …) and the active one.
    QStringList PageNames() const;
    QString ActivePage() const;
    /// The captions of the page tree, with the row counts of the grid pages.
    QStringList PageCaptions() const;
    /// Switches pages as a click in the tree does (with the question); false when it stayed.
    bool GoToPage(const QString &AName);
    /// Saves the active page; true when saved (or nothing to save).
    bool SaveActivePage();
    QString Description() const;

    void LoadInternal() override;
    bool UpdateAllControls() override;
    void SaveLayout() override;

    TfraEditOfficePolicies *fraEditOfficePolicies = nullptr;
    TfraOffices *fraOffices = nullptr;
    TfraReturnTypes *fraReturnTypes = nullptr;
    TfraServicesProvided *fraServicesProvided = nullptr;
    TfraEditClientPortal *fraEditClientPortal = nullptr;
    TAction *a_Save = nullptr;
    TAction *a_SaveAndClose = nullptr;

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    struct TPage {
        QString Name;
        QString Caption;
        QWidget *Frame = nullptr;
        std::function<bool()> Save;
        std::function<void()> Load;
        QString Description;
        bool Loaded = false;
    };

    void AddPage(const QString &AName, const QString &ACaption, QWidget *AFrame, std::function<bool()> ASave,
        std::function<void()> ALoad, const QString &ADescription);
    /// The question before ADoing ("go to the next tab", "close this window", …); true to go on.
    bool AskUnsavedChanges(const QString &ADoing);
    void ShowPage(int AIndex);
    void UpdateDescription();
    void MarkModified();

    QList<TPage> FPages;
    int FActive = -1;
    QTreeWidget *tvTabs = nullptr;
    QStackedWidget *pcMain = nullptr;
    QFrame *lgDescription = nullptr;
    std::unique_ptr<TInfoPanel> FInfoPanel;
    bool FSwitching = false;
};

/// Opens the window as a child of the main window.
TfrmViewOfficeSettings *ShowFormViewOfficeSettings();

} // namespace bcv
