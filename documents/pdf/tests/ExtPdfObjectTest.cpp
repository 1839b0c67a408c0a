/*
 * Tests how a PDF object's header text is scanned and edited in place. References to other objects
 * are held in the header as markers such as "##5 0##", and the tests follow them from parsing or
 * injection through renaming, replacement and deletion, along with the list of referenced ids that
 * goes with them. Several edits depend on whether that list exists yet, so the order of calls
 * within a test matters. The last test covers the object's stream.
 */
#include "documents/pdf/ExtPdfObject.h"

#include "foundation/core/Exception.h"

#include <gtest/gtest.h>

using namespace bcv;

TEST(ExtPdfObject, FieldScanFindsFieldsTypeAndMarkers)
{
    TExtPdfObject object(1, 0, otUnknown);
    object.AppendHeader("<< /Type /Page /Parent ##2 0## /Contents ##5 0## >>");
    object.ParseFields();
    EXPECT_EQ(object.Type(), otPage);
    TExtPdfObject::TFieldRecord field;
    // A name followed directly by another name has no value, which ValueStart 0 records. That
    // holds for /Type, followed by /Page, and for /Page itself, which is scanned as a field too
    // and is followed by /Parent.
    ASSERT_TRUE(object.FindField("Type", field));
    EXPECT_EQ(field.ValueStart, 0);
    ASSERT_TRUE(object.FindField("Page", field));
    EXPECT_EQ(field.ValueStart, 0);
    EXPECT_EQ(object.GetFieldValue("Parent"), QByteArray("##2 0##"));
    EXPECT_EQ(object.GetFieldValue("Contents"), QByteArray("##5 0##"));

    qint64 reference = 0;
    ASSERT_TRUE(object.GetFieldReference("Contents", reference));
    EXPECT_EQ(reference, MakeJointID(5, 0));

    object.ParseReferences();
    ASSERT_NE(object.References(), nullptr);
    EXPECT_EQ(*object.References(), (std::vector<qint64> {MakeJointID(2, 0), MakeJointID(5, 0)}));
}

// /XObject after /Type leaves the type unknown, and /Subtype /Image doesn't change that. The
// second header shows that names need no spaces between them.
TEST(ExtPdfObject, TypeDetectionOnlyByTheNameAfterType)
{
    TExtPdfObject image(1, 0, otUnknown);
    image.AppendHeader("<< /Type /XObject /Subtype /Image >>");
    image.ParseFields();
    EXPECT_EQ(image.Type(), otUnknown);
    TExtPdfObject pages(1, 0, otUnknown);
    pages.AppendHeader("<</Type/Pages/Kids [##3 0##]>>");
    pages.ParseFields();
    EXPECT_EQ(pages.Type(), otPages);
}

TEST(ExtPdfObject, FieldReferenceNeedsExactlyOneMarker)
{
    // Outer spaces are allowed, but the value must be one complete marker with two numbers. The
    // last row fails because 99999999999 does not fit a 32-bit object number.
    const struct {
        const char *Value;
        bool Expected;
    } cases[] = {
        {"##5 0##", true},
        {"  ##12 3##  ", true},
        {"5 0 R", false},
        {"##5 0## ##6 0##", false},
        {"## 0##", false},
        {"##5x 0##", false},
        {"##99999999999 0##", false},
    };
    for (const auto &c : cases) {
        TExtPdfObject object(1, 0, otUnknown);
        object.AppendHeader(QByteArray("<< /Contents ") + c.Value + " >>");
        qint64 reference = 0;
        EXPECT_EQ(object.GetFieldReference("Contents", reference), c.Expected) << c.Value;
    }
}

TEST(ExtPdfObject, SetFieldValuePadsAndRefusesLongerValues)
{
    TExtPdfObject object(1, 0, otUnknown);
    object.AppendHeader("<< /Parent ##12 0## /Count 3 >>");
    const QByteArray before = object.Header();
    EXPECT_TRUE(object.SetFieldValue("Parent", "2 0 R"));
    // "##12 0##" has 8 characters and "2 0 R" has 5, so three spaces are added and the positions
    // of later fields stay valid. A longer value, such as "12" over "3", is refused and the header
    // is left alone.
    EXPECT_EQ(object.Header(), QByteArray("<< /Parent 2 0 R    /Count 3 >>"));
    EXPECT_EQ(object.Header().size(), before.size());
    const QByteArray padded = object.Header();
    EXPECT_FALSE(object.SetFieldValue("Count", "12"));
    EXPECT_FALSE(object.SetFieldValue("Missing", "1"));
    EXPECT_EQ(object.Header(), padded);
}

TEST(ExtPdfObject, InjectReferenceInAnyOrderGivesTheSameHeader)
{
    const QByteArray raw = "<< /A 12 0 R /B 7 0 R >>";
    // "12 0 R" at 6..12, "7 0 R" at 16..21
    TExtPdfObject forward(1, 0, otUnknown);
    forward.AppendHeader(raw);
    // Positions are half-open and refer to the raw header. This marker makes the text two
    // characters longer, yet the next call still passes 16 and 21, so the object itself must allow
    // for earlier growth.
    forward.InjectReference(12, 0, 6, 12);
    forward.InjectReference(7, 0, 16, 21);
    TExtPdfObject backward(1, 0, otUnknown);
    backward.AppendHeader(raw);
    backward.InjectReference(7, 0, 16, 21);
    backward.InjectReference(12, 0, 6, 12);
    EXPECT_EQ(forward.Header(), QByteArray("<< /A ##12 0## /B ##7 0## >>"));
    EXPECT_EQ(backward.Header(), forward.Header());
    EXPECT_EQ(backward.References()->size(), 2u);
}

TEST(ExtPdfObject, ReplaceAndRenameReferences)
{
    TExtPdfObject object(1, 0, otUnknown);
    object.AppendHeader("<< /A ##3 0## /B (##3 0##) /C ##4 0## >>");
    EXPECT_TRUE(object.HasReferenceTo(3, 0)); // without a list: found anywhere, also in strings
    object.ParseReferences();
    object.ReplaceReference(9, 0, "9 0 R"); // listed ids only
    // Renaming changes both the markers and the list, so the new id (8, 1) can be found and
    // replaced afterwards.
    object.RenameReferences(3, 0, 8, 1);
    EXPECT_EQ(object.Header(), QByteArray("<< /A ##8 1## /B (##8 1##) /C ##4 0## >>"));
    EXPECT_TRUE(object.HasReferenceTo(8, 1));
    object.ReplaceReference(8, 1, "8 1 R");
    EXPECT_EQ(object.Header(), QByteArray("<< /A 8 1 R /B (8 1 R) /C ##4 0## >>"));

    TExtPdfObject listed(1, 0, otUnknown);
    listed.AppendHeader("<< /A ##3 0## >>");
    listed.InjectReference(4, 0, 0, 0); // the list now exists and does not name (3, 0)
    const QByteArray before = listed.Header();
    listed.ReplaceReference(3, 0, "3 0 R");
    EXPECT_EQ(listed.Header(), before);
}

TEST(ExtPdfObject, DeleteReferenceRemovesTheWholeField)
{
    TExtPdfObject object(1, 0, otUnknown);
    object.AppendHeader("<< /A 1 /Thumb ##7 0## /B 2 >>");
    object.DeleteReference(7, 0);
    // The name goes together with its value; removing only the marker would leave /Thumb to take
    // the next token as its value. Looking up B afterwards shows that fields behind the gap are
    // still found.
    EXPECT_EQ(object.Header(), QByteArray("<< /A 1 /B 2 >>"));
    EXPECT_EQ(object.GetFieldValue("B"), QByteArray("2"));
}

// The marker ends at the last byte, the case a scan that stops one character early would miss.
TEST(ExtPdfObject, MarkerAtTheVeryEndIsFound)
{
    TExtPdfObject object(1, 0, otUnknown);
    object.AppendHeader("##4 0##");
    object.ParseReferences();
    EXPECT_EQ(*object.References(), std::vector<qint64> {MakeJointID(4, 0)});
}

TEST(ExtPdfObject, FindSubTextRefusesShortPatterns)
{
    int position = 0;
    EXPECT_THROW(FindSubText("abcdef", "abc", position), Exception);
    EXPECT_TRUE(FindSubText("xx##1 0##", "##1 0##", position));
    // Positions count from one: the match starts at index 2 and is reported as 3.
    EXPECT_EQ(position, 3);
    EXPECT_FALSE(FindSubText("ab", "abcd", position));
}

// The object has no swap file here, so releasing the stream must not drop the only copy of its
// bytes. Both forms of AppendStream add to the same data.
TEST(ExtPdfObject, StreamReleaseNeverLosesMemoryOnlyData)
{
    TExtPdfObject object(1, 0, otUnknown);
    EXPECT_FALSE(object.HasStream());
    object.AppendStream(QByteArray("abc"));
    object.AppendStream("de", 2);
    ASSERT_NE(object.AcquireStream(), nullptr);
    object.ReleaseStream();
    ASSERT_NE(object.AcquireStream(), nullptr);
    EXPECT_EQ(*object.AcquireStream(), QByteArray("abcde"));
}
