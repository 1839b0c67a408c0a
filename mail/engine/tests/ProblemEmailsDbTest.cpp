// Problems raised and solved by e-mail against the real server: the e-mail is linked to the problem and
// its task, and without the stored e-mails such a write fails before it writes.
#include "foundation/core/Exception.h"
#include "mail/engine/MailEngineRegistration.h"
#include "mail/engine/tests/SyncedEmailWaits.h"
#include "records/problems/tests/ProblemsDbTestSupport.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

/// The problems fixture with the stored e-mails: e-mail 500, linked to nothing.
class ProblemEmailDatabase : public ProblemsDatabase
{
protected:
    // RegisterMailEngine also puts the e-mail linker in place, which is why the second test has to
    // take it out to get its failure.
    void RegisterRecords() override
    {
        ProblemsDatabase::RegisterRecords();
        RegisterMailEngine();
    }
    QStringList Tables() const override
    {
        return ProblemsDatabase::Tables() << QStringLiteral("EE_EMAILS") << QStringLiteral("EE_SYNC_EMAIL_ACCOUNTS")
                                          << QStringLiteral("TT_EMAILS_OUTGOING");
    }
    void PrepareTables() override
    {
        ProblemsDatabase::PrepareTables();
        // Both link columns are left out of the insert and so start as NULL, which EmailLinks
        // shows as "null:null".
        Exec(QStringLiteral("INSERT INTO EE_EMAILS (EE_ID, EE_SUBJECT) VALUES (500, 'Missing W-2')"));
    }
    void TearDown() override
    {
        ProblemsDatabase::TearDown();
        // The linker outlives the fixture, so it is taken out for later tests in the same process
        // that do not register the mail engine.
        InstallProblemEmailLinker(nullptr);
    }
    void WaitForWrites() override
    {
        // The base wait runs on both sides of the e-mail wait, so that a write of one kind started
        // by the other kind is waited for too.
        ProblemsDatabase::WaitForWrites();
        WaitForSyncedEmailWrites(*FA);
        ProblemsDatabase::WaitForWrites();
    }
    /// "problem:task" the e-mail is linked to.
    QStringList EmailLinks() const
    {
        // CONCAT gives NULL as soon as one argument is NULL, so each column needs its own
        // COALESCE; a half-set link would show as "12:null".
        return QueryColumn(QStringLiteral("SELECT CONCAT(COALESCE(EE_EXCEPTION_ID, 'null'), ':', "
                                          "COALESCE(EE_TASK_ID, 'null')) FROM EE_EMAILS WHERE EE_ID=500"));
    }
    qint64 CreateWithEmail(qint64 AEmailID, qint64 ATriggerID)
    {
        std::unique_ptr<TDBC_Record> row = FA->GetDBC<TDBC_Problems>()->CreateDatabaseRecord();
        auto &problem = static_cast<TDBC_ProblemRecord &>(*row);
        problem.SetIdOrZeroByIndex(FA->GetDBC<TDBC_Problems>()->IDX_PROBLEM_TEMPLATE_ID, 10);
        problem.SetIdOrZeroByIndex(FA->GetDBC<TDBC_Problems>()->IDX_PROBLEM_TRIGGER_ID, ATriggerID);
        problem.SetIdOrZeroByIndex(FA->GetDBC<TDBC_Problems>()->IDX_TASK_ID, 40);
        problem.SetProblemOwnerID(7);
        qint64 id = 0;
        // The callback sets the id by reference, so it is valid only once Run has returned; if the
        // write throws, the exception leaves this method and no id is returned.
        Run([&](const TWF_WriteFrame &AFrame) { id = problem.CreateNewProblemWithEmail(oamManual, AEmailID, AFrame); });
        return id;
    }
};

using ProblemEmails = ProblemEmailDatabase;

TEST_F(ProblemEmails, CreatingAndSolvingByEmailLinkTheEmailToTheProblemAndItsTask)
{
    const qint64 plain = CreateWithEmail(0, 0);
    EXPECT_EQ(EmailLinks(), QStringList({"null:null"})) << "e-mail id 0 links nothing";
    const qint64 linked = CreateWithEmail(500, 60);
    EXPECT_EQ(EmailLinks(), QStringList({QStringLiteral("%1:40").arg(linked)}));
    EXPECT_TRUE(Actions().last().contains(
        QStringLiteral("using problem trigger #60: \"W-2 check\" and attached an email as the source of the problem")))
        << Actions().last().toStdString();
    EXPECT_FALSE(Actions().first().contains(QStringLiteral("attached"))) << Actions().first().toStdString();

    // The e-mail row holds a single problem id, so solving the first problem with the same e-mail
    // moves the link away from the second problem instead of adding one.
    Run([&](const TWF_WriteFrame &AFrame) { TDBC_ProblemRecord::SolveProblemByEmail(FA, plain, 500, AFrame); });
    EXPECT_EQ(EmailLinks(), QStringList({QStringLiteral("%1:40").arg(plain)}));
    EXPECT_TRUE(Actions().last().contains(QStringLiteral("and attached an email as a solution")))
        << Actions().last().toStdString();
    Run([&](const TWF_WriteFrame &AFrame) { TDBC_ProblemRecord::SolveProblemByEmail(FA, linked, 0, AFrame); });
    EXPECT_FALSE(Actions().last().contains(QStringLiteral("attached"))) << Actions().last().toStdString();
    // Trigger id 0 was stored as NULL for the first problem, while the second keeps 60.
    EXPECT_EQ(StoredProblems(),
        QStringList({QStringLiteral("%1:10:null:40:7:1").arg(plain), QStringLiteral("%1:10:60:40:7:1").arg(linked)}));
    // Two creations, then two solvings: 207 is written for a creation and 206 for a solving, in
    // the order of the calls.
    EXPECT_EQ(ActionTypes(),
        QStringList({QStringLiteral("207:%1").arg(plain), QStringLiteral("207:%1").arg(linked),
            QStringLiteral("206:%1").arg(plain), QStringLiteral("206:%1").arg(linked)}));
}

TEST_F(ProblemEmails, WithoutEmailStorageAnEmailLinkFailsBeforeWriting)
{
    InstallProblemEmailLinker(nullptr);
    EXPECT_THROW(CreateWithEmail(500, 0), Exception);
    EXPECT_THROW(
        Run([&](const TWF_WriteFrame &AFrame) { TDBC_ProblemRecord::SolveProblemByEmail(FA, 1, 500, AFrame); }),
        Exception);
    // Neither failed call left a problem, an action or a link behind.
    EXPECT_TRUE(StoredProblems().isEmpty());
    EXPECT_TRUE(ActionTypes().isEmpty());
    EXPECT_EQ(EmailLinks(), QStringList({"null:null"}));
}

} // namespace
