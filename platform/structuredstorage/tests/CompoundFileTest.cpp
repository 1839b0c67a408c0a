/*
 * Checks that a tree survives being built into bytes and opened again, and that damaged bytes are
 * refused with an exception. Both tests make their valid file with BuildCompoundFile, so writing
 * and reading are checked against each other and no sample file is needed.
 */
#include "platform/structuredstorage/CompoundFile.h"

#include <gtest/gtest.h>

using namespace bcv;

TEST(CompoundFile, BuiltTreeReadsBackInCompoundFileOrder)
{
    TCompoundNode root;
    root.IsStorage = true;
    TCompoundNode sub {QStringLiteral("Storage"), true, {}, {{QStringLiteral("inner"), false, QByteArray("xyz"), {}}}};
    // The children are given out of order. Their name lengths are 4, 5, 2 and 7, so reading must
    // give cc, bbbb, AAAAA, Storage; no two lengths are equal, so letter case does not decide
    // here.
    root.Children = {{QStringLiteral("bbbb"), false, QByteArray(5000, 'b'), {}},
        {QStringLiteral("AAAAA"), false, QByteArray("a"), {}}, {QStringLiteral("cc"), false, QByteArray(), {}}, sub};
    const QByteArray bytes = BuildCompoundFile(root);

    const std::unique_ptr<TCompoundStorage> file = TCompoundStorage::Open(bytes);
    QStringList names;
    for (const TCompoundStorage::TElement &element : file->Elements())
        names.append(element.Name);
    EXPECT_EQ(names,
        QStringList(
            {QStringLiteral("cc"), QStringLiteral("bbbb"), QStringLiteral("AAAAA"), QStringLiteral("Storage")}));
    QByteArray data;
    ASSERT_TRUE(file->ReadStream(QStringLiteral("bbbb"), data));
    EXPECT_EQ(data, QByteArray(5000, 'b'));
    EXPECT_FALSE(file->ReadStream(QStringLiteral("missing"), data));
    const std::unique_ptr<TCompoundStorage> storage = file->OpenStorage(QStringLiteral("Storage"));
    // Ends the test on a null pointer, which the next line would dereference.
    ASSERT_TRUE(storage);
    ASSERT_TRUE(storage->ReadStream(QStringLiteral("inner"), data));
    EXPECT_EQ(data, QByteArray("xyz"));
    EXPECT_FALSE(file->OpenStorage(QStringLiteral("bbbb")));

    // The copy of a subtree is a compound file of its own.
    const QByteArray copy = BuildCompoundFile(storage->ToNode());
    // The subtree's root is Storage itself, so its one child, inner, is counted.
    EXPECT_EQ(TCompoundStorage::Open(copy)->Elements().size(), 1);
}

TEST(CompoundFile, DamagedBytesAreRefused)
{
    TCompoundNode root {QString(), true, {}, {{QStringLiteral("s"), false, QByteArray(100, 's'), {}}}};
    const QByteArray bytes = BuildCompoundFile(root);
    for (const QByteArray &damaged : {QByteArray(), QByteArray("not a compound file"), bytes.left(512)})
        EXPECT_THROW(TCompoundStorage::Open(damaged), ECompoundFileError);
}
