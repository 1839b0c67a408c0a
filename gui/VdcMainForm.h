// Process-wide window services shared by every window: the main window and its children, skins,
// fonts for the chosen DPI, standard behaviours per window class applied before a window is first
// shown, and small services (sizes, captions, focus, hourglass, reloads, program-wide events).
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QDateEdit;
class QDoubleSpinBox;
class QFont;
class QLabel;
class QLayout;
class QMetaObject;

namespace bcv {

class TSkinChooser;
class TSkinController;
class TStdWinSynchronizer;

/// A window that can reload its data; `TVdcMainForm::Reload` calls it on visible child windows.
class IReloadable
{
public:
    virtual ~IReloadable() = default;
    virtual void Reload() = 0;
};

/// A window that frames tell when they start and finish loading.
class IBeginEndLoadingForm
{
public:
    virtual ~IBeginEndLoadingForm() = default;
    virtual void BeginLoadingForm() = 0;
    virtual void EndLoadingForm() = 0;
};

/// A window that follows skin changes of the whole program.
class IGlobalSkinChangeEvent
{
public:
    virtual ~IGlobalSkinChangeEvent() = default;
    virtual void OnGlobalChangeSkinEvent() = 0;
};

/// A window that follows the main window's "Maximize windows" button.
class IGlobalMaximizeWindowsEvent
{
public:
    virtual ~IGlobalMaximizeWindowsEvent() = default;
    virtual void OnGlobalMaximizeWindowsEvent() = 0;
};

/// Holding one keeps the hourglass cursor shown.
class IAutoHourglass
{
public:
    virtual ~IAutoHourglass() = default;
};

/// Shows the hourglass while it lives (the counted cursor of platform/widgets/Hourglass.h).
class TAutoHourglass : public IAutoHourglass
{
public:
    TAutoHourglass();
    ~TAutoHourglass() override;
    TAutoHourglass(const TAutoHourglass &) = delete;
    TAutoHourglass &operator=(const TAutoHourglass &) = delete;
};

/// A behaviour applied to every window of a class and its descendants before their first show.
using TStandardFormBehavior = std::function<void(QWidget *AForm)>;

/// Class-level window services; never instantiated. Main thread only. Operations that need the main
/// window do nothing while none is set. Windows are found by their interfaces through dynamic_cast.
class TVdcMainForm
{
public:
    TVdcMainForm() = delete;

    /// Answers whether child windows open maximised.
    using TCanChildWindowMaximizeHandler = std::function<bool()>;

    // ---- Start-up -------------------------------------------------------------------------------

    /// The start-up of the services: finds the skins file, creates the behaviour registry and
    /// installs the hook that applies behaviours at polish time; also installs the icon theme and
    /// the pinned font faces. Call once after the QApplication exists; later calls do nothing.
    static void RegisterMainFormServices();
    /// Removes the hook and empties the registry and the skins path (program end).
    static void UnregisterMainFormServices();

    // ---- Set-up and skins -----------------------------------------------------------------------

    static void Init(QWidget *AMainForm, TStdWinSynchronizer *ASynchronizer);
    static void Done(QWidget *AMainForm);
    static QWidget *MainForm();
    static void SetCanChildWindowMaximizeHandler(TCanChildWindowMaximizeHandler AHandler);
    /// Stores the controller and chooser; with a chooser and ADynamicSkins the chooser lists the
    /// skins of the skins file. The chooser's changes apply the chosen skin.
    static void SetSkinController(TSkinController *ASkinController, TSkinChooser *ASkinChooser, bool ADynamicSkins);
    static bool CheckIfSkinFileExists();
    static QString GetSkinFilePath();
    /// Applies a skin by name: "Native", a built-in look ("Flat", "Standard", "UltraFlat",
    /// "Office11") or a skin of the skins file. Needs the main window and the controller.
    static void ApplySkin(const QString &ASkinName, bool ADisableSkinEvents);
    static bool IsSkinApplied();
    static QString CurrentSkinName();
    /// Calls the interface on the main window, then on each child window in creation order.
    static void SendGlobalSkinChangeEvent();
    static void SendGlobalMaximizeWindowsEvent();
    /// Maximised when the can-maximise handler says so, else normal; assigned only when it differs.
    static void ChangeWindowState(QWidget *AForm);

    // ---- Fonts ----------------------------------------------------------------------------------

    /// Gives a window and its controls the program face at the current font size (see the .cpp
    /// for which controls); pauses drawing of a visible window meanwhile. Shows the hourglass.
    static void AdjustFontSize(QWidget *AForm);
    /// The same for a frame inside a window, without pausing the drawing.
    static void AdjustFrameFontSize(QWidget *AFrame);
    /// A font's size and face, each set only when it differs.
    static void AdjustFontSize(QFont &AFont);
    /// AdjustFontSize on every child window in creation order, then on the main window.
    static void ReadjustAllFonts();

    // ---- Behaviours -----------------------------------------------------------------------------

    /// Registers the behaviour of a window class (a QObject class with Q_OBJECT). A class registered
    /// twice raises the registry's "Key already exists" error.
    template<typename TForm> static void RegisterStandardFormBehavior(TStandardFormBehavior ABehaviorMethod)
    {
        static_assert(QtPrivate::HasQ_OBJECT_Macro<TForm>::Value, "a window class needs Q_OBJECT");
        RegisterStandardFormBehavior(&TForm::staticMetaObject, std::move(ABehaviorMethod));
    }
    static void RegisterStandardFormBehavior(const QMetaObject *AFormClass, TStandardFormBehavior ABehaviorMethod);
    /// Runs the behaviours registered for the window's class and its ancestors, most-derived first,
    /// then adjusts the fonts when any ran. The polish hook calls it once per window; a window that
    /// must override the results in its constructor calls ensurePolished() first. Returns whether
    /// any behaviour ran.
    static bool ApplyStandardBehaviors(QWidget *AForm);

    /// Hidden, normal window state, centred on its owner window or else on the screen at first show.
    static void SetStandardFormBehavior(QWidget *AForm);
    /// A layout container: paints its own background; tab order follows the layout.
    static void SetStandardLayoutControlBehavior(QWidget *ALayoutControl);
    /// No accelerator character, word wrap on.
    static void SetStandardLabelDescriptionBehavior(QLabel *ALabel);
    /// Right-aligned, two decimals, plain digits with a minus sign ("0.00;-0.00").
    static void SetStandardCurrencyEditBehavior(QDoubleSpinBox *AEdit);
    /// The display format of currency edits: "%0:s;-%0:s" filled with the text of zero, two decimals.
    static QString StandardCurrencyDisplayFormat();
    /// Display and edit format "YYYY-MM-DD".
    static void SetStandardDateEditDisplayFormat(QDateEdit *AEdit);

    // ---- Reloading ------------------------------------------------------------------------------

    static void EnableIdleReload(bool AEnable);
    /// Queues `Reload` of all windows for the next idle moment of the synchroniser.
    static void IdleReload();
    /// Reloads every visible child window that implements IReloadable, except the caller.
    static void Reload(QWidget *ACaller = nullptr);

    // ---- Window services ------------------------------------------------------------------------

    /// Width and height for 96 DPI, scaled, and bounded by the main window's client area.
    static void SetFormSize(QWidget *AForm, int AWidth, int AHeight);
    static void SetStandardFormSize(QWidget *AForm);
    /// A layout's minimum control height and width.
    static void SetLayoutConstraints(QWidget *AItem, int AMinHeight, int AMinWidth);
    /// "Clients (2 clients are displayed)"; "is" and the singular for exactly 1.
    static QString BuildFormCaption(const QString &AFormCaption, int ARecordCount, const QString &ARecordNameSingle,
        const QString &ARecordNamePlural);
    /// The same with the plural made by appending "s".
    static QString BuildFormCaption(const QString &AFormCaption, int ARecordCount, const QString &ARecordName);
    /// Focuses the control of an active, visible window; false, without trying, otherwise.
    static bool SetActiveControl(QWidget *AForm, QWidget *AControl);
    /// The frame variant: the frame must be visible, and its window active when it sits directly on it.
    static bool SetFrameActiveControl(QWidget *AFrame, QWidget *AControl);
    /// Raises and activates a window.
    static void BringWindowToForeground(QWidget *AWindow);
    /// The owner of dialogs made outside any window: the main window, or none.
    static QWidget *GetDialogOwner();
    /// A counted hourglass: shown until the last copy is released.
    static std::shared_ptr<IAutoHourglass> AutoHourglass();
    /// The child windows of the main window in creation order (the forms inside MDI sub-windows).
    static QList<QWidget *> ChildWindows();
};

} // namespace bcv
