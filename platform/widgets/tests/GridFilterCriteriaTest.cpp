/*
 * Builds a small filter tree over two columns and counts the Changed signals while conditions are
 * added, removed by column and freed as a branch.
 */
#include "platform/widgets/GridFilterCriteria.h"
#include "platform/widgets/GridColumn.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace bcv;

TEST(GridFilterCriteriaTest, ChangesOfOneUpdateAreAnnouncedOnce)
{
    TGridFilterCriteria criteria;
    TGridColumn status;
    TGridColumn name;
    QSignalSpy spy(&criteria, &TGridFilterCriteria::Changed);
    criteria.BeginUpdate();
    criteria.Root()->AddItem(&status, foEqual, Variant(qint32(1)), QStringLiteral("1"));
    TGridFilterCriteriaItemList *search = criteria.Root()->AddItemList(fboOr);
    search->AddItem(&name, foLike, Variant(QStringLiteral("%a%")), QStringLiteral("\"a\""));
    search->AddItem(&status, foLike, Variant(QStringLiteral("%a%")), QStringLiteral("\"a\""));
    criteria.SetActive(true);
    criteria.EndUpdate();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(criteria.HasItemLinks());

    // Conditions on a column go from nested lists too.
    criteria.RemoveItemsByItemLink(&status);
    // Two conditions on status go, one from the root and one from the OR list, with a single
    // signal. The root keeps the list and the list keeps the condition on name, so both counts are
    // 1.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(criteria.Root()->Count(), 1);
    EXPECT_EQ(search->Count(), 1);

    // This frees the list along with the condition still in it; search must not be used
    // afterwards.
    criteria.FreeNode(search);
    EXPECT_EQ(criteria.Root()->Count(), 0);
    EXPECT_FALSE(criteria.HasItemLinks());
}
