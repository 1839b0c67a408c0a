/*
 * Tests wizard navigation at three depths: the page manager alone on a bare stacked widget, a
 * five-page wizard that drives it through its Next and Prev buttons, and a plain wizard that
 * relies on the answers of the base class. The manager works on the stacked widget that holds the
 * sheets, so page indexes are zero-based positions there. The wizards live on the heap because
 * closing one leads to its own deletion, which takes effect once deferred deletes are delivered.
 */
#include "gui/ClassWizardPageManager.h"
#include "gui/FormWizardBase.h"
#include "gui/InfoPanel.h"

#include "foundation/core/Exception.h"
#include "testsupport/TestHelpers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

/// Five pages with a log of the page actions.
class TfrmTestWizard : public TfrmWizardPageManagerBase
{
public:
    TfrmTestWizard()
    {
        TWizardPage *previous = nullptr;
        for (int i = 0; i < 5; ++i) {
            auto *sheet = new QWidget(PageControl());
            PageControl()->addWidget(sheet);
            // Hands the page just added to the next call, so the pages form a chain whose first
            // link gets null. The condition reads NextAllowed when asked, so a test can block a
            // page later; i is captured by value because the lambdas outlive the loop.
            previous = PageManager().AddPage(
                QStringLiteral("Page %1").arg(i + 1), sheet, [this, i] { return NextAllowed[i]; }, previous);
            previous->SetActionBefore([this, i] { Log << QStringLiteral("before %1").arg(i + 1); });
            previous->SetActionAfter([this, i] { Log << QStringLiteral("after %1").arg(i + 1); });
        }
        // Comes after all pages are added. The first page's before action does not run here: the
        // log checked below begins with "after 1".
        StartPages();
    }
    // Index 4 is the fifth sheet, so this number must change along with the page count in the
    // constructor.
    bool IsLastPage() override { return PageControl()->currentIndex() == 4; }

    bool NextAllowed[5] = {true, true, true, true, true};
    QStringList Log;
};

class TfrmPlainWizard : public TfrmWizardBase
{
public:
    explicit TfrmPlainWizard(int APages)
    {
        for (int i = 0; i < APages; ++i)
            PageControl()->addWidget(new QWidget(PageControl()));
        SetInitialized();
    }
    // Counts the calls, so that the test can see whether closing the wizard saved the layout.
    void SaveLayout() override { ++SaveLayoutCount; }
    int SaveLayoutCount = 0;
};

struct TSession : IWizardGuiSession {
    bool Allow = false;
    bool AllowAutoSaveLayout() const override { return Allow; }
};

} // namespace

TEST(WizardPageManagerTest, DisabledPagesAreSkippedBothWays)
{
    QStackedWidget pages;
    TWizardPageManager manager(&pages);
    // With an empty stacked widget the manager answers -1, false and an empty text instead of
    // throwing.
    EXPECT_EQ(manager.GetNextPageIndex(), -1) << "no current page";
    EXPECT_FALSE(manager.GetNextEnabled());
    EXPECT_TRUE(manager.GetDescription().isEmpty());
    TWizardPage *previous = nullptr;
    for (int i = 0; i < 5; ++i) {
        auto *sheet = new QWidget(&pages);
        pages.addWidget(sheet);
        previous = manager.AddPage(
            QString::number(i + 1), sheet, [] { return true; }, previous);
    }
    manager.SetPageIsEnabled(2, false);
    manager.SetCurrentPageIndex(1);
    // With index 2 off, Next from 1 gives 3 and Prev from 3 gives 1. Captions run one ahead of
    // indexes, so index 3 is described as "4".
    EXPECT_EQ(manager.GetNextPageIndex(), 3);
    manager.SetCurrentPageIndex(3);
    EXPECT_EQ(manager.GetPrevPageIndex(), 1);
    EXPECT_EQ(manager.GetDescription(), QStringLiteral("4"));
    manager.SetCurrentPageIndex(4);
    EXPECT_EQ(manager.GetNextPageIndex(), -1);

    // An index that was never added is an error, not a disabled page.
    EXPECT_EQ(MessageOf([&] { manager.GetPageIsEnabled(7); }),
        QStringLiteral("Key not found in TStdUniqueKeyValDictionary<TKey, TValue>.GetValueByKey"));
    EXPECT_EQ(MessageOf([&] { manager.AddPage(QString(), pages.widget(0), nullptr, nullptr); }),
        QStringLiteral("Key already exists in TStdUniqueKeyGenericDictionary<TKey, TValue>.Add"));
}

TEST(WizardPageManagerTest, NextRunsTheAfterActionEachTimeAPageIsLeftAndPrevRunsNone)
{
    auto *wizard = new TfrmTestWizard();
    QPointer<TfrmTestWizard> guard(wizard);
    wizard->PageManager().SetPageIsEnabled(2, false);
    wizard->btnBaseNextClick();
    EXPECT_EQ(wizard->PageControl()->currentIndex(), 1);
    wizard->btnBaseNextClick();
    EXPECT_EQ(wizard->PageControl()->currentIndex(), 3) << "page 3 is switched off";
    wizard->btnBasePrevClick();
    EXPECT_EQ(wizard->PageControl()->currentIndex(), 1);
    wizard->btnBaseNextClick();
    // The moves are 1 to 2, 2 to 4, back to 2, and 2 to 4 again. Going back logs nothing, and
    // neither does the skipped page 3, so leaving page 2 twice logs the same pair twice.
    EXPECT_EQ(wizard->Log, QStringList({"after 1", "before 2", "after 2", "before 4", "after 2", "before 4"}));

    wizard->NextAllowed[3] = false;
    // NextAllowed is a plain array that notifies nobody, so the buttons are updated by hand after
    // it changes.
    wizard->FireUpdateWizardControls();
    EXPECT_FALSE(wizard->NextButton()->isEnabled()) << "the page's own condition";
    wizard->NextAllowed[3] = true;
    wizard->btnBaseNextClick();
    wizard->FireUpdateWizardControls();
    EXPECT_EQ(wizard->NextButton()->text(), QStringLiteral("OK"));
    EXPECT_TRUE(wizard->NextButton()->isEnabled());
    wizard->btnBaseNextClick();
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "a closed wizard frees itself";
}

TEST(WizardBaseTest, BaseQuestionsButtonsAndHelp)
{
    auto *wizard = new TfrmPlainWizard(3);
    wizard->FireUpdateWizardControls();
    EXPECT_FALSE(wizard->PrevButton()->isEnabled());
    EXPECT_TRUE(wizard->NextButton()->isEnabled());
    EXPECT_EQ(wizard->NextButton()->text(), QStringLiteral("Next"));
    EXPECT_FALSE(wizard->HelpButton()->isEnabled()) << "help context 0";
    wizard->SetHelpContext(308);
    EXPECT_TRUE(wizard->HelpButton()->isEnabled());
    int asked = 0;
    QObject::connect(wizard, &TfrmWizardBase::HelpRequested, [&](int AContext) { asked = AContext; });
    wizard->btnBaseHelpClick();
    EXPECT_EQ(asked, 308);

    wizard->btnBaseNextClick();
    wizard->btnBaseNextClick();
    EXPECT_EQ(wizard->NextButton()->text(), QStringLiteral("OK"));
    EXPECT_FALSE(wizard->NextButton()->isEnabled()) << "the base IsNextEnabled is false on the last page";
    EXPECT_TRUE(wizard->PrevButton()->isEnabled());
    // The result tells whether the flag changed, so setting the same value again gives false.
    EXPECT_TRUE(wizard->SetWizardModified(true));
    EXPECT_FALSE(wizard->SetWizardModified(true));

    auto session = std::make_shared<TSession>();
    TfrmWizardBase::SetGuiSession(session);
    session->Allow = true;
    wizard->btnBaseCancelClick();
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    EXPECT_EQ(wizard->SaveLayoutCount, 1);
    // The session is set on the class, not on this wizard, so it is taken away again before other
    // tests run.
    TfrmWizardBase::SetGuiSession(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
