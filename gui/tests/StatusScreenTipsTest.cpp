/*
 * Checks the screen tip modules that stand behind status values. A table pairs the modules with
 * the tip headers they must hold, in order, and with their answer on showing descriptions.
 * GetDataModule supplies them as shared objects, so the later checks compare pointers to show that
 * one class yields one instance. The user status module is then asked for a hint by value and for
 * combo box items.
 */
#include "gui/StatusScreenTips.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Joins the tip headers in index order, so one string comparison covers their number, order and
// text. An empty header still leaves its separator: "|GUI|Service" begins with a tip without
// header.
QString Headers(const TScreenTipRepositoryDataModule &AModule)
{
    QStringList texts;
    for (int i = 0; i < AModule.strRepository.Count(); ++i)
        texts.append(AModule.strRepository.Item(i).Header.Text);
    return texts.join(QLatin1Char('|'));
}

} // namespace

TEST(StatusScreenTipsTest, ModulesHoldOneTipPerStatusValueAndAnswerShowDescriptions)
{
    const struct {
        TScreenTipRepositoryDataModule *Module;
        const char *Headers;
        bool ShowDescriptions;
    } cases[] = {
        {TScreenTipRepositoryDataModule::GetDataModule<TdmCustomerStatus>(), "Active|Inactive|Deleted", true},
        {TScreenTipRepositoryDataModule::GetDataModule<TdmProspectStatus>(), "Client|Prospect", true},
        {TScreenTipRepositoryDataModule::GetDataModule<TdmYesNoStatus>(), "False|True", false},
        {TScreenTipRepositoryDataModule::GetDataModule<TdmDeletedNonDeletedStatus>(), "False|True", false},
        {TScreenTipRepositoryDataModule::GetDataModule<TdmEnabledOrDeletedStatus>(), "Enabled|Disabled|Deleted", true},
        {TScreenTipRepositoryDataModule::GetDataModule<TdmDefaultStatus>(), "False|True", false},
        {TScreenTipRepositoryDataModule::GetDataModule<TdmUserStatus>(), "Current user|Active user|Inactive user",
            true},
        {TScreenTipRepositoryDataModule::GetDataModule<TdmUserInputOrigin>(), "|GUI|Service|API|PDF Printer", true},
        {TScreenTipRepositoryDataModule::GetDataModule<TdmGlInvoicePublishedStatus>(), "No|Yes", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Headers(*c.Module), c.Headers);
        EXPECT_EQ(c.Module->ShowDescriptions(), c.ShowDescriptions) << c.Headers;
    }
    // One shared instance per module class.
    EXPECT_EQ(TScreenTipRepositoryDataModule::GetDataModule<TdmUserStatus>(), cases[6].Module);
    // Pointers to two different module classes cannot be compared directly, so both are cast to
    // their common base.
    EXPECT_NE(
        static_cast<TScreenTipRepositoryDataModule *>(TScreenTipRepositoryDataModule::GetDataModule<TdmYesNoStatus>()),
        static_cast<TScreenTipRepositoryDataModule *>(
            TScreenTipRepositoryDataModule::GetDataModule<TdmDefaultStatus>()));

    auto *users = TScreenTipRepositoryDataModule::GetDataModule<TdmUserStatus>();
    EXPECT_EQ(users->GetHintText(Variant(qint32(1))), "This is another user (not you)");
    QVector<TImageComboItem> items;
    users->PopulateImageComboBoxItems(items);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(2).Description, "Inactive user");
}
