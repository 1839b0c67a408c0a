/*
 * Checks that a description of a filter condition recognizes its item in a grid's filter criteria
 * by column, operator and value, and that a list of descriptions recognizes a list of conditions.
 * The criteria tree is built first and stays unchanged, and the descriptions are compared with it.
 */
#include "gui/GridColumnFilterInfo.h"
#include "platform/widgets/GridColumn.h"

#include <gtest/gtest.h>

using namespace bcv;

TEST(GridColumnFilterInfoTest, DescriptionsRecognizeOnlyWhatTheyDescribe)
{
    TGridFilterCriteria criteria;
    TGridColumn name;
    TGridColumn city;
    // The root holds an OR list with two conditions and, beside it, a single condition on the
    // city.
    TGridFilterCriteriaItemList *search = criteria.Root()->AddItemList(fboOr);
    TGridFilterCriteriaItem *onName = search->AddItem(&name, foLike, Variant(QStringLiteral("%a%")), QString());
    search->AddItem(&city, foLike, Variant(QStringLiteral("%a%")), QString());
    TGridFilterCriteriaItem *status = criteria.Root()->AddItem(&city, foEqual, Variant(qint64(2)), QString());

    TGridColumnFilterInfoItem nameInfo(&name, Variant(QStringLiteral("%a%")), foLike);
    EXPECT_TRUE(nameInfo.IsEqual(onName));
    EXPECT_FALSE(nameInfo.IsEqual(search)) << "a single condition never matches a list";
    EXPECT_TRUE(TGridColumnFilterInfoItem(&city, Variant(qint32(2)), foEqual).IsEqual(status))
        << "numbers compare by value, whatever their width";
    EXPECT_FALSE(TGridColumnFilterInfoItem(&city, Variant(qint32(2)), foNotEqual).IsEqual(status));

    TGridColumnFilterInfoList inOrder(fboOr);
    inOrder.AddItemInfo(std::make_unique<TGridColumnFilterInfoItem>(&name, Variant(QStringLiteral("%a%")), foLike));
    inOrder.AddItemInfo(std::make_unique<TGridColumnFilterInfoItem>(&city, Variant(QStringLiteral("%a%")), foLike));
    EXPECT_TRUE(inOrder.IsEqual(search));
    TGridColumnFilterInfoList swapped(fboOr);
    // The same two conditions in reverse order no longer match, because lists are compared
    // position by position.
    swapped.AddItemInfo(std::make_unique<TGridColumnFilterInfoItem>(&city, Variant(QStringLiteral("%a%")), foLike));
    swapped.AddItemInfo(std::make_unique<TGridColumnFilterInfoItem>(&name, Variant(QStringLiteral("%a%")), foLike));
    EXPECT_FALSE(swapped.IsEqual(search));

    // The list now reads city, name, city. Deleting the city condition removes the first and the
    // last entry and leaves the name.
    swapped.AddItemInfo(std::make_unique<TGridColumnFilterInfoItem>(&city, Variant(QStringLiteral("%a%")), foLike));
    swapped.DeleteItemInfo(&city, foLike, Variant(QStringLiteral("%a%")));
    EXPECT_EQ(swapped.GetItemCount(), 1) << "every matching entry goes";
}
