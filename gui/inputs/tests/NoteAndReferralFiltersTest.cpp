// The note-kind, note-id and referral-status filter views: registration, menus, values of null and
// hidden views, and the referral status test.
#include "gui/grids/FilterViewRegistration.h"
#include "gui/inputs/ClassVDC_NoteEntityType.h"
#include "gui/inputs/ClassVDC_ReferralStatus.h"
#include "gui/inputs/tests/FilterTestSupport.h"

#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Checks three filter views from the outside: the value each reports, whether it counts as set,
// what its menu lists and which class the factory returns for its type. The fixture fills the
// class factory, which is shared static state, before each test and clears it afterwards, so no
// registration reaches other tests. Each test adds hidden and visible views to its own manager,
// changes them with SetFilterValue and reads them back; MenuTexts loads the menu of a visible view
// and returns its texts and IDs.
class NoteAndReferralFilters : public ::testing::Test
{
protected:
    void SetUp() override { RegisterInputFilterViews(); }
    void TearDown() override { TBarMenuFilterViewClassFactory::Clear(); }

    // Needs a view with control data, so a hidden view from these tests would crash here. Load
    // comes first because the item list is read straight after it. IDs are appended to AIDs
    // without clearing it, so callers pass an empty list.
    static QStringList MenuTexts(TBarMenuFilterView *AView, QList<qint64> &AIDs)
    {
        AView->ControlData()->Load();
        const TControlItemList &items = AView->ControlData()->ItemList();
        QStringList texts;
        for (int i = 0; i < items.Count(); ++i) {
            texts << items.Text(i);
            AIDs << items.ID(i);
        }
        return texts;
    }

    // GoogleTest builds a new fixture for each test, so views added in one test are not seen by
    // the next.
    TBarMenuFilterManager Manager;
};

} // namespace

TEST_F(NoteAndReferralFilters, NoteKindMenuValuesAndNullViews)
{
    // Both static getters accept a null view and answer netUnknown, the same value an untouched
    // hidden view reports.
    EXPECT_EQ(TBarMenuFilterView_NoteEntityType::GetFilterValue(nullptr), TDBC_NoteRecord::netUnknown);
    EXPECT_EQ(TBarMenuFilterView_NoteEntityType::GetFilterValueDefault(nullptr), TDBC_NoteRecord::netUnknown);

    auto *hidden = TBarMenuFilterView_NoteEntityType::AddHidden(&Manager);
    EXPECT_EQ(hidden->ControlData(), nullptr);
    EXPECT_EQ(hidden->FilterType(), tbgmfNoteEntityType);
    EXPECT_EQ(hidden->FilterValue(), TDBC_NoteRecord::netUnknown);
    EXPECT_FALSE(hidden->IsSet());
    hidden->SetFilterValue(TDBC_NoteRecord::netTask, TBarMenuFilterView::fceNo);
    EXPECT_EQ(hidden->FilterValue(), TDBC_NoteRecord::netTask);
    EXPECT_TRUE(hidden->IsSet());
    // Stored as the ordinal, and read back.
    const QByteArray stored = StoredValue(hidden);
    // The second view starts unset, so netTask can only have come from the stored bytes.
    auto *other = TBarMenuFilterView_NoteEntityType::AddHidden(&Manager);
    LoadValue(other, stored);
    EXPECT_EQ(other->FilterValue(), TDBC_NoteRecord::netTask);

    // The value and the default differ on purpose here: a getter that returned the wrong one of
    // the two would fail.
    auto *visible = TBarMenuFilterView_NoteEntityType::AddVisible(&Manager, QStringLiteral("Kind"), nullptr, QString(),
        TDBC_NoteRecord::netInvoice, TDBC_NoteRecord::netCustomer, 3);
    EXPECT_EQ(hidden->MenuCaption(), QStringLiteral("Notes"));
    EXPECT_EQ(visible->AllItemsBarButtonTag(), 0);
    EXPECT_EQ(visible->FilterValue(), TDBC_NoteRecord::netInvoice);
    EXPECT_EQ(visible->FilterValueDefault(), TDBC_NoteRecord::netCustomer);
    ASSERT_NE(visible->ControlData(), nullptr);
    QList<qint64> ids;
    EXPECT_EQ(MenuTexts(visible, ids),
        QStringList(
            {QStringLiteral("Project"), QStringLiteral("Task"), QStringLiteral("Invoice"), QStringLiteral("Payment"),
                QStringLiteral("Deposit"), QStringLiteral("Client"), QStringLiteral("Document")}));
    // IDs follow the order of the texts, so ID 3 belongs to Invoice.
    EXPECT_EQ(ids, QList<qint64>({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(visible->ControlData()->AllItemsText(), QStringLiteral("-- All Notes --"));

    auto *note = TBarMenuFilterView_NoteID::AddHidden(&Manager);
    EXPECT_EQ(note->FilterType(), tbgmfNoteID);
    EXPECT_EQ(note->MenuCaption(), QStringLiteral("Note"));
    // Depends on the registration done in SetUp.
    EXPECT_EQ(TBarMenuFilterViewClassFactory::GetBarMenuFilterViewClassByType(tbgmfNoteID),
        TBarMenuFilterView_NoteID::ViewClass());
}

TEST_F(NoteAndReferralFilters, ReferralStatusStartsOnAllAndTestsStatuses)
{
    auto *hidden = TBarMenuFilterView_ReferralStatus::AddHidden(&Manager);
    EXPECT_EQ(hidden->FilterBarButtonTag(), -1);
    EXPECT_EQ(hidden->FilterValue(), rsfAll);
    // The qualified call bypasses the view's own version and reads the plain ordinal, where -1
    // rather than 0 is the default.
    EXPECT_EQ(hidden->TBarMenuFilterView_Ordinal::FilterValueDefault(), -1);
    EXPECT_EQ(hidden->ControlData(), nullptr);

    const TReferralStatus statuses[] = {rsNotReferred, rsPending, rsCancelled, rsApplied};
    for (TReferralStatus status : statuses) {
        // A null view filters nothing, just like a view that stands on rsfAll.
        EXPECT_TRUE(TBarMenuFilterView_ReferralStatus::EvaluateFilter(nullptr, status));
        EXPECT_TRUE(TBarMenuFilterView_ReferralStatus::EvaluateFilter(hidden, status));
    }
    hidden->SetFilterValue(rsfPending, TBarMenuFilterView::fceNo);
    for (TReferralStatus status : statuses)
        EXPECT_EQ(TBarMenuFilterView_ReferralStatus::EvaluateFilter(hidden, status), status == rsPending) << status;
    // Not referred has ordinal 0, so a test for "set" that compared with 0 would wrongly treat
    // this choice as no filter.
    hidden->SetFilterValue(rsfNotReferred, TBarMenuFilterView::fceNo);
    EXPECT_TRUE(hidden->IsSet()) << "0 is a status, not all items";
    EXPECT_FALSE(TBarMenuFilterView_ReferralStatus::EvaluateFilter(hidden, rsApplied));

    auto *visible
        = TBarMenuFilterView_ReferralStatus::AddVisible(&Manager, QStringLiteral("Status"), nullptr, QString(), 4);
    EXPECT_EQ(hidden->MenuCaption(), QStringLiteral("Referral status"));
    EXPECT_EQ(visible->FilterValue(), rsfAll);
    QList<qint64> ids;
    EXPECT_EQ(MenuTexts(visible, ids),
        QStringList({QStringLiteral("Not referred"), QStringLiteral("Applied"), QStringLiteral("Pending"),
            QStringLiteral("Cancelled")}));
    // The menu order is not the ordinal order: Applied is listed second but has ID 3. Code must go
    // by the ID, not by the position.
    EXPECT_EQ(ids, QList<qint64>({0, 3, 1, 2}));
    EXPECT_EQ(visible->ControlData()->AllItemsText(), QStringLiteral("-- All Referral Statuses --"));
}
