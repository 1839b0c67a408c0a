// Text, multiple-choice and status filter views: on a small client table the SQL each adds, run on
// the real server, selects exactly the rows its in-memory test accepts; stored values round-trip and
// damaged ones read as all items; menus fall back to what they offer.
#include "gui/inputs/ClassBarMenuFilterView_MultipleChoice.h"
#include "gui/inputs/ClassBarMenuFilterView_SingleString.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"
#include "gui/inputs/tests/FilterTestSupport.h"

#include "foundation/files/StreamIo.h"
#include "sql/driver/tests/DriverTestSupport.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// One client as both sides see it: SetUp inserts it and the in-memory tests read it by index,
// which is also its ROW_NO.
struct TClientRow {
    bool Deleted;
    bool Active;
    bool Prospect;
    const char *EntityType;
    // Service ids, each in angle brackets, so that 2 can be told from 12 and 21, which contain the
    // same digit.
    const char *Services;
};

const TClientRow Clients[] = {
    {false, true, false, "Personal", "<1><3>"},
    {false, false, true, "Trust", "<2>"},
    {true, true, false, "Personal", ""},
    {true, false, true, "S-Corporation", "<3><12>"},
    {false, true, true, "Partnership", "<12>"},
    {false, false, false, "", "<21>"},
};
constexpr int ClientCount = int(std::size(Clients));

class StatusAndTextFiltersDb : public DriverDatabase
{
protected:
    void SetUp() override
    {
        DriverDatabase::SetUp();
        // Returning from the base SetUp does not stop this one, so a skipped or failed setup must
        // be noticed here before the tables are created.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateSettingsTable(205);
        Exec(QStringLiteral("CREATE TABLE TT_CUSTOMERS (ROW_NO INT NOT NULL, CUSTOMER_DELETED BIT NOT NULL, "
                            "CUSTOMER_ACTIVE BIT NOT NULL, CUSTOMER_PROSPECT BIT NOT NULL, "
                            "CUSTOMER_ENTITY_TYPE VARCHAR(50) NOT NULL, CUSTOMER_SERVICES_PROVIDED TEXT NOT NULL)"));
        // The texts are pasted between single quotes without escaping, so an entry in Clients must
        // not contain a quote.
        for (int i = 0; i < ClientCount; ++i)
            Exec(QStringLiteral("INSERT INTO TT_CUSTOMERS VALUES (%1, %2, %3, %4, '%5', '%6')")
                     .arg(i)
                     .arg(int(Clients[i].Deleted))
                     .arg(int(Clients[i].Active))
                     .arg(int(Clients[i].Prospect))
                     .arg(QLatin1String(Clients[i].EntityType), QLatin1String(Clients[i].Services)));
        FCore.Connect();
    }

    // Fixes the core and the table, so that a test supplies only the step that adds its condition
    // to the query.
    QList<int> Selected(const std::function<void(TSQL_SelectQueryBuilder &)> &AAdd)
    {
        return SelectedRows(FCore, QStringLiteral("TT_CUSTOMERS"), AAdd);
    }

    TSQL_Core FCore {&FSettings, 205};
    TBarMenuFilterManager Manager;
};

/// Hidden views hold a value set by code; visible ones without a menu the same.
class FilterKinds : public ::testing::Test
{
protected:
    TBarMenuFilterManager Manager;
};

// Builds stored values by hand, so that tests can load contents no view would have written. The
// returned array shares its data by reference count and outlives the buffer.
QByteArray Bytes(const std::function<void(QIODevice &)> &AWrite)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    AWrite(buffer);
    return buffer.data();
}

} // namespace

TEST_F(StatusAndTextFiltersDb, StatusConditionsSelectWhatTheInMemoryTestsAccept)
{
    // Every ordinal of every member, plus one outside the enumerations (read as the all value).
    for (qint64 ordinal = 0; ordinal <= 5; ++ordinal) {
        // Ordinals 0 to 4 are used as they are and the last round uses 7, so each view also meets
        // a number that none of the enumerations has.
        const qint64 value = ordinal == 5 ? 7 : ordinal;
        auto *deleted = TBarMenuFilterView_DeletedNonDeletedStatus::AddHidden(&Manager);
        auto *enabled = TBarMenuFilterView_EnabledOrDeletedStatus::AddHidden(&Manager);
        auto *client = TBarMenuFilterView_CustomerStatus::AddHidden(&Manager);
        auto *prospect = TBarMenuFilterView_ProspectStatus::AddHidden(&Manager);
        auto *yesNo = TBarMenuFilterView_YesNoStatus::AddHidden(&Manager);
        // The qualified call goes to the setter of the ordinal base class, which takes a raw
        // number. The typed setters of the views accept only their own enumeration, and here one
        // number has to go to all five.
        for (TBarMenuFilterView_Ordinal *view :
            std::initializer_list<TBarMenuFilterView_Ordinal *> {deleted, enabled, client, prospect, yesNo})
            view->TBarMenuFilterView_Ordinal::SetFilterValue(value, TBarMenuFilterView::fceNo);

        EXPECT_EQ(Selected([&](auto &B) { deleted->AddWhereCondition(B, QStringLiteral("CUSTOMER_DELETED")); }),
            AcceptedRows(ClientCount, [&](int i) { return deleted->EvaluateFilter(Clients[i].Deleted); }))
            << "deleted " << value;
        // The active column stands for "enabled", the prospect column for "disabled".
        EXPECT_EQ(Selected([&](auto &B) {
            enabled->AddWhereCondition(B, QStringLiteral("CUSTOMER_DELETED"), QStringLiteral("CUSTOMER_ACTIVE"), {});
        }),
            AcceptedRows(
                ClientCount, [&](int i) { return enabled->EvaluateFilter(Clients[i].Deleted, Clients[i].Active); }))
            << "enabled " << value;
        // The column now has the opposite sense, while EvaluateFilter still expects "enabled",
        // hence the negation: row 1 has the flag set and is passed as not enabled.
        EXPECT_EQ(Selected([&](auto &B) {
            enabled->AddWhereCondition(B, QStringLiteral("CUSTOMER_DELETED"), {}, QStringLiteral("CUSTOMER_PROSPECT"));
        }),
            AcceptedRows(
                ClientCount, [&](int i) { return enabled->EvaluateFilter(Clients[i].Deleted, !Clients[i].Prospect); }))
            << "disabled " << value;
        // This view and the prospect view take no column names but bring their own, so the test
        // table has to use exactly the names they expect.
        EXPECT_EQ(Selected([&](auto &B) { client->AddWhereCondition(B); }),
            AcceptedRows(
                ClientCount, [&](int i) { return client->EvaluateFilter(Clients[i].Deleted, Clients[i].Active); }))
            << "client " << value;
        EXPECT_EQ(Selected([&](auto &B) { prospect->AddWhereCondition(B); }),
            AcceptedRows(ClientCount, [&](int i) { return prospect->EvaluateFilter(Clients[i].Prospect); }))
            << "prospect " << value;
        EXPECT_EQ(Selected([&](auto &B) { yesNo->AddWhereCondition(B, QStringLiteral("CUSTOMER_ACTIVE")); }),
            AcceptedRows(ClientCount, [&](int i) { return yesNo->EvaluateFilter(Clients[i].Active); }))
            << "yes/no " << value;
    }
}

TEST_F(StatusAndTextFiltersDb, TextAndChoiceConditionsSelectWhatTheInMemoryTestsAccept)
{
    auto *entity = TBarMenuFilterView_SingleString::AddHidden(&Manager);
    // Covers no choice, a text shared by rows 0 and 2, a text of one row and a text of no row. Row
    // 5 has an empty entity type, so an empty filter value also meets an empty column.
    for (const char *value : {"", "Personal", "Trust", "Estate"}) {
        entity->SetFilterValue(QString::fromLatin1(value), TBarMenuFilterView::fceNo);
        EXPECT_EQ(
            Selected([&](auto &B) { AddSingleStringLikeCondition(entity, B, QStringLiteral("CUSTOMER_ENTITY_TYPE")); }),
            AcceptedRows(
                ClientCount, [&](int i) { return entity->EvaluateFilter(QLatin1String(Clients[i].EntityType)); }))
            << value;
    }
    // The SQL side is a LIKE pattern.
    entity->SetFilterValue(QStringLiteral("P%"), TBarMenuFilterView::fceNo);
    // The expected rows are written out, because the wildcard has a meaning only on the server: P%
    // finds Personal in rows 0 and 2 and Partnership in row 4.
    EXPECT_EQ(
        Selected([&](auto &B) { AddSingleStringLikeCondition(entity, B, QStringLiteral("CUSTOMER_ENTITY_TYPE")); }),
        (QList<int> {0, 2, 4}));

    auto *services = TBarMenuFilterView_MultipleChoice::AddHidden(&Manager);
    // {2} must find row 1 only, although rows 3, 4 and 5 hold 12 or 21. {3, 12} finds rows 0, 3
    // and 4, with row 3 matching twice but listed once. {99} finds nothing, and {12, 12} repeats
    // an id.
    const QList<QList<qint64>> sets {{}, {2}, {3, 12}, {1, 21}, {99}, {12, 12}};
    for (const QList<qint64> &set : sets) {
        services->SetFilterValue(set, TBarMenuFilterView::fceNo);
        // This builder is never run. It only shows the text of the condition, which the row lists
        // alone would not reveal.
        TSQL_SelectQueryBuilder probe;
        probe.WhereSQL = QStringLiteral("(1 = 1)");
        services->AddWhereCondition(probe, QStringLiteral("CUSTOMER_SERVICES_PROVIDED"));
        // One comparison for each id, joined by OR, so n ids give n - 1 of them. Repeated ids are
        // not merged: {12, 12} gives one OR. The lower bound of 0 covers the empty set, where size
        // - 1 would be -1.
        EXPECT_EQ(probe.WhereSQL.count(QStringLiteral(" OR ")), std::max<qsizetype>(set.size() - 1, 0));
        EXPECT_EQ(Selected([&](auto &B) {
            B.WhereSQL = QStringLiteral("(1 = 1)");
            services->AddWhereCondition(B, QStringLiteral("CUSTOMER_SERVICES_PROVIDED"));
        }),
            AcceptedRows(
                ClientCount, [&](int i) { return services->EvaluateFilter(QLatin1String(Clients[i].Services)); }))
            << set.size();
    }
}

TEST_F(FilterKinds, StatusValuesDefaultsAndTheirMenus)
{
    auto *client = TBarMenuFilterView_CustomerStatus::AddHidden(&Manager);
    // The all value is not the same number in every view: it is -1 here and 0 for the deleted
    // status below.
    EXPECT_EQ(client->FilterBarButtonTag(), -1);
    EXPECT_EQ(client->GetFilterValue(), csfAll) << "the raw -1 reads as all";
    auto *deleted = TBarMenuFilterView_DeletedNonDeletedStatus::AddHidden(&Manager);
    EXPECT_EQ(deleted->FilterBarButtonTag(), 0);
    // Written by hand in the stored layout, a 32-bit 1 followed by the 64-bit ordinal, because the
    // typed setter could not produce a 7.
    LoadValue(deleted, Bytes([](QIODevice &S) {
        StreamWriteLE<qint32>(S, 1);
        StreamWriteLE<qint64>(S, 7);
    }));
    EXPECT_EQ(deleted->GetFilterValue(), dnfAll) << "an unknown stored ordinal reads as all";
    TSQL_SelectQueryBuilder builder;
    deleted->AddWhereCondition(builder, QStringLiteral("DELETED"));
    // The all value must add nothing. The checks that follow depend on this, since they use the
    // same builder and expect its text to start with the new condition.
    EXPECT_TRUE(builder.WhereSQL.isEmpty());

    auto *enabled = TBarMenuFilterView_EnabledOrDeletedStatus::AddHidden(&Manager);
    enabled->SetFilterValue(edfEnabled, TBarMenuFilterView::fceNo);
    enabled->AddWhereCondition(builder, QStringLiteral("D"), QStringLiteral("E"), QString());
    // One parameter for each named column, D and E. The absent "disabled" column adds neither a
    // parameter nor text.
    EXPECT_EQ(builder.Parameters.size(), 2);
    EXPECT_TRUE(builder.WhereSQL.startsWith(QStringLiteral("([D] = :")));
    EXPECT_TRUE(builder.WhereSQL.contains(QStringLiteral("AND ([E] <> :")));
    // Naming both flag columns is an error, even with an empty first name. Without an exception
    // the next line records the failure, and the handler checks the exact message.
    try {
        enabled->AddWhereCondition(builder, QString(), QStringLiteral("E"), QStringLiteral("X"));
        ADD_FAILURE() << "both flags accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
            QStringLiteral("Invalid parameters AFieldNameEnabled and AFieldNameDisabled in "
                           "TBarMenuFilterView_EnabledOrDeletedStatus.AddWhereCondition"));
    }

    // Registered members added by the short form start on their short defaults.
    TBarMenuFilterViewClassFactory::RegisterBarMenuFilterViewClass(
        tbgmfCustomerStatus, TBarMenuFilterView_CustomerStatus::ViewClass());
    TBarMenuFilterViewClassFactory::RegisterBarMenuFilterViewClass(
        tbgmfYesNoStatus, TBarMenuFilterView_YesNoStatus::ViewClass());
    auto *active = TBarMenuFilterView_CustomerStatus::AddVisible(&Manager, 5, QString(), nullptr, QString());
    auto *yesNo = TBarMenuFilterView_YesNoStatus::AddVisible(&Manager, 6, QString(), nullptr, QString());
    TBarMenuFilterViewClassFactory::Clear();
    // The default depends on how the view was added: the hidden client view above starts on all,
    // this visible one on active.
    EXPECT_EQ(active->GetFilterValue(), csfActive);
    EXPECT_EQ(active->MenuCaption(), QStringLiteral("Client status"));
    EXPECT_EQ(yesNo->GetFilterValue(), ynfAll);
    ASSERT_NE(yesNo->ControlData(), nullptr);
    // The list is read only after loading. It holds the two real choices; the text for all items
    // is kept apart and does not count.
    yesNo->ControlData()->Load();
    const TControlItemList &items = yesNo->ControlData()->ItemList();
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items.Text(0), QStringLiteral("Yes"));
    EXPECT_EQ(items.Text(1), QStringLiteral("No"));
    EXPECT_EQ(yesNo->ControlData()->AllItemsText(), QStringLiteral("-- All Items --"));
}

TEST_F(FilterKinds, StoredTextsAndSetsRoundTripAndDamagedOnesReadAsAllItems)
{
    auto *text = TBarMenuFilterView_SingleString::AddHidden(&Manager);
    // The two last characters lie outside ASCII and one of them outside Latin-1, so any narrowing
    // to 8 bits would show after loading.
    text->SetFilterValue(QStringLiteral("S-Corp \u00e9\u4e2d"), TBarMenuFilterView::fceNo);
    const QByteArray stored = StoredValue(text);
    // A 32-bit 1, the length in characters and then UTF-16, all with the low byte first. The
    // length is 9 and the text takes 18 bytes, 26 in total; the last character, 4E2D, appears as
    // 2d4e.
    EXPECT_EQ(stored.toHex(),
        QByteArray("01000000"
                   "09000000"
                   "53002d0043006f00720070002000e9002d4e"));
    text->SetFilterValue(QString(), TBarMenuFilterView::fceNo);
    LoadValue(text, stored);
    EXPECT_EQ(text->GetFilterValue(), QStringLiteral("S-Corp \u00e9\u4e2d"));
    // In turn: a text cut after its first character, a length cut after two of its four bytes, a
    // length of 2147483647 followed by a single byte, and a length of 0. None of them may leave an
    // old or partial text behind.
    for (const QByteArray &damaged : {stored.left(10), stored.left(6), QByteArray::fromHex("01000000ffffff7f41"),
             QByteArray::fromHex("0100000000000000")}) {
        // Set anew in each round, so that an empty result can only come from the load.
        text->SetFilterValue(QStringLiteral("x"), TBarMenuFilterView::fceNo);
        LoadValue(text, damaged);
        EXPECT_TRUE(text->GetFilterValue().isEmpty()) << damaged.toHex().toStdString();
    }

    auto *set = TBarMenuFilterView_MultipleChoice::AddHidden(&Manager);
    set->SetFilterValue({3, 5, 3}, TBarMenuFilterView::fceNo);
    const QByteArray storedSet = StoredValue(set);
    // Two 32-bit numbers come first, then 8 bytes for each id: 8 + 24 = 32 bytes for three ids.
    EXPECT_EQ(storedSet.size(), 8 + 3 * 8) << "stored unchanged, repetition included";
    set->SetFilterValue({}, TBarMenuFilterView::fceNo);
    LoadValue(set, storedSet);
    EXPECT_EQ(set->GetFilterValues(), (QList<qint64> {3, 5, 3}));
    // In turn: the last id short by two bytes, a count of 2147483647 with no ids after it, and a
    // count of -2. The whole set is given up, so the two complete ids of the first case are not
    // kept either.
    for (const QByteArray &damaged :
        {storedSet.left(30), QByteArray::fromHex("01000000ffffff7f"), QByteArray::fromHex("01000000feffffff")}) {
        set->SetFilterValue({1}, TBarMenuFilterView::fceNo);
        LoadValue(set, damaged);
        EXPECT_TRUE(set->GetFilterValues().isEmpty()) << damaged.toHex().toStdString();
    }
}

TEST_F(FilterKinds, NoticesCompareTextsExactlyAndSetsAsSets)
{
    int notices = 0;
    Manager.SetOnFilterChangeReload(TBarMenuFilterView::TBarFilterChangedEvent([&] { ++notices; }));
    auto *text = TBarMenuFilterView_SingleString::AddHidden(&Manager);
    text->SetFilterValue(QStringLiteral("Trust"), TBarMenuFilterView::fceAuto);
    text->SetFilterValue(QStringLiteral("trust"), TBarMenuFilterView::fceAuto);
    EXPECT_EQ(notices, 2) << "case matters";
    // The value is now the lower-case text, and the in-memory test is as exact as the notice.
    EXPECT_FALSE(text->EvaluateFilter(QStringLiteral("Trust")));

    auto *set = TBarMenuFilterView_MultipleChoice::AddHidden(&Manager);
    set->SetFilterValue({3, 5, 3}, TBarMenuFilterView::fceAuto);
    EXPECT_EQ(notices, 3);
    // Order and repetition do not count as a change, so no notice is sent. The new list is still
    // taken over, as the restored value at the end shows.
    set->SetFilterValue({5, 3}, TBarMenuFilterView::fceAuto);
    EXPECT_EQ(notices, 3) << "the same set";
    set->SetDefaultFilterValue({5, 3, 5});
    EXPECT_TRUE(set->IsDefault());
    // Store must come before Reset, because Restore brings back what was held at that moment, in
    // its order: 5, 3. The reset itself is a real change and sends the fourth notice.
    set->Store();
    set->Reset();
    EXPECT_FALSE(set->IsSet());
    EXPECT_EQ(notices, 4);
    set->Restore();
    EXPECT_EQ(set->GetFilterValues(), (QList<qint64> {5, 3}));
}

namespace {

class TTwoItems : public TControlData
{
public:
    // The ids 2 and 7 differ from the positions 0 and 1, so a mix-up of the two would show. The
    // second caption has an ampersand, which menus treat as a shortcut mark.
    void AddListItems() override
    {
        FItemList.Add(QStringLiteral("A"), 2);
        FItemList.Add(QStringLiteral("B & C"), 7);
    }
};

/// Views with built menus under a filters menu.
class FilterMenus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FiltersBar->ItemLinks().Add(FiltersMenu);
        Manager.SetFiltersBar(FiltersBar);
        Manager.SetFiltersBarSubItem(FiltersMenu);
        Manager.SetOnFilterChangeReload([this] { ++Notices; });
    }
    // Caption and items are set before Build, which creates the buttons from them. The manager
    // takes ownership, so the returned pointer is valid only as long as the manager keeps the
    // view.
    template<class TView> TView *Add(int AGroupIndex)
    {
        auto *view = Manager.Add(
            std::make_unique<TView>(1, tbgmfUnknown, &Manager, FiltersMenu, AGroupIndex, nullptr, nullptr));
        view->SetMenuCaption(QStringLiteral("Services"));
        view->SetControlData(std::make_unique<TTwoItems>());
        view->Build();
        return view;
    }
    // The index is the position in the built menu: 0 is the button for all items, 2 is A and 3 is
    // B & C. An entry that is not a button gives null.
    static TBarButton *Button(TBarMenuFilterView *AView, int AIndex)
    {
        return qobject_cast<TBarButton *>(AView->MenuBarSubItem()->ItemLinks().Item(AIndex));
    }

    // The order of these members matters: the bar and the menu are created from Bars in their
    // initialisers, and the manager, declared later, is destroyed before it.
    TBarManager Bars;
    TBar *FiltersBar = Bars.AddBar(QStringLiteral("Filters"));
    TBarSubItem *FiltersMenu = new TBarSubItem(&Bars);
    TBarMenuFilterManager Manager;
    int Notices = 0;
};

} // namespace

TEST_F(FilterMenus, MenusKeepOnlyWhatTheyOfferAndDescribeTheChoice)
{
    auto *text = Add<TBarMenuFilterView_SingleString>(-1);
    text->SetFilterValue(QStringLiteral("B & C"), TBarMenuFilterView::fceNo);
    EXPECT_TRUE(Button(text, 3)->Down()) << "the caption's doubled & is read as one";
    // The menu offers A, and matching is exact, so the lower-case letter finds no button.
    text->SetFilterValue(QStringLiteral("a"), TBarMenuFilterView::fceNo);
    EXPECT_TRUE(text->GetFilterValue().isEmpty()) << "no button carries it: all items";
    EXPECT_TRUE(Button(text, 0)->Down());
    Button(text, 2)->DisplayAction()->trigger();
    EXPECT_EQ(text->GetFilterValue(), QStringLiteral("A"));

    auto *set = Add<TBarMenuFilterView_MultipleChoice>(0);
    // The click on A above may already have sent notices, so the change is counted from here.
    const int before = Notices;
    // The id that no button offers is dropped and the others are kept, and the whole assignment
    // sends one notice, not one for each id.
    set->SetFilterValue({2, 9, 7}, TBarMenuFilterView::fceAuto);
    EXPECT_EQ(set->GetFilterValues(), (QList<qint64> {2, 7})) << "9 is offered by no button";
    EXPECT_EQ(Notices, before + 1);
    EXPECT_FALSE(Button(set, 0)->Down());
    QString description;
    EXPECT_TRUE(set->GetFilterDescription(description));
    // The description uses the captions of the chosen items, not their ids, and a single
    // ampersand.
    EXPECT_EQ(description, QStringLiteral("(<Services> = \"A\" or <Services> = \"B & C\")"));

    // In this view a click toggles its item and leaves the others alone: {2, 7} becomes {7}, and
    // the next click on the other button empties the set.
    Button(set, 2)->DisplayAction()->trigger();
    EXPECT_EQ(set->GetFilterValues(), (QList<qint64> {7})) << "released A";
    Button(set, 3)->DisplayAction()->trigger();
    EXPECT_TRUE(set->GetFilterValues().isEmpty());
    EXPECT_TRUE(Button(set, 0)->Down()) << "the last release presses all items";
    Button(set, 2)->DisplayAction()->trigger();
    // With only A pressed, the button for all items clears the whole set and releases A, so the
    // two are never down together here.
    Button(set, 0)->DisplayAction()->trigger();
    EXPECT_TRUE(set->GetFilterValues().isEmpty());
    EXPECT_FALSE(Button(set, 2)->Down());
}
