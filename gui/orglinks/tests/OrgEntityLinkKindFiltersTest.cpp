// The relationship-kind filter, combo box and relationship-type ID filter.
#include "gui/orglinks/ClassVDC_OrgEntityLinkKind.h"

#include "gui/BarMenuFilterManager.h"
#include "gui/BarMenuFilterViewClassFactory.h"
#include "sql/driver/SQL_Parameters.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Registers the filter views before each test and clears the registry afterwards, since it is
// static and would carry over into other tests.
class OrgEntityLinkKindFilters : public ::testing::Test
{
protected:
    void SetUp() override { RegisterOrgEntityLinkFilterViews(); }
    void TearDown() override { TBarMenuFilterViewClassFactory::Clear(); }

    // Returns just the condition that a view adds to an empty query, so an empty string means the
    // filter restricts nothing. A null view is allowed and is one of the cases tested.
    static QString Where(const TBarMenuFilterView_OrgEntityLinkKind *AView)
    {
        TSQL_SelectQueryBuilder builder;
        TBarMenuFilterView_OrgEntityLinkKind::AddWhereCondition(AView, builder, QStringLiteral("LINK_KIND"));
        return builder.WhereSQL;
    }

    TBarMenuFilterManager Manager;
};

TEST_F(OrgEntityLinkKindFilters, TheKindFilterPassesOneKindOrAll)
{
    // The filter functions are static and take the view as an argument, so a caller without a
    // filter can pass null and gets the same result as with all kinds.
    EXPECT_TRUE(TBarMenuFilterView_OrgEntityLinkKind::EvaluateFilter(nullptr, elkUsers));
    EXPECT_EQ(TBarMenuFilterView_OrgEntityLinkKind::GetFilterValue(nullptr), elkfAll);
    EXPECT_TRUE(Where(nullptr).isEmpty());

    auto *hidden = TBarMenuFilterView_OrgEntityLinkKind::AddHidden(&Manager);
    EXPECT_EQ(hidden->ControlData(), nullptr) << "a hidden view has no menu";
    EXPECT_EQ(hidden->FilterType(), tbgmfOrgEntityLinkKind);
    EXPECT_EQ(hidden->MenuCaption(), QStringLiteral("Relationship kind"));
    EXPECT_EQ(TBarMenuFilterView_OrgEntityLinkKind::GetFilterValue(hidden), elkfAll);
    EXPECT_TRUE(Where(hidden).isEmpty()) << "all kinds add no condition";

    // From here the view lets one kind through, both when a single value is evaluated and in the
    // SQL condition.
    hidden->SetFilterValue(elkfClientUser, TBarMenuFilterView::fceNo);
    EXPECT_TRUE(TBarMenuFilterView_OrgEntityLinkKind::EvaluateFilter(hidden, elkClientUser));
    EXPECT_FALSE(TBarMenuFilterView_OrgEntityLinkKind::EvaluateFilter(hidden, elkUsers));
    EXPECT_TRUE(Where(hidden).contains(QStringLiteral("LINK_KIND"))) << Where(hidden).toStdString();

    auto *visible = TBarMenuFilterView_OrgEntityLinkKind::AddVisible(&Manager, 5, QStringLiteral("Kind"), nullptr, {});
    ASSERT_NE(visible->ControlData(), nullptr);
    // The items are read only after Load, which is called directly because no menu is opened here.
    visible->ControlData()->Load();
    const TControlItemList &items = visible->ControlData()->ItemList();
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(QStringList({items.Text(0), items.Text(1)}), QStringList({"User/User", "Client/User"}));
    // The IDs are the link kinds themselves: 9 for User/User and 10 for Client/User.
    EXPECT_EQ(QList<qint64>({items.ID(0), items.ID(1)}), QList<qint64>({9, 10}));
    EXPECT_EQ(visible->ControlData()->AllItemsText(), QStringLiteral("-- All --"));

    auto *type = TBarMenuFilterView_OrgEntityLinkTypeID::AddHidden(&Manager);
    EXPECT_EQ(type->FilterType(), tbgmfOrgEntityLinkTypeID);
    EXPECT_EQ(type->MenuCaption(), QStringLiteral("Relationship type"));
    // The lookup by filter type works because SetUp has registered the class under it.
    EXPECT_EQ(TBarMenuFilterViewClassFactory::GetBarMenuFilterViewClassByType(tbgmfOrgEntityLinkKind),
        TBarMenuFilterView_OrgEntityLinkKind::ViewClass());
}

TEST_F(OrgEntityLinkKindFilters, TheKindComboOffersTheTwoKindsInOrder)
{
    // The data object is loaded on its own, with no combo box attached. Its two kinds match the
    // filter's, but its text for all of them is longer.
    TInputControlData_OrgEntityLinkKind data(ctEditControl);
    data.Load();
    ASSERT_EQ(data.ItemList().Count(), 2);
    EXPECT_EQ(data.ItemList().Text(0), QStringLiteral("User/User"));
    EXPECT_EQ(data.ItemList().ID(1), elkClientUser);
    EXPECT_EQ(data.AllItemsText(), QStringLiteral("-- All Relationship Kinds --"));
}

} // namespace
