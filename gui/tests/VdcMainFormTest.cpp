/*
 * Checks the static services of TVdcMainForm: behaviours run on windows by class, captions, sizes,
 * reloads, window states, skins and focus. Most tests that need a main window build a real one
 * with an MDI area and hand it over with Init; Done has to follow before that window or its
 * synchroniser is destroyed, because the services keep their state between calls. Behaviours and
 * skin events write into one shared log, whose order the tests compare. Behaviours are registered
 * once for the suite, while the log is cleared before each test.
 */
#include "gui/VdcMainForm.h"
#include "foundation/core/Exception.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/VdcDpiManager.h"
#include "gui/session/GuiFoundation.h"
#include "platform/widgets/FontFaces.h"
#include "platform/widgets/Skins.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Written by the registered behaviours and by the skin event handlers, so an entry's place shows
// who was called first.
QStringList BehaviorLog;

// Root of a chain of three classes used to test behaviours by class. Q_OBJECT gives each its own
// meta-object, and as the classes live in a source file, the moc output has to be included at the
// end.
class TTestBaseForm : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

// Has no behaviour registered for itself, so it shows that the one of its base class is inherited:
// polishing it logs only "base".
class TTestMiddleForm : public TTestBaseForm
{
    Q_OBJECT
public:
    using TTestBaseForm::TTestBaseForm;
};

class TTestDerivedForm : public TTestMiddleForm
{
    Q_OBJECT
public:
    explicit TTestDerivedForm(QWidget *AParent = nullptr) : TTestMiddleForm(AParent)
    {
        // A font set on the label itself wins over the one inherited from the window, so changing
        // the window's font would leave these 20 points as they are. The adjustment has to visit
        // the control to bring it to 13.
        FLabel = new QLabel(QStringLiteral("own font"), this);
        QFont big = FLabel->font();
        big.setPointSize(20);
        FLabel->setFont(big);
    }
    QLabel *FLabel;
};

// A child window that counts reloads and global events.
class TTestChildForm : public QWidget, public IReloadable, public IGlobalSkinChangeEvent
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    void Reload() override { ++Reloads; }
    // Logs the object name so that a test can tell the children apart and check their order.
    void OnGlobalChangeSkinEvent() override { BehaviorLog.append(objectName()); }
    int Reloads = 0;
};

class TTestMainWindow : public QMainWindow, public IGlobalSkinChangeEvent
{
    Q_OBJECT
public:
    TTestMainWindow()
    {
        // As the central widget the area fills the window, and its size is the client area that
        // bounds the forms.
        Area = new QMdiArea(this);
        setCentralWidget(Area);
    }
    void OnGlobalChangeSkinEvent() override { BehaviorLog.append(QStringLiteral("main")); }
    TTestChildForm *AddChild(const QString &AName)
    {
        auto *child = new TTestChildForm;
        child->setObjectName(AName);
        // The area wraps the child in a sub-window, which becomes its parent and owns it. That is
        // why tests hide or maximise parentWidget() and not the child, and why nobody deletes the
        // child.
        Area->addSubWindow(child)->show();
        return child;
    }
    QMdiArea *Area;
};

class MainFormTest : public testing::Test
{
protected:
    // Runs once for the suite, since registering the same class a second time throws.
    static void SetUpTestSuite()
    {
        RegisterGuiFoundation();
        TVdcMainForm::RegisterStandardFormBehavior<TTestBaseForm>([](QWidget *) { BehaviorLog.append("base"); });
        TVdcMainForm::RegisterStandardFormBehavior<TTestDerivedForm>([](QWidget *) { BehaviorLog.append("derived"); });
    }
    void SetUp() override { BehaviorLog.clear(); }
    void TearDown() override
    {
        // Done must come before FMain is destroyed, which happens after TearDown. Tests that never
        // called CreateMain have no window here, and the reload test has already called Done for
        // its own.
        if (FMain)
            TVdcMainForm::Done(FMain.get());
        SetDpi(BaseDpi, false);
    }
    // Shows the window before Init so that the layout has given the area its real size. The
    // synchroniser is null; a test that needs one calls Init again.
    TTestMainWindow *CreateMain(int AWidth, int AHeight)
    {
        FMain = std::make_unique<TTestMainWindow>();
        FMain->resize(AWidth, AHeight);
        FMain->show();
        TVdcMainForm::Init(FMain.get(), nullptr);
        return FMain.get();
    }
    std::unique_ptr<TTestMainWindow> FMain;
};

} // namespace

TEST_F(MainFormTest, BehavioursRunMostDerivedFirstBeforeTheFirstShowThenFontsAreAdjusted)
{
    // The DPI is set before the window exists, and 13 is the font size for 144 with the
    // scale-icons flag off.
    SetDpi(144, false);
    TTestDerivedForm form;
    EXPECT_TRUE(BehaviorLog.isEmpty());
    form.show();
    EXPECT_TRUE(form.isVisible()) << "behaviours run before the show, which goes on";
    EXPECT_EQ(BehaviorLog, QStringList({"derived", "base"}));
    EXPECT_EQ(form.font().pointSize(), 13);
    EXPECT_EQ(form.font().family(), ResolveFontFace(QStringLiteral("Tahoma")));
    EXPECT_EQ(form.FLabel->font().pointSize(), 13) << "a control with a font of its own gets the size too";

    BehaviorLog.clear();
    form.hide();
    form.show();
    EXPECT_TRUE(BehaviorLog.isEmpty()) << "once per window";

    TTestMiddleForm middle;
    // Qt polishes a widget once, before its first show. The behaviours hang on that step, so
    // polishing runs them without showing the window.
    middle.ensurePolished();
    EXPECT_EQ(BehaviorLog, QStringList({"base"}));

    QWidget plain;
    plain.ensurePolished();
    EXPECT_EQ(plain.font().pointSize(), QApplication::font().pointSize()) << "unregistered classes are left alone";
}

TEST_F(MainFormTest, RegisteringAClassTwiceIsRefused)
{
    // Caught by hand because the message text is compared too. The first registration was made in
    // SetUpTestSuite.
    try {
        TVdcMainForm::RegisterStandardFormBehavior<TTestBaseForm>([](QWidget *) {});
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(
            e.Message(), QStringLiteral("Key already exists in TStdUniqueKeyGenericDictionary<TKey, TValue>.Add"));
    }
}

TEST_F(MainFormTest, FormCaptionCountsRecords)
{
    // Only exactly 1 takes the singular and "is"; 0 and negative counts are plural. The plural is
    // the singular with an "s" unless a fourth argument gives it, as for "people".
    const struct {
        int Count;
        const char *Caption;
    } cases[] = {{0, "Clients (0 clients are displayed)"}, {1, "Clients (1 client is displayed)"},
        {2, "Clients (2 clients are displayed)"}, {-1, "Clients (-1 clients are displayed)"}};
    for (const auto &c : cases)
        EXPECT_EQ(TVdcMainForm::BuildFormCaption("Clients", c.Count, "client"), QString::fromLatin1(c.Caption));
    EXPECT_EQ(TVdcMainForm::BuildFormCaption("People", 3, "person", "people"), "People (3 people are displayed)");
}

TEST_F(MainFormTest, FormSizeIsBoundedByTheMainWindowClientArea)
{
    QWidget form;
    TVdcMainForm::SetStandardFormSize(&form);
    EXPECT_EQ(form.size(), QSize(1050, 750)) << "without a main window";

    TTestMainWindow *main = CreateMain(900, 1000);
    // Read from the area instead of assuming 900, as the layout decides the real size. The
    // standard 1050 is cut to this width, while 750 fits into the height and stays.
    const QSize client = main->Area->size();
    TVdcMainForm::SetStandardFormSize(&form);
    EXPECT_EQ(form.width(), client.width());
    EXPECT_EQ(form.height(), 750);

    SetDpi(120, false);
    // Given sizes are scaled first: 400 * 1.25 is 500 and 300 * 1.25 is 375. Both fit into the
    // client area, so no bound applies.
    TVdcMainForm::SetFormSize(&form, 400, 300);
    EXPECT_EQ(form.size(), QSize(500, 375));
}

TEST_F(MainFormTest, ReloadSkipsTheCallerAndHiddenChildren)
{
    TTestMainWindow *main = CreateMain(800, 600);
    TTestChildForm *a = main->AddChild("a");
    TTestChildForm *b = main->AddChild("b");
    TTestChildForm *hidden = main->AddChild("hidden");
    hidden->parentWidget()->hide();
    // The argument is the window that asks for the reload, and it is left out.
    TVdcMainForm::Reload(a);
    EXPECT_EQ(a->Reloads, 0);
    EXPECT_EQ(b->Reloads, 1);
    EXPECT_EQ(hidden->Reloads, 0);

    // The switch stops direct reloads as well as idle ones. It is static, so it has to be turned
    // on again for whatever runs later.
    TVdcMainForm::EnableIdleReload(false);
    TVdcMainForm::Reload();
    EXPECT_EQ(b->Reloads, 1) << "disabled";
    TVdcMainForm::EnableIdleReload(true);

    // Idle reloads wait for the synchroniser, and a burst reloads once.
    TStdWinSynchronizer synchronizer(QStringLiteral("FormMainWindow"));
    // A second Init for the same window replaces the null synchroniser given by CreateMain.
    TVdcMainForm::Init(main, &synchronizer);
    TVdcMainForm::IdleReload();
    TVdcMainForm::IdleReload();
    TVdcMainForm::IdleReload();
    EXPECT_EQ(b->Reloads, 1);
    // Three requests left one reload in the queue: b goes from 1 to 2, not to 4. No caller was
    // named, so a is reloaded too.
    synchronizer.ProcessQueue(false);
    EXPECT_EQ(a->Reloads, 1);
    EXPECT_EQ(b->Reloads, 2);
    // The synchroniser is local and ends before TearDown runs, so the window is signed off while
    // it still exists.
    TVdcMainForm::Done(main);
}

TEST_F(MainFormTest, ChildWindowsFollowTheMaximiseHandler)
{
    TTestMainWindow *main = CreateMain(800, 600);
    TTestChildForm *child = main->AddChild("child");
    bool maximise = true;
    TVdcMainForm::ChangeWindowState(child);
    EXPECT_FALSE(child->parentWidget()->isMaximized()) << "no handler: normal";
    // The handler is asked at each ChangeWindowState, so changing the captured flag takes effect
    // at the next call and not before.
    TVdcMainForm::SetCanChildWindowMaximizeHandler([&] { return maximise; });
    TVdcMainForm::ChangeWindowState(child);
    EXPECT_TRUE(child->parentWidget()->isMaximized());
    maximise = false;
    TVdcMainForm::ChangeWindowState(child);
    EXPECT_FALSE(child->parentWidget()->isMaximized());
}

TEST_F(MainFormTest, SkinsApplyThroughTheChooserOrDirectlyAndReachEveryWindow)
{
    TTestMainWindow *main = CreateMain(800, 600);
    main->AddChild("child1");
    main->AddChild("child2");
    TSkinController controller;
    TSkinChooser chooser;
    TVdcMainForm::SetSkinController(&controller, &chooser, false);

    // The name goes to the chooser, whose change event applies the skin and then tells the main
    // window first and its children in the order they were added. The second argument, when true,
    // applies the skin without telling the windows.
    TVdcMainForm::ApplySkin(QStringLiteral("Office11"), false);
    EXPECT_TRUE(TVdcMainForm::IsSkinApplied());
    EXPECT_EQ(TVdcMainForm::CurrentSkinName(), QStringLiteral("Office11"));
    EXPECT_EQ(controller.Kind(), TLookAndFeelKind::Office11);
    EXPECT_EQ(BehaviorLog, QStringList({"main", "child1", "child2"})) << "the chooser's event tells every window";

    BehaviorLog.clear();
    TVdcMainForm::ApplySkin(QStringLiteral("Flat"), true);
    EXPECT_EQ(controller.Kind(), TLookAndFeelKind::Flat);
    EXPECT_TRUE(BehaviorLog.isEmpty()) << "skin events disabled";

    // The chooser already shows the name, so no event comes: the skin is applied directly.
    TVdcMainForm::ApplySkin(QStringLiteral("Flat"), false);
    EXPECT_TRUE(TVdcMainForm::IsSkinApplied());
    EXPECT_EQ(TVdcMainForm::CurrentSkinName(), QStringLiteral("Flat"));

    // An unknown name ends with neither a skin nor the native style in use.
    TVdcMainForm::ApplySkin(QStringLiteral("NoSuchSkin"), false);
    EXPECT_FALSE(controller.UseSkins());
    EXPECT_FALSE(controller.NativeStyle());

    // The skins file that ships with the program holds the start-up skin.
    const QString shipped = QStringLiteral(BCV_SKINS_FILE);
    EXPECT_TRUE(TSkinsFile::SkinNames(shipped).contains(QStringLiteral("Whiteprint")));
    EXPECT_TRUE(controller.LoadUserSkin(shipped, QStringLiteral("Whiteprint")));
}

TEST_F(MainFormTest, ActiveControlNeedsAVisibleActiveWindowAndAFocusableControl)
{
    QWidget form;
    auto *edit = new QDoubleSpinBox(&form);
    EXPECT_FALSE(TVdcMainForm::SetActiveControl(&form, edit)) << "hidden window";
    EXPECT_FALSE(TVdcMainForm::SetActiveControl(nullptr, edit));
    EXPECT_FALSE(TVdcMainForm::SetActiveControl(&form, nullptr));
    form.show();
    form.activateWindow();
    // activateWindow only asks the window system, which may refuse or answer late. Setting the
    // active window in Qt makes the check independent of that.
    QApplication::setActiveWindow(&form);
    // A disabled control cannot take the focus, so the call reports false although the window is
    // now active.
    edit->setEnabled(false);
    EXPECT_FALSE(TVdcMainForm::SetActiveControl(&form, edit));
    edit->setEnabled(true);
    EXPECT_TRUE(TVdcMainForm::SetActiveControl(&form, edit));
}

TEST_F(MainFormTest, StandardCurrencyEditsShowTwoDecimalsRightAligned)
{
    EXPECT_EQ(TVdcMainForm::StandardCurrencyDisplayFormat(), QStringLiteral("0.00;-0.00"));
    QDoubleSpinBox edit;
    // A spin box starts with the range 0 to 99.99, which would turn -1234.5 into 0 before its text
    // could be checked.
    edit.setRange(-1e9, 1e9);
    TVdcMainForm::SetStandardCurrencyEditBehavior(&edit);
    edit.setValue(-1234.5);
    EXPECT_EQ(edit.text(), QStringLiteral("-1234.50"));
    EXPECT_TRUE(edit.alignment() & Qt::AlignRight);
}

#include "VdcMainFormTest.moc"
