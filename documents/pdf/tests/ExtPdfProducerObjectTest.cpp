/*
 * Exercises the store that holds PDF fragments before they are written: adding, deleting and
 * finding objects, copying an object with what it refers to, saving and loading one object as a
 * binary record, and giving an object a new number. Headers name other objects by markers such as
 * "##1 0##", object number then generation, and lookups use the same pair packed by MakeJointID.
 * The tests build their own documents, so they share no state.
 */
#include "documents/pdf/ExtPdfProducerObject.h"

#include "foundation/core/Exception.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {

// AddObject returns null for a taken id and the result is used at once, so callers must pass an id
// that is still free in the document.
TExtPdfProducerObject *AddWithHeader(
    TExtPdfProducerDocument &ADocument, qint32 AID, TExtPdfObjectType AType, const QByteArray &AHeader)
{
    TExtPdfProducerObject *object = ADocument.AddObject(AID, 0, AType);
    object->AppendHeader(AHeader);
    return object;
}

} // namespace

TEST(ExtPdfProducerDocument, AddObjectRefusesATakenIdAndKeepsOrder)
{
    TExtPdfProducerDocument document;
    ASSERT_NE(document.AddObject(4, 0, otPage), nullptr);
    ASSERT_NE(document.AddObject(1, 0, otFont), nullptr);
    // The key is number and generation together: (4, 0) is refused even for another type, while
    // (4, 1) counts as a separate object.
    EXPECT_EQ(document.AddObject(4, 0, otImage), nullptr);
    EXPECT_NE(document.AddObject(4, 1, otImage), nullptr);
    document.DeleteObject(MakeJointID(1, 0));
    const auto objects = document.Objects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->GetJointID(), MakeJointID(4, 0));
    EXPECT_EQ(objects[1]->GetJointID(), MakeJointID(4, 1));
    EXPECT_EQ(document.GetObjectByID(MakeJointID(1, 0), false), nullptr);
    try {
        document.GetObjectByID(MakeJointID(1, 0), true);
        FAIL();
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("ObjectID=(1 0) not found in TExtPdfProducerDocument.GetObjectByID"));
    }
}

TEST(ExtPdfProducerDocument, CopyObjectFollowsReferencesOnceAndKeepsIdentity)
{
    TExtPdfProducerDocument source;
    // The references form cycles: 0 names 1 and 2, 1 names 0, and 2 names 0 and 1. Nothing names
    // 3, so a copy started at 0 must end with exactly three objects.
    AddWithHeader(source, 0, otPage, "<</Type /Page /Contents ##1 0## /Resources <</XObject <</I ##2 0##>> >> >>");
    AddWithHeader(source, 1, otPageContents, "<</Length 0 /Back ##0 0##>>");
    AddWithHeader(source, 2, otImage, "<</Page ##0 0## /SMask ##1 0##>>");
    AddWithHeader(source, 3, otFont, "<</Unused true>>");

    for (const bool keep : {false, true}) {
        TExtPdfProducerDocument target;
        target.CopyObject(*source.GetObjectByID(MakeJointID(0, 0), true), keep);
        const auto copies = target.Objects();
        ASSERT_EQ(copies.size(), 3u);
        for (TExtPdfProducerObject *copy : copies) {
            // The lookup throws for an unknown id, so a copy that had changed its number would
            // fail here.
            TExtPdfProducerObject *original = source.GetObjectByID(copy->GetJointID(), true);
            EXPECT_EQ(copy->Header(), original->Header());
            EXPECT_EQ(copy->IsClone(*original), !keep);
        }
    }

    // An object already held under the id stands for it, and its references are not followed.
    TExtPdfProducerDocument target;
    AddWithHeader(target, 0, otPage, "<</Other true>>");
    target.CopyObject(*source.GetObjectByID(MakeJointID(0, 0), true), false);
    EXPECT_EQ(target.ObjectCount(), 1);
}

TEST(ExtPdfProducerDocument, CopyFromRefusesAnotherType)
{
    TExtPdfProducerDocument document;
    TExtPdfProducerObject *page = document.AddObject(0, 0, otPage);
    TExtPdfProducerObject *font = document.AddObject(1, 0, otFont);
    EXPECT_THROW(page->CopyFrom(*font, false), Exception);
}

TEST(ExtPdfProducerDocument, SwapRecordRoundTrip)
{
    TExtPdfProducerDocument document;
    TExtPdfProducerObject *object = AddWithHeader(document, 7, otImage, "<</Width 1 /SMask ##8 2##>>");
    // The length is passed because the data begins with a zero byte; without it the array would
    // end there and be empty.
    object->AppendStream(QByteArray("\x00\x01\xFF", 3));
    // Fills the reference list from the header marker. No object (8, 2) exists here, so the list
    // holds ids and not resolved objects.
    object->ParseReferences();
    TExtPdfProducerObject *plain = document.AddObject(9, 1, otFont);

    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadWrite);
    object->SaveToStream(buffer);
    // Two records lie back to back, the second without header, stream or references, so each load
    // must stop exactly at the end of its own record.
    plain->SaveToStream(buffer);
    buffer.seek(0);

    TExtPdfProducerObject loaded(nullptr, 0, 0, otUnknown);
    loaded.LoadFromStream(buffer, nullptr);
    EXPECT_EQ(loaded.GetJointID(), object->GetJointID());
    EXPECT_EQ(loaded.Type(), otImage);
    EXPECT_TRUE(loaded.IsClone(*object));
    EXPECT_EQ(loaded.Header(), object->Header());
    ASSERT_NE(loaded.AcquireStream(), nullptr);
    EXPECT_EQ(*loaded.AcquireStream(), QByteArray("\x00\x01\xFF", 3));
    ASSERT_NE(loaded.References(), nullptr);
    EXPECT_EQ(*loaded.References(), std::vector<qint64> {MakeJointID(8, 2)});

    // The same object is loaded again while it still holds the image's stream and references; both
    // must be gone afterwards.
    loaded.LoadFromStream(buffer, nullptr);
    EXPECT_EQ(loaded.GetJointID(), MakeJointID(9, 1));
    EXPECT_FALSE(loaded.HasStream());
    EXPECT_EQ(loaded.References(), nullptr);
    EXPECT_EQ(buffer.pos(), buffer.size());
}

TEST(ExtPdfProducerDocument, BumpObjectRenamesMarkersEverywhere)
{
    TExtPdfProducerDocument document;
    for (qint32 id = 0; id <= 4; ++id)
        AddWithHeader(document, id, otUnknown, "<</Ref ##3 0## /Self " + QByteArray::number(id) + ">>");
    // Numbers 0 to 4 are taken, so object 3 becomes 5, and the marker in object 0 changes from
    // "##3 0##" to "##5 0##".
    document.BumpObject(3, 0);
    EXPECT_FALSE(document.HasObjectByID(MakeJointID(3, 0)));
    TExtPdfProducerObject *bumped = document.GetObjectByID(MakeJointID(5, 0), true);
    EXPECT_EQ(bumped->ID(), 5);
    EXPECT_EQ(bumped->Header(), QByteArray("<</Ref ##3 0## /Self 3>>")); // its own header is not rewritten
    EXPECT_EQ(document.GetObjectByID(MakeJointID(0, 0), true)->Header(), QByteArray("<</Ref ##5 0## /Self 0>>"));
}
