// Row-model streams: the exact bytes of a row, the versions the readers accept, table and identity
// table round trips, and the refusals of damaged streams.
#include "foundation/files/StreamIo.h"
#include "sql/rows/ClassSQL_Table.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Saves rows, field lists and tables to memory buffers, loads them into empty objects and compares
// values, bytes and error texts. Save and Load wrap the stream calls, and MessageOf turns an
// exception into its text so that a refusal can be compared like a value. Damaged input is made by
// patching good bytes, either kRowBytes or a stream just saved. MakeItem is the creator handed to
// some tables and so decides the fields and defaults of the rows they read. The rows and tables
// get a null core, so no database is involved.
QString MessageOf(const std::function<void()> &AAction)
{
    try {
        AAction();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

template<typename TObject> QByteArray Save(TObject &AObject)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    AObject.SaveToStream(buffer);
    return buffer.data();
}

// The static type of AObject picks the reader; the refusal cases below depend on this to read a
// record as a bare field list.
template<typename TObject> void Load(TObject &AObject, const QByteArray &ABytes)
{
    QBuffer buffer;
    buffer.setData(ABytes);
    buffer.open(QIODevice::ReadOnly);
    AObject.LoadFromStream(buffer);
}

// Row version 1 of table "T" with identity "ID" at index 0, no deleted flag, one field ID = 5.
const QByteArray kRowBytes = QByteArray::fromHex("02fcfbfa0100" // row label, version 1
                                                 "0200000054000400000049004400" // "T", "ID"
                                                 "00000000" // identity index 0
                                                 "00000000ffffffff" // deleted name "", index -1
                                                 "00000000ffffffff" // reserved text, reserved -1
                                                 "0afcfbfa010001000000" // field list version 1, one field
                                                 "09fcfbfa0100" // field label, version 1
                                                 "01fcfbfa01000400000049004400" // parameter: label, version, "ID"
                                                 "14000500000000000000" // Int64 5
                                                 "19000000"); // ftLargeint

/// A creator row class: table ITEMS, identity II_ID (index kept), deleted flag II_DELETED, a text and a
/// money field with non-Null defaults so that a stream's missing fields show.
std::unique_ptr<TSQL_Record> MakeItem()
{
    // Static, so the rows made by later calls are given the same index variables.
    static int idIdx = -1, delIdx = -1, textIdx = -1, moneyIdx = -1;
    auto row = std::make_unique<TSQL_Record>(nullptr, QStringLiteral("ITEMS"), QStringLiteral("II_ID"), 0, idIdx,
        QStringLiteral("II_DELETED"), false, delIdx, 4);
    row->AddField(QStringLiteral("II_TEXT"), ftWideString, Variant(QStringLiteral("default")), textIdx);
    row->AddField(QStringLiteral("II_RATE"), ftCurrency, Variant(Currency::FromInt(1)), moneyIdx);
    return row;
}

TEST(RowModelStream, ARowIsWrittenByteForByteAndReadBack)
{
    int idx = -1;
    TSQL_Record row(nullptr, QStringLiteral("T"), QStringLiteral("ID"), 5, idx, QString(), false, idx, 1);
    // Compared as hex so that a mismatch prints readable bytes.
    EXPECT_EQ(Save(row).toHex(), kRowBytes.toHex());

    // Starts without a table name or fields, so the values checked below can come from nowhere but
    // the stream.
    TSQL_Record read(nullptr, 1);
    Load(read, kRowBytes);
    EXPECT_EQ(read.TableName(), QStringLiteral("T"));
    EXPECT_EQ(read.IdentityIndex(), 0);
    EXPECT_EQ(read.DeletedIndex(), -1) << "0xFFFFFFFF reads back as -1";
    EXPECT_EQ(read.GetIdentityValue(), 5);
    EXPECT_EQ(Save(read), kRowBytes);
}

TEST(RowModelStream, AFieldReadBackHasNoColumnNameAndAllFlags)
{
    TSQL_Fields fields(2);
    // A is given what must not survive the stream: it is not persistent, has a column name of its
    // own and, after ResetModified, is not marked modified. The reader leaves the column name
    // empty and sets all three flags.
    fields.AddNonPersistentField(QStringLiteral("A"), ftWideString, Variant(QStringLiteral("ä😀")));
    // The length is passed because the first byte is zero; without it the literal would end there
    // and give an empty value.
    fields.AddField(QStringLiteral("B"), ftBlob, Variant(QByteArray("\x00\x01\xff", 3)));
    fields.SetColumnName(QStringLiteral("A"), QStringLiteral("COL"));
    fields.ResetModified();
    TSQL_Fields read(2);
    Load(read, Save(fields));
    ASSERT_EQ(read.GetFieldCount(), 2);
    const TSQL_Field *a = read.GetField(0);
    EXPECT_EQ(a->Value, Variant(QStringLiteral("ä😀")));
    EXPECT_TRUE(a->ColumnName.isEmpty());
    EXPECT_TRUE(a->Modified && a->Selectable && a->Updateable);
    EXPECT_EQ(read.GetField(1)->Value, Variant(QByteArray("\x00\x01\xff", 3)));
    EXPECT_EQ(read.GetField(1)->DataType, ftBlob);
    EXPECT_EQ(read.IdentityIndex(), -1) << "version 1 carries no identity data";
}

TEST(RowModelStream, ReadersAcceptVersionTwoAndRefuseOthers)
{
    // Field list version 2: identity "ID" at 0, deleted "D" at 1, reserved parts, no fields.
    const QByteArray fieldsV2 = QByteArray::fromHex("0afcfbfa0200"
                                                    "040000004900440000000000"
                                                    "0200000044000100000000000000ffffffff"
                                                    "00000000");
    TSQL_Fields fields(1);
    Load(fields, fieldsV2);
    EXPECT_EQ(fields.IdentityName(), QStringLiteral("ID"));
    EXPECT_EQ(fields.IdentityIndex(), 0);
    EXPECT_EQ(fields.DeletedName(), QStringLiteral("D"));
    EXPECT_EQ(fields.DeletedIndex(), 1);

    // Row version 2: the table name, then a field list of either version.
    TSQL_Record row(nullptr, 1);
    // The version 2 row carries no identity or deleted data of its own before the list, so the
    // name "D" checked below comes from fieldsV2.
    Load(row, QByteArray::fromHex("02fcfbfa0200") + QByteArray::fromHex("020000005400") + fieldsV2);
    EXPECT_EQ(row.TableName(), QStringLiteral("T"));
    EXPECT_EQ(row.DeletedName(), QStringLiteral("D"));

    QByteArray v3 = fieldsV2;
    // Byte 4 follows the four label bytes and is the low byte of the version, so 2 becomes 3 and
    // the label stays valid.
    v3[4] = 3;
    QByteArray wrongLabel = kRowBytes;
    wrongLabel[0] = 0x03;
    QByteArray wrongFieldLabel = kRowBytes;
    // The field label lies inside the row, after the row header and the list header, so it is
    // searched for instead of counted out.
    wrongFieldLabel[kRowBytes.indexOf(QByteArray::fromHex("09fcfbfa"))] = 0x08;
    QByteArray wrongFieldVersion = kRowBytes;
    // Four bytes past the start of the field label is the low byte of the field's version.
    wrongFieldVersion[kRowBytes.indexOf(QByteArray::fromHex("09fcfbfa")) + 4] = 2;
    // Row picks the reader: the whole record, or just its field list. The last case cuts two of
    // the four bytes of the closing data type, so the stream ends in the middle of a value.
    const struct {
        QByteArray Bytes;
        bool Row;
        const char *Message;
    } cases[] = {
        {v3, false, "Failed to read fields from stream: invalid fields version"},
        {kRowBytes, false, "Failed to read fields from stream: invalid fields label"},
        {wrongLabel, true, "Failed to read record from stream: invalid record label"},
        {QByteArray::fromHex("02fcfbfa0300"), true, "Failed to read record from stream: invalid record version"},
        {wrongFieldLabel, true, "Failed to read field from stream: invalid field label"},
        {wrongFieldVersion, true, "Failed to read field from stream: invalid field version"},
        {kRowBytes.left(kRowBytes.size() - 2), true, "Stream read error"},
    };
    for (const auto &c : cases) {
        // A new target for each case, so that nothing left from a refused read can affect the next
        // one.
        TSQL_Record target(nullptr, 1);
        EXPECT_EQ(MessageOf([&] {
            // The cast calls the field list reader on the same object; given kRowBytes, that
            // reader meets a row label and refuses it.
            if (c.Row)
                Load(target, c.Bytes);
            else
                Load(static_cast<TSQL_Fields &>(target), c.Bytes);
        }),
            QString::fromUtf8(c.Message));
    }
}

TEST(RowModelStream, ATableRoundTripsByteForByteAndRowsComeBackOfTheCreatorsClass)
{
    TSQL_Table table(nullptr, MakeItem, QStringLiteral("ITEMS"), QStringLiteral("II_ID"), QStringLiteral("II_DELETED"),
        QStringLiteral("INVOICE_ID"), 12);
    // Out of order on purpose: a table that sorted by identity would put 1 first, and the check on
    // item 0 would fail.
    for (qint64 id : {3, 1, 2}) {
        auto row = MakeItem();
        row->SetIdentityValue(id);
        row->SetStringByName(QStringLiteral("II_TEXT"), QStringLiteral("item %1").arg(id));
        // The raw amount counts ten-thousandths, so identity 3 gets 37035, which is 3.7035.
        row->SetMoneyByName(QStringLiteral("II_RATE"), Currency::FromRaw(id * 12345));
        // With true the table takes over the released row; rows added with false below stay with
        // the test.
        table.AddRecord(row.release(), true);
    }
    const QByteArray bytes = Save(table);

    // The field count before each row only sizes the new row: a damaged one allocates nothing huge.
    QByteArray damaged = bytes;
    // Finds the first row's label and version and steps back over the four-byte count before them.
    // The patch makes that count 2147483647, while the row itself stays intact.
    const qsizetype firstRow = damaged.indexOf(QByteArray::fromHex("02fcfbfa0100")) - 4;
    damaged.replace(firstRow, 4, QByteArray::fromHex("ffffff7f"));
    // Has no creator and no names: the table name, the key names and the fields of its rows come
    // from the stream.
    TSQL_Table plain(nullptr, {}, QString(), QString(), QString(), QString(), 0);
    Load(plain, damaged);
    EXPECT_EQ(plain.GetCount(), 3);
    // Loads into the table that already holds these three identities, so the rows of the first
    // load must be gone before the new ones are added.
    Load(plain, bytes);
    EXPECT_EQ(plain.TableName(), QStringLiteral("ITEMS"));
    EXPECT_EQ(plain.ForeignKeyName(), QStringLiteral("INVOICE_ID"));
    EXPECT_EQ(plain.ForeignKeyValue(), 12);
    ASSERT_EQ(plain.GetCount(), 3);
    EXPECT_EQ(plain.GetItem(0)->GetIdentityValue(), 3) << "row order kept";
    EXPECT_EQ(plain.GetItem(2)->SQL_Table(), &plain) << "rows the table reads are its own";
    EXPECT_EQ(Save(plain), bytes);

    // A creator's rows take the stream's values by name; fields the stream lacks keep their defaults.
    auto reduced = MakeItem();
    reduced->SetIdentityValue(8);
    // Has an identity and II_TEXT but no II_DELETED and no II_RATE, so the row read back takes two
    // values from the stream and two from MakeItem.
    TSQL_Record stored(nullptr, QStringLiteral("ITEMS"), QStringLiteral("II_ID"), 8, QString(), false, 2);
    stored.AddField(QStringLiteral("II_TEXT"), ftWideString, Variant(QStringLiteral("from stream")));
    TSQL_Table source(nullptr, {}, QStringLiteral("ITEMS"), QStringLiteral("II_ID"), QString(), QString(), 0);
    // Not handed over, since stored is a local variable; it is declared before source and so
    // outlives it.
    source.AddRecord(&stored, false);
    TSQL_Table target(nullptr, MakeItem, QString(), QString(), QString(), QString(), 0);
    Load(target, Save(source));
    ASSERT_EQ(target.GetCount(), 1);
    const TSQL_Record *item = target.GetItem(0);
    EXPECT_EQ(item->GetFieldCount(), 4);
    EXPECT_EQ(item->GetStringByName(QStringLiteral("II_TEXT")), QStringLiteral("from stream"));
    // The stream has no II_RATE, so this is the 1 that MakeItem declares.
    EXPECT_EQ(item->GetMoneyByName(QStringLiteral("II_RATE")), Currency::FromInt(1));
    EXPECT_EQ(item->GetIdentityValue(), 8);
}

TEST(RowModelStream, ADuplicateIdentityStopsTheReadAfterTheFirstRow)
{
    TSQL_Table source(nullptr, {}, QStringLiteral("ITEMS"), QStringLiteral("II_ID"), QString(), QString(), 0);
    auto first = MakeItem(), second = MakeItem();
    first->SetIdentityValue(4);
    second->SetIdentityValue(5);
    source.AddRecord(first.get(), false);
    source.AddRecord(second.get(), false);
    second->SetIdentityValue(4); // the table keeps its key 5; the stream now holds 4 twice
    const QByteArray bytes = Save(source);
    // The two rows are declared after source and would be destroyed before it; clearing drops its
    // pointers to them while they still exist.
    source.Clear();

    TSQL_Table target(nullptr, {}, QString(), QString(), QString(), QString(), 0);
    EXPECT_EQ(MessageOf([&] { Load(target, bytes); }),
        QStringLiteral("Key already exists in TStdUniqueKeyGenericDictionary<TKey, TValue>.Add"));
    // The read is not undone on failure: the row added before the duplicate stays in the table.
    EXPECT_EQ(target.GetCount(), 1);

    QByteArray wrong = bytes;
    wrong[4] = 2;
    EXPECT_EQ(MessageOf([&] { Load(target, wrong); }),
        QStringLiteral("Failed to read table from stream: invalid table version"));
    // A row stream given to the table reader fails at the label, before a version is looked at.
    EXPECT_EQ(MessageOf([&] { Load(target, kRowBytes); }),
        QStringLiteral("Failed to read table from stream: invalid table label"));
    EXPECT_EQ(target.GetCount(), 0) << "a read empties the table first";
}

TEST(RowModelStream, AnIdentityTableContinuesAfterItsStoredCounter)
{
    TSQL_IdentityTable items(nullptr, MakeItem, QStringLiteral("ITEMS"), QStringLiteral("II_ID"),
        QStringLiteral("II_DELETED"), QString(), true, 0);
    // The rows arrive without an identity, and the table numbers them -1, -2 and -3 from its
    // counter.
    for (int i = 0; i < 3; ++i)
        items.AddRecord(MakeItem().release(), true);
    // Removes the newest row, so the counter (3) and the number of rows (2) differ from here on.
    items.DeleteRecordByEntityID(-3);
    const QByteArray bytes = Save(items);
    // Fourteen bytes: four of label, two of version and eight of counter.
    EXPECT_EQ(bytes.left(14).toHex(), QByteArray("06fcfbfa01000300000000000000")) << "label, version, counter 3";

    TSQL_IdentityTable read(nullptr, MakeItem, QString(), QString(), QString(), QString(), true, 0);
    Load(read, bytes);
    EXPECT_EQ(read.LastUsedId(), 3);
    EXPECT_EQ(read.GetCount(), 2);
    // The rows left are -1 and -2, so numbering from them would give -3 again; the stored counter
    // makes it -4.
    EXPECT_EQ(read.AddRecord(MakeItem().release(), true), -4);
    // Skips the six bytes of label and version, which leaves the counter, now 4.
    EXPECT_EQ(Save(read).mid(6, 8).toHex(), QByteArray("0400000000000000"));

    QByteArray wrong = bytes;
    wrong[0] = 0x07;
    EXPECT_EQ(
        MessageOf([&] { Load(read, wrong); }), QStringLiteral("Failed to read table from stream: invalid table label"));
    wrong = bytes;
    wrong[4] = 2;
    EXPECT_EQ(MessageOf([&] { Load(read, wrong); }),
        QStringLiteral("Failed to read table from stream: invalid table version"));
}

} // namespace
