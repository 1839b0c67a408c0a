// The notes grid's query and the association screen tips.
#include "gui/customfields/ClassDBC_NotesGuiHelper.h"

#include "sql/driver/SQL_Parameters.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;

TEST(NotesGuiHelper, AssociationTipsNameTheLinkedKinds)
{
    TScreenTipRepository &tips = TScreenTipRepositoryDataModule::GetScreenTipRepository<TdmNotes>();
    // One tip for each combination of six link kinds, 2^6 = 64, with the combination's bit mask as
    // its index.
    ASSERT_EQ(tips.Count(), 64);
    // The text names the kinds from the highest bit down: 3 = 2 + 1 gives project and client, 48 =
    // 32 + 16 gives deposit and invoice. Mask 0 has no link and an empty text.
    const std::pair<int, const char *> cases[] = {
        {0, ""},
        {1, "This note is associated with a client"},
        {3, "This note is associated with a project and a client"},
        {48, "This note is associated with a deposit and an invoice"},
        {63,
            "This note is associated with a deposit and an invoice and a payment and a task and a project and a "
            "client"},
    };
    // Header and description hold the same text, and descriptions are switched off for this
    // repository.
    for (const auto &[mask, text] : cases) {
        EXPECT_EQ(tips.Item(mask).Header.Text, QLatin1String(text)) << mask;
        EXPECT_EQ(tips.Item(mask).Description.Text, QLatin1String(text)) << mask;
    }
    EXPECT_FALSE(TScreenTipRepositoryDataModule::GetDataModule<TdmNotes>()->ShowDescriptions());
}

TEST(NotesGuiHelper, GridQueryTakesTheFiltersInOrderAndTheKindAddsNothing)
{
    TBarMenuFilterManager manager;
    auto *deleted = TBarMenuFilterView_DeletedNonDeletedStatus::AddHidden(&manager);
    deleted->SetFilterValue(dnfNonDeleted, TBarMenuFilterView::fceNo);
    auto *note = TBarMenuFilterView_NoteID::AddHidden(&manager);
    note->SetFilterValue(7, TBarMenuFilterView::fceNo);
    auto *customer = TBarMenuFilterView_CustomerID::AddHidden(&manager);
    customer->SetFilterValue(11, TBarMenuFilterView::fceNo);
    auto *document = TBarMenuFilterView_DocumentID::AddHidden(&manager);
    document->SetFilterValue(13, TBarMenuFilterView::fceNo);

    // Null filters add no condition, so with all of them null the WHERE part stays empty.
    const TSQL_SelectQueryBuilder plain
        = NotesFrameQuery(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false);
    EXPECT_TRUE(plain.WhereSQL.isEmpty());
    EXPECT_FALSE(plain.SelectSQL.contains(QStringLiteral("NOTE_TEXT_RTF")));

    const TSQL_SelectQueryBuilder query
        = NotesFrameQuery(deleted, note, customer, nullptr, nullptr, nullptr, nullptr, nullptr, document, true);
    EXPECT_TRUE(query.SelectSQL.contains(QStringLiteral("[TT_NOTES].[NOTE_TEXT_RTF]")));
    const QStringList columns {QStringLiteral("[TT_NOTES].[NOTE_DELETED]"), QStringLiteral("[TT_NOTES].[NOTE_ID]"),
        QStringLiteral("[TT_NOTES].[CUSTOMER_ID]"), QStringLiteral("[TT_NOTES].[DOC_ID]")};
    // Starts at -1 so that the first column may stand at position 0. A missing column gives -1
    // from indexOf, which is never greater than the last position, so absence fails like a wrong
    // order.
    qsizetype at = -1;
    for (const QString &column : columns) {
        const qsizetype next = query.WhereSQL.indexOf(column);
        EXPECT_GT(next, at) << qPrintable(column) << " in " << qPrintable(query.WhereSQL);
        at = next;
    }
    EXPECT_FALSE(query.WhereSQL.contains(QStringLiteral("TICKET_ID")));
    // One parameter for each filter passed: the deleted state, note 7, client 11 and document 13.
    EXPECT_EQ(query.Parameters.size(), 4);
}
