/*
 * Keeps the state of the main window for the whole process and drives skins, fonts, reloads and
 * window sizes for it and its MDI children. RegisterMainFormServices installs an application-wide
 * event filter that runs registered behaviours when a widget is polished and centres marked
 * windows when they are shown. Init binds the main window and clears the skin objects, so
 * SetSkinController has to follow it, and ApplySkin does nothing before both; Done releases them.
 * Broadcasts go through ChildWindows and reach only forms that implement the matching interface.
 */
#include "gui/VdcMainForm.h"

#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/text/Format.h"
#include "foundation/threads/CurrencyRoutines.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/VdcDpiManager.h"
#include "platform/widgets/FontFaces.h"
#include "platform/widgets/Hourglass.h"
#include "platform/widgets/Skins.h"
#include "platform/widgets/ThemeIcons.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTextEdit>
#include <QVector>

namespace bcv {

namespace {

// Marks a window to be centred at its first show: on its owner window, or on the screen.
const char *const CentreOnShowProperty = "bcvCentreOnShow";

class TFormLoadingHook : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;
};

// The window and the skin objects are guarded pointers and read as null once deleted. Synchronizer
// is a plain pointer that IdleReload dereferences, so it must stay alive until Done.
struct TMainFormState {
    QPointer<QWidget> MainForm;
    TStdWinSynchronizer *Synchronizer = nullptr;
    TVdcMainForm::TCanChildWindowMaximizeHandler CanMaximize;
    bool IdleReloadEnabled = false;
    QPointer<TSkinController> SkinController;
    QPointer<TSkinChooser> SkinChooser;
    QMetaObject::Connection ChooserConnection;
    bool SkinEventsDisabled = false;
    // Set by ApplySkinName and cleared by ApplySkin, which uses it to tell whether the chooser's
    // signal has already done the work.
    bool SkinApplied = false;
    QString CurrentSkinName;
    QString SkinFilePath;
    bool Registered = false;
    TStdUniquePointerKeyValDictionary<TStandardFormBehavior> Behaviors {25, true};
    TFormLoadingHook *Hook = nullptr;
};

TMainFormState &State()
{
    static TMainFormState state;
    return state;
}

// Looks for a file named after the program, then the common name beside it, then the common name
// one folder up. For /opt/app/bin/tool these are /opt/app/bin/tool.skins,
// /opt/app/bin/Brindlecove.skins and /opt/app/Brindlecove.skins. When none exists the first path
// is returned anyway, so callers must test for the file themselves.
QString FindSkinFilePath()
{
    const QString program = QCoreApplication::applicationFilePath();
    const QFileInfo info(program);
    const QString fileName = QStringLiteral("Brindlecove.skins");
    QString own = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".skins");
    const QString candidates[] = {
        own,
        QDir(info.path()).filePath(fileName),
        QDir(QDir(info.path()).absoluteFilePath(QStringLiteral(".."))).filePath(fileName),
    };
    for (const QString &candidate : candidates)
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    return QDir::cleanPath(candidates[0]);
}

// Prefers the central widget of a QMainWindow, otherwise takes an area found at any depth below
// the form. Null means that the program has no MDI children.
QMdiArea *MdiAreaOf(QWidget *AMainForm)
{
    if (!AMainForm)
        return nullptr;
    if (auto *window = qobject_cast<QMainWindow *>(AMainForm))
        if (auto *area = qobject_cast<QMdiArea *>(window->centralWidget()))
            return area;
    return AMainForm->findChild<QMdiArea *>();
}

// The widget whose window state and visibility stand for a form: its MDI sub-window when it has one.
QWidget *FrameWindowOf(QWidget *AForm)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(AForm->parentWidget()))
        return sub;
    return AForm->window();
}

// Callers must have checked that the controller exists. "Native" switches the native style on and
// skips the rest; another name is tried as a built-in kind and then as a skin in the file.
void ApplySkinName(const QString &AName)
{
    TMainFormState &s = State();
    TSkinController *controller = s.SkinController;
    controller->SetNativeStyle(AName == QLatin1String("Native"));
    if (!controller->NativeStyle()) {
        // The old skin is switched off before the new one is looked up, so a name that is neither
        // built in nor loadable leaves no skin in use. The name is still recorded as current.
        controller->SetUseSkins(false);
        controller->SetSkinName(QString());
        static const struct {
            const char *Name;
            TLookAndFeelKind Kind;
        } kinds[] = {{"Flat", TLookAndFeelKind::Flat}, {"Standard", TLookAndFeelKind::Standard},
            {"UltraFlat", TLookAndFeelKind::UltraFlat}, {"Office11", TLookAndFeelKind::Office11}};
        bool builtIn = false;
        for (const auto &kind : kinds)
            if (AName == QLatin1String(kind.Name)) {
                controller->SetKind(kind.Kind);
                builtIn = true;
            }
        if (!builtIn && controller->LoadUserSkin(s.SkinFilePath, AName)) {
            controller->SetUseSkins(true);
            controller->SetSkinName(QStringLiteral("UserSkin"));
        }
    }
    controller->Refresh();
    s.SkinApplied = true;
    s.CurrentSkinName = AName;
}

// Runs for a user's choice and also when ApplySkin selects a name in the chooser, which is why the
// broadcast can be suppressed here.
void SkinChosen(const QString &AName)
{
    TMainFormState &s = State();
    if (!s.MainForm || !s.SkinController)
        return;
    ApplySkinName(AName);
    if (!s.SkinEventsDisabled)
        TVdcMainForm::SendGlobalSkinChangeEvent();
}

void CentreWindow(QWidget *AWindow)
{
    QWidget *owner = AWindow->parentWidget() ? AWindow->parentWidget()->window() : nullptr;
    QRect area;
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (QScreen *screen = AWindow->screen())
        area = screen->availableGeometry();
    // On a free area of 1920 × 1040 at the origin the centre is (959, 519), so a window of 800 ×
    // 600 moves to (559, 219). An invalid area, with neither a visible owner nor a screen, leaves
    // the window where it is.
    if (area.isValid())
        AWindow->move(area.center() - QPoint(AWindow->width() / 2, AWindow->height() / 2));
}

// The face and size of a font, each changed only when it differs.
void AdjustFont(QFont &AFont, int ASize)
{
    // A font set in pixels reports a point size of -1, so it differs from the wanted size and is
    // changed to points.
    const QString face = ResolveFontFace(QString::fromLatin1(ProgramFontFace));
    if (AFont.pointSize() != ASize)
        AFont.setPointSize(ASize);
    if (AFont.family() != face)
        AFont.setFamily(face);
}

// Children inherit the window's font; only controls that carry a font of their own are changed,
// and rich-text editors keep size 8 whatever the DPI.
void AdjustChildFonts(QWidget *ARoot, int ASize)
{
    for (QWidget *child : ARoot->findChildren<QWidget *>()) {
        const auto *rich = qobject_cast<QTextEdit *>(child);
        const bool richText = rich && rich->acceptRichText();
        if (!richText && !child->testAttribute(Qt::WA_SetFont))
            continue;
        QFont font = child->font();
        AdjustFont(font, richText ? 8 : ASize);
        // Setting a font sends change events and may lay the control out again, so an equal font
        // is not set.
        if (font != child->font())
            child->setFont(font);
    }
}

void AdjustWidgetFonts(QWidget *AWidget)
{
    const int size = GetCurrentFontSize();
    if (size == 0 || !AWidget)
        return;
    QFont font = AWidget->font();
    AdjustFont(font, size);
    // A widget without a font of its own is given one even when the values already match.
    if (font != AWidget->font() || !AWidget->testAttribute(Qt::WA_SetFont))
        AWidget->setFont(font);
    AdjustChildFonts(AWidget, size);
}

} // namespace

bool TFormLoadingHook::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // Polish comes before the first Show, so a behaviour that calls SetStandardFormBehavior here
    // can leave the mark that the Show branch then uses. Child widgets pass through as well; a
    // class with no registered behaviour in its ancestry is left unchanged.
    if (AEvent->type() == QEvent::Polish && AObject->isWidgetType()) {
        TVdcMainForm::ApplyStandardBehaviors(static_cast<QWidget *>(AObject));
    } else if (AEvent->type() == QEvent::Show && AObject->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(AObject);
        if (widget->isWindow() && widget->property(CentreOnShowProperty).toBool()) {
            // Cleared before the move, so that later shows keep the place where the user put the
            // window.
            widget->setProperty(CentreOnShowProperty, QVariant());
            CentreWindow(widget);
        }
    }
    // The filter only observes; returning true would keep the event from the widget.
    return false;
}

// Ties the cursor to the object's lifetime, so that early returns and exceptions also hide it.
TAutoHourglass::TAutoHourglass()
{
    ShowHourglassCursor();
}

TAutoHourglass::~TAutoHourglass()
{
    HideHourglassCursor();
}

void TVdcMainForm::RegisterMainFormServices()
{
    // Needs an existing QApplication, for the program's path and as the parent of the hook. A
    // second call does nothing until the services are unregistered.
    TMainFormState &s = State();
    if (s.Registered)
        return;
    s.Registered = true;
    s.SkinFilePath = FindSkinFilePath();
    InstallIconTheme();
    InstallFontFaces();
    s.Hook = new TFormLoadingHook(qApp);
    qApp->installEventFilter(s.Hook);
}

void TVdcMainForm::UnregisterMainFormServices()
{
    TMainFormState &s = State();
    // Deleting the hook also takes it out of the application's filter list. This has to happen
    // while qApp still exists, because qApp owns the hook and would delete it as a child. The
    // behaviours are dropped too and must be registered again after a new start.
    delete s.Hook;
    s.Hook = nullptr;
    s.Behaviors.Clear();
    s.SkinFilePath.clear();
    s.Registered = false;
}

void TVdcMainForm::Init(QWidget *AMainForm, TStdWinSynchronizer *ASynchronizer)
{
    TMainFormState &s = State();
    s.MainForm = AMainForm;
    s.Synchronizer = ASynchronizer;
    s.CanMaximize = nullptr;
    s.SkinController = nullptr;
    s.SkinChooser = nullptr;
    s.CurrentSkinName.clear();
    s.IdleReloadEnabled = true;
}

void TVdcMainForm::Done(QWidget *AMainForm)
{
    TMainFormState &s = State();
    s.MainForm = nullptr;
    s.Synchronizer = nullptr;
    s.SkinController = nullptr;
    QObject::disconnect(s.ChooserConnection);
    s.SkinChooser = nullptr;
    s.SkinEventsDisabled = false;
    s.SkinApplied = false;
    s.CurrentSkinName.clear();
    s.IdleReloadEnabled = true;
}

QWidget *TVdcMainForm::MainForm()
{
    return State().MainForm;
}

void TVdcMainForm::SetCanChildWindowMaximizeHandler(TCanChildWindowMaximizeHandler AHandler)
{
    State().CanMaximize = std::move(AHandler);
}

void TVdcMainForm::SetSkinController(TSkinController *ASkinController, TSkinChooser *ASkinChooser, bool ADynamicSkins)
{
    TMainFormState &s = State();
    // The old connection goes first, so that calling this twice with the same chooser does not
    // apply each chosen skin twice. A null chooser leaves only the controller, and ApplySkin then
    // works directly.
    QObject::disconnect(s.ChooserConnection);
    s.SkinController = ASkinController;
    s.SkinChooser = ASkinChooser;
    if (!ASkinChooser)
        return;
    if (ADynamicSkins)
        ASkinChooser->SetSkinNames(TSkinsFile::SkinNames(s.SkinFilePath));
    // The chooser is also the context object, so the connection ends when it is deleted.
    s.ChooserConnection = QObject::connect(ASkinChooser, &TSkinChooser::SkinChanged, ASkinChooser, &SkinChosen);
}

bool TVdcMainForm::CheckIfSkinFileExists()
{
    return QFileInfo(State().SkinFilePath).isFile();
}

QString TVdcMainForm::GetSkinFilePath()
{
    return State().SkinFilePath;
}

void TVdcMainForm::ApplySkin(const QString &ASkinName, bool ADisableSkinEvents)
{
    TMainFormState &s = State();
    if (!s.MainForm || !s.SkinController)
        return;
    // Selecting a name makes the chooser signal a change, which runs SkinChosen and sets
    // SkinApplied again. If the flag is still false afterwards, the skin is applied directly and
    // without a broadcast.
    s.SkinApplied = false;
    s.CurrentSkinName.clear();
    if (s.SkinChooser) {
        // The earlier value is put back rather than false, so that a call made while events are
        // already disabled does not enable them.
        const bool saved = s.SkinEventsDisabled;
        if (ADisableSkinEvents)
            s.SkinEventsDisabled = true;
        s.SkinChooser->SelectSkinName(ASkinName);
        s.SkinEventsDisabled = saved;
    }
    // A chooser that already showed the name raises no event.
    if (!s.SkinApplied)
        ApplySkinName(ASkinName);
}

bool TVdcMainForm::IsSkinApplied()
{
    return State().SkinApplied;
}

QString TVdcMainForm::CurrentSkinName()
{
    return State().CurrentSkinName;
}

QList<QWidget *> TVdcMainForm::ChildWindows()
{
    // Holds the forms inside the MDI frames in creation order; a frame without content stands for
    // itself. The list is empty without a main form or an MDI area.
    QList<QWidget *> result;
    if (QMdiArea *area = MdiAreaOf(State().MainForm))
        for (QMdiSubWindow *sub : area->subWindowList(QMdiArea::CreationOrder))
            result.append(sub->widget() ? sub->widget() : sub);
    return result;
}

void TVdcMainForm::SendGlobalSkinChangeEvent()
{
    QWidget *main = State().MainForm;
    if (!main)
        return;
    // The main form is told before its children. A form takes part simply by implementing the
    // interface.
    if (auto *target = dynamic_cast<IGlobalSkinChangeEvent *>(main))
        target->OnGlobalChangeSkinEvent();
    for (QWidget *child : ChildWindows())
        if (auto *target = dynamic_cast<IGlobalSkinChangeEvent *>(child))
            target->OnGlobalChangeSkinEvent();
}

void TVdcMainForm::SendGlobalMaximizeWindowsEvent()
{
    QWidget *main = State().MainForm;
    if (!main)
        return;
    if (auto *target = dynamic_cast<IGlobalMaximizeWindowsEvent *>(main))
        target->OnGlobalMaximizeWindowsEvent();
    for (QWidget *child : ChildWindows())
        if (auto *target = dynamic_cast<IGlobalMaximizeWindowsEvent *>(child))
            target->OnGlobalMaximizeWindowsEvent();
}

void TVdcMainForm::ChangeWindowState(QWidget *AForm)
{
    if (!AForm)
        return;
    const TCanChildWindowMaximizeHandler &handler = State().CanMaximize;
    // Without a handler the answer is false and the window goes to its normal state.
    const bool maximise = handler && handler();
    QWidget *window = FrameWindowOf(AForm);
    const Qt::WindowStates wanted = maximise ? Qt::WindowMaximized : Qt::WindowNoState;
    // Only the maximised and minimised bits are compared and replaced, so others such as full
    // screen survive. A minimised window with a handler that answers true becomes maximised, while
    // one that is already right is not touched.
    const Qt::WindowStates current = window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized);
    if (current != wanted)
        window->setWindowState((window->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized)) | wanted);
}

void TVdcMainForm::AdjustFontSize(QWidget *AForm)
{
    if (!AForm || GetCurrentFontSize() == 0)
        return;
    TAutoHourglass hourglass;
    // Painting is held back to avoid a repaint for each control. A form whose updates the caller
    // has already disabled is left that way, not enabled behind the caller's back.
    const bool pause = AForm->isVisible() && AForm->updatesEnabled();
    if (pause)
        AForm->setUpdatesEnabled(false);
    AdjustWidgetFonts(AForm);
    if (pause) {
        AForm->setUpdatesEnabled(true);
        AForm->update();
    }
}

void TVdcMainForm::AdjustFrameFontSize(QWidget *AFrame)
{
    if (!AFrame || GetCurrentFontSize() == 0)
        return;
    TAutoHourglass hourglass;
    AdjustWidgetFonts(AFrame);
}

void TVdcMainForm::AdjustFontSize(QFont &AFont)
{
    const int size = GetCurrentFontSize();
    if (size == 0)
        return;
    TAutoHourglass hourglass;
    AdjustFont(AFont, size);
}

void TVdcMainForm::ReadjustAllFonts()
{
    for (QWidget *child : ChildWindows())
        AdjustFontSize(child);
    if (QWidget *main = State().MainForm)
        AdjustFontSize(main);
}

void TVdcMainForm::RegisterStandardFormBehavior(const QMetaObject *AFormClass, TStandardFormBehavior ABehaviorMethod)
{
    // The class description serves only as a key; the cast fits the dictionary's non-const pointer
    // type.
    State().Behaviors.Add(const_cast<QMetaObject *>(AFormClass), std::move(ABehaviorMethod));
}

bool TVdcMainForm::ApplyStandardBehaviors(QWidget *AForm)
{
    TMainFormState &s = State();
    if (!AForm || s.Behaviors.Count() == 0)
        return false;
    // Behaviours are gathered before the first one runs, so one that registers or clears others
    // does not disturb the walk. The walk goes from the form's own class up to its bases, so the
    // most derived behaviour runs first.
    QVector<TStandardFormBehavior> behaviors;
    for (const QMetaObject *mo = AForm->metaObject(); mo; mo = mo->superClass()) {
        TStandardFormBehavior behavior;
        if (s.Behaviors.TryGetValueByKey(const_cast<QMetaObject *>(mo), behavior))
            behaviors.append(std::move(behavior));
    }
    if (behaviors.isEmpty())
        return false;
    TAutoHourglass hourglass;
    for (const TStandardFormBehavior &behavior : behaviors)
        if (behavior)
            behavior(AForm);
    // Comes last, so that fonts and controls set up by the behaviours are adjusted too.
    AdjustFontSize(AForm);
    return true;
}

void TVdcMainForm::SetStandardFormBehavior(QWidget *AForm)
{
    if (!AForm)
        return;
    if (AForm->isVisible())
        AForm->hide();
    QWidget *window = FrameWindowOf(AForm);
    if (window->windowState() != Qt::WindowNoState)
        window->setWindowState(Qt::WindowNoState);
    // Only a top-level window is marked, since the Show branch of the event filter ignores other
    // widgets.
    if (AForm->isWindow())
        AForm->setProperty(CentreOnShowProperty, true);
}

void TVdcMainForm::SetStandardLayoutControlBehavior(QWidget *ALayoutControl)
{
    if (!ALayoutControl)
        return;
    ALayoutControl->setAutoFillBackground(true);
}

void TVdcMainForm::SetStandardLabelDescriptionBehavior(QLabel *ALabel)
{
    if (!ALabel)
        return;
    // Makes the label show its text literally: without a buddy an ampersand marks no shortcut key,
    // and plain text leaves tags unread.
    ALabel->setBuddy(nullptr);
    ALabel->setTextFormat(Qt::PlainText);
    ALabel->setWordWrap(true);
}

QString TVdcMainForm::StandardCurrencyDisplayFormat()
{
    // The single argument fills both the positive and the negative half; a zero text of 0.00 would
    // give 0.00;-0.00.
    return Format(QStringLiteral("%0:s;-%0:s"), {CurrencyToText(Currency {}, 2, false)});
}

void TVdcMainForm::SetStandardCurrencyEditBehavior(QDoubleSpinBox *AEdit)
{
    if (!AEdit)
        return;
    AEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The C locale fixes the decimal point whatever the system's settings, so 1234.5 appears as
    // 1234.50.
    AEdit->setLocale(QLocale::c());
    AEdit->setGroupSeparatorShown(false);
    AEdit->setDecimals(2);
}

void TVdcMainForm::SetStandardDateEditDisplayFormat(QDateEdit *AEdit)
{
    if (AEdit)
        AEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
}

void TVdcMainForm::EnableIdleReload(bool AEnable)
{
    State().IdleReloadEnabled = AEnable;
}

void TVdcMainForm::IdleReload()
{
    TMainFormState &s = State();
    if (!s.MainForm || !s.Synchronizer || !s.IdleReloadEnabled)
        return;
    // Keyed, so that a burst of requests before the next idle moment reloads once.
    static const char key = 0;
    // The reload tests the state again when it finally runs, because Done or EnableIdleReload may
    // have been called in between.
    s.Synchronizer->Idle(TProcedureOfObject::Keyed(&s, &key, [] { TVdcMainForm::Reload(); }));
}

void TVdcMainForm::Reload(QWidget *ACaller)
{
    TMainFormState &s = State();
    if (!s.IdleReloadEnabled || !s.MainForm)
        return;
    TAutoHourglass hourglass;
    for (QWidget *child : ChildWindows()) {
        // The caller is passed over, and so are hidden forms, which keep their old data. The main
        // form itself is not reloaded.
        if (child == ACaller || !FrameWindowOf(child)->isVisible())
            continue;
        if (auto *target = dynamic_cast<IReloadable *>(child))
            target->Reload();
    }
}

void TVdcMainForm::SetFormSize(QWidget *AForm, int AWidth, int AHeight)
{
    if (!AForm)
        return;
    int width = ScaleByDpiUnlessSystemScaled(AWidth);
    int height = ScaleByDpiUnlessSystemScaled(AHeight);
    if (QWidget *main = State().MainForm) {
        // The limit is the MDI area, or the main form without one. At 144 DPI with the flag off,
        // 1050 × 750 becomes 1575 × 1125 and an area of 1400 × 900 cuts it to 1400 × 900. With the
        // flag on the request stays as it is and the area counts as 933 × 600, so both sides are
        // compared in the same units.
        QWidget *client = MdiAreaOf(main) ? static_cast<QWidget *>(MdiAreaOf(main)) : main;
        width = std::min(width, UnscaleByDpi(client->width()));
        height = std::min(height, UnscaleByDpi(client->height()));
    }
    AForm->resize(width, height);
}

void TVdcMainForm::SetStandardFormSize(QWidget *AForm)
{
    SetFormSize(AForm, 1050, 750);
}

void TVdcMainForm::SetLayoutConstraints(QWidget *AItem, int AMinHeight, int AMinWidth)
{
    // The height comes first in this method's parameters but second in Qt's call.
    if (AItem)
        AItem->setMinimumSize(AMinWidth, AMinHeight);
}

QString TVdcMainForm::BuildFormCaption(
    const QString &AFormCaption, int ARecordCount, const QString &ARecordNameSingle, const QString &ARecordNamePlural)
{
    // "Orders" with 1 gives "Orders (1 order is displayed)"; zero takes the plural, "Orders (0
    // orders are displayed)".
    const bool one = ARecordCount == 1;
    return Format(QStringLiteral("%s (%d %s %s displayed)"),
        {AFormCaption, ARecordCount, one ? ARecordNameSingle : ARecordNamePlural,
            one ? QStringLiteral("is") : QStringLiteral("are")});
}

QString TVdcMainForm::BuildFormCaption(const QString &AFormCaption, int ARecordCount, const QString &ARecordName)
{
    // Just adds an s; a name with an irregular plural needs the overload that takes both forms.
    return BuildFormCaption(AFormCaption, ARecordCount, ARecordName, ARecordName + QLatin1Char('s'));
}

namespace {
bool FocusControl(QWidget *AControl)
{
    // Refuses a control that cannot take the focus now, so true means that the request was made.
    // An exception thrown while the focus moves is reported as false.
    if (!AControl->isEnabled() || !AControl->isVisible() || AControl->focusPolicy() == Qt::NoFocus)
        return false;
    try {
        AControl->setFocus(Qt::OtherFocusReason);
        return true;
    } catch (...) {
        return false;
    }
}
} // namespace

bool TVdcMainForm::SetActiveControl(QWidget *AForm, QWidget *AControl)
{
    if (!AForm || !AControl || !AForm->isVisible() || !AForm->window()->isActiveWindow())
        return false;
    return FocusControl(AControl);
}

bool TVdcMainForm::SetFrameActiveControl(QWidget *AFrame, QWidget *AControl)
{
    if (!AFrame || !AControl || !AFrame->isVisible())
        return false;
    QWidget *parent = AFrame->parentWidget();
    // The active-window test applies only when the direct parent is a window; a frame inside
    // another frame skips it.
    if (parent && parent->isWindow() && !parent->isActiveWindow())
        return false;
    return FocusControl(AControl);
}

void TVdcMainForm::BringWindowToForeground(QWidget *AWindow)
{
    if (!AWindow)
        return;
    // Any control or frame may be passed, as its top-level window is the one raised and activated.
    QWidget *window = AWindow->window();
    window->raise();
    window->activateWindow();
}

QWidget *TVdcMainForm::GetDialogOwner()
{
    // Null before Init and after Done, so a dialog opened then has no owner.
    return State().MainForm;
}

std::shared_ptr<IAutoHourglass> TVdcMainForm::AutoHourglass()
{
    // The hourglass stays until the last copy of the pointer is released, so the caller must keep
    // the result in a variable for as long as the work lasts.
    return std::make_shared<TAutoHourglass>();
}

} // namespace bcv
