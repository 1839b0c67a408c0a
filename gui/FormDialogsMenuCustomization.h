// The dialog in which users rearrange a window's ribbon and bar buttons: its bars and commands, and
// "Save layout" and "Clear layout", whose work the window whose menus are customised does.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace bcv {

class TBarManager;

/// Main thread; the bar manager is borrowed and must outlive the dialog. Handlers that throw pass to
/// the caller of the button's click.
class TdlgMenuCustomization : public QDialog
{
    Q_OBJECT

public:
    /// A parameterless handler bound to the window whose bar manager opened the dialog.
    using TMenuCustomizationLayoutHandler = std::function<void()>;
    /// Opens a help topic; the help system installs it.
    using THelpHandler = std::function<void(int AHelpContext)>;

    static constexpr int HelpTopic = 903;

    /// The dialog for the bar manager, placed in the bottom-right corner of the work area.
    static TdlgMenuCustomization *CreateEx(TBarManager *ABarManager, QWidget *AParent = nullptr);
    TdlgMenuCustomization(TBarManager *ABarManager, QWidget *AParent = nullptr);

    TMenuCustomizationLayoutHandler OnLayoutSaveEvent;
    TMenuCustomizationLayoutHandler OnLayoutClearEvent;

    /// Left = work-area right − width, top = work-area bottom − height; nothing without a screen.
    void RepositionForm();
    /// Calls OnLayoutSaveEvent; without one shows "Layout save event is not defined.".
    void SaveLayout();
    /// Asks, then resets every bar of the manager to its design and calls OnLayoutClearEvent.
    void ClearLayout();
    void BHelpClick();
    static THelpHandler SetHelpHandler(THelpHandler AHandler);

    TBarManager *BarManager() const { return FBarManager; }
    QPushButton *SaveLayoutButton() const { return btnSaveLayout; }
    QPushButton *ClearLayoutButton() const { return btnClearLayout; }
    QPushButton *HelpButton() const { return btnHelp; }
    QListWidget *BarsList() const { return lbBars; }
    QListWidget *CommandsList() const { return lbCommands; }

private:
    void FillLists();

    TBarManager *FBarManager;
    QLabel *lblDescription;
    QListWidget *lbBars;
    QListWidget *lbCommands;
    QPushButton *btnSaveLayout;
    QPushButton *btnClearLayout;
    QPushButton *btnHelp;
    QPushButton *btnClose;
};

} // namespace bcv
