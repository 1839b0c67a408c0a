// A database with saved reports for the report tests: users 7 (Jane) and 8 (Ken), the audit and
// report tables, one connected workstation and a session of user 7.
#pragma once

#include "foundation/threads/tests/ThreadTestSupport.h"
#include "gui/grids/BarMenuReportManager.h"
#include "gui/grids/ClassDBC_GuiReports.h"
#include "platform/widgets/BarManager.h"
#include "security/ClassDBC_Users.h"
#include "security/tests/UserActionTestSupport.h"
#include "sql/session/SQL_FrameWorkSession.h"

#include <gtest/gtest.h>

namespace bcv::test {

// Gives each report test a filled database, a connected workstation and a user session. SetUp
// registers the table classes and the test user before the base class starts, then creates the
// tables, connects and opens the session. The framework refers to the workstation and the session
// to the framework, so they are built in that order and released in reverse. A helper beside the
// fixture opens the Reports menu and waits for its loading entry to disappear before it answers
// the captions.
class GuiReportsDatabase : public DataCacheDatabase
{
protected:
    void SetUp() override
    {
        TDBC_Factory::RegisterClass<TDBC_UserActions>();
        TDBC_Factory::RegisterClass<TDBC_Users>();
        TDBC_Factory::RegisterClass<TDBC_GuiReports>();
        TestUsers::Set({{7, {QStringLiteral("Jane"), QString(), 0, true, false}}});
        DataCacheDatabase::SetUp();
        // After a skip or a failure in the base class the rest is left out, and FA stays null for
        // TearDown to check.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateTrackedTables({QStringLiteral("TT_USERS"), QStringLiteral("TT_ACTIONS"), QStringLiteral("TT_GUI_REPORTS"),
                                QStringLiteral("TT_EMAIL_TEMPLATES")},
            TablesVersion());
        Exec(QStringLiteral("INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_ROLE_MASK, USER_ACTIVE, USER_HIDDEN, "
                            "USER_LOGIN) VALUES (7, 'Jane', 1, 1, 0, 'jane'), (8, 'Ken', 1, 1, 0, 'ken')"));
        FA = &NewWorkstation();
        FA->Connect();
        FFrameWork = std::make_unique<TestFrameWork>(*FA);
        FSession = std::make_unique<TSQL_FrameWorkSession>(*FFrameWork, uioService);
        FSession->SetCurrentUser(7);
    }
    void TearDown() override
    {
        // Audit rows may still be on their way, so the pool is drained while the session and the
        // workstation exist.
        if (FA)
            FA->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
        FSession.reset();
        FFrameWork.reset();
        DataCacheDatabase::TearDown();
    }

    TDBC_GuiReports *Reports() const { return FA->GetDBC<TDBC_GuiReports>(); }

    TDBC_Factory *FA = nullptr;
    std::unique_ptr<TestFrameWork> FFrameWork;
    std::unique_ptr<TSQL_FrameWorkSession> FSession;
};

/// Opens the Reports menu and answers the saved reports it lists once built ("*" marks the pressed).
inline QStringList ListedGuiReports(TBarSubItem *AReportsMenu, const TBarMenuReportManager &AManager)
{
    AReportsMenu->Popup();
    const auto entries = [&] {
        QStringList names;
        const TBarItemLinks &links = AReportsMenu->ItemLinks();
        for (int i = links.IndexOf(AManager.ReportsBarSeparator()) + 1; i < links.Count(); ++i) {
            // The cast answers null for an entry that is not a button; such an entry is listed
            // without a mark.
            auto *button = qobject_cast<TBarButton *>(links.Item(i));
            names << (button && button->Down() ? QStringLiteral("*") : QString()) + links.Item(i)->Caption();
        }
        return names;
    };
    // The entries are read afresh at each poll, since the menu is refilled while the event loop
    // runs. A timeout fails the test, but the entries are still answered.
    EXPECT_TRUE(
        RunEventLoopUntil([&] { return !entries().contains(QStringLiteral("Please wait while loading...")); }, 15000));
    return entries();
}

} // namespace bcv::test
