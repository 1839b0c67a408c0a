/*
 * Checks the modules that hold a grid's screen tips and the manager that ties them to columns. A
 * module's constructor fills its tip repository, either tip by tip or from combinations of on/off
 * states, and GetDataModule hands out one shared instance per class with an image list made from
 * the tips. A cell's integer value is the index of its tip, and so of its image and hint as well.
 * Solid colours serve as pictures, so a single pixel tells which image ended up where.
 */
#include "gui/ClassScreenTipRepositoryDataModule.h"
#include "gui/GridViewColumnScreenTipManager.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// A plain square in one colour; at the default size three of them side by side are 48 pixels wide.
QPixmap Swatch(QColor AColour, int ASize = 16)
{
    QPixmap pixmap(ASize, ASize);
    pixmap.fill(AColour);
    return pixmap;
}

// Three designed tips: red, green, blue.
class TStatusTips : public TScreenTipRepositoryDataModule
{
    Q_OBJECT
public:
    TStatusTips()
    {
        const struct {
            const char *Name;
            const char *Hint;
            QColor Colour;
        } tips[] = {{"Active", "The client is active.", Qt::red}, {"Inactive", "The client is inactive.", Qt::green},
            {"Deleted", "The client was deleted.", Qt::blue}};
        // The order of adding fixes the values: 0 is Active, 1 Inactive and 2 Deleted. The header
        // carries name and picture, the description only the hint.
        for (const auto &tip : tips)
            strRepository.Add(
                {{QString::fromLatin1(tip.Name), Swatch(tip.Colour)}, {QString::fromLatin1(tip.Hint), {}}});
    }
    bool ShowDescriptions() const override { return true; }
};

// Has the same tips as its base class but hides descriptions, so any difference in a column's
// layout comes from that one answer.
class TSiblingTips : public TStatusTips
{
    Q_OBJECT
public:
    bool ShowDescriptions() const override { return false; }
};

// Three on/off states, one bit each; state images are red, green and blue, the placeholder grey.
class TFlagTips : public TScreenTipRepositoryDataModule
{
    Q_OBJECT
public:
    TFlagTips()
    {
        TImageList images;
        // Grey goes in first, so index 0 is the placeholder and state n has its picture at n + 1.
        for (QColor colour : {Qt::gray, Qt::red, Qt::green, Qt::blue})
            images.Add(Swatch(colour));
        const char *const names[] = {"Linked", "Pinned", "Shared"};
        // Three states with two values each give 2 * 2 * 2 = 8 combinations, numbered 0 to 7. The
        // lambda refers to locals of this constructor, so it must not be kept beyond the call.
        BuildStateCombinationScreenTips(images, 0,
            [&](int combination, QVector<int> &indexes, QString &text, int last) {
                // Runs from the last state down to the first, yet the finished text reads "Linked,
                // Pinned, Shared". For combination 4 only bit 2 is set: state 2 passes image 3 and
                // "Shared", the other two pass image 0 and no text.
                for (int state = last; state >= 0; --state) {
                    const bool on = combination & (1 << state);
                    SetScreenTipStatePart(state, indexes, on ? state + 1 : 0, text,
                        on ? QString::fromLatin1(names[state]) : QString(), QStringLiteral(", "));
                }
            },
            2, {2, 2, 2});
    }
    bool ShowDescriptions() const override { return true; }
};

// Row 8 is the middle of a 16-pixel picture; columns 8, 24 and 40 are the middles of three in a
// row.
QColor PixelAt(const QPixmap &APixmap, int AX)
{
    return APixmap.toImage().pixelColor(AX, 8);
}

} // namespace

TEST(ScreenTipRepositoryDataModuleTest, OneInstancePerClassWithItsImageListFilledFromTheTips)
{
    TStatusTips *status = TScreenTipRepositoryDataModule::GetDataModule<TStatusTips>();
    EXPECT_EQ(TScreenTipRepositoryDataModule::GetDataModule<TStatusTips>(), status);
    // The class derives from TStatusTips, so a look-up that also accepted base or derived classes
    // would return the wrong instance here.
    TSiblingTips *sibling = TScreenTipRepositoryDataModule::GetDataModule<TSiblingTips>();
    EXPECT_NE(static_cast<TScreenTipRepositoryDataModule *>(sibling), status);
    ASSERT_EQ(status->ilImageList.Count(), 3);
    EXPECT_EQ(status->ilImageList.Width(), 16);
    EXPECT_EQ(PixelAt(status->ilImageList.GetImage(2), 8), QColor(Qt::blue));

    // The list starts with a stale entry; a count of 3 instead of 4 shows that it is replaced, not
    // added to.
    QVector<TImageComboItem> items {{Variant(qint32(9)), 9, "stale"}};
    status->PopulateImageComboBoxItems(items);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[1].Value, Variant(qint32(1)));
    EXPECT_EQ(items[1].ImageIndex, 1);
    EXPECT_EQ(items[1].Description, QStringLiteral("Inactive"));
}

TEST(ScreenTipRepositoryDataModuleTest, HintTextOnlyForIntegerValuesInRange)
{
    TStatusTips *status = TScreenTipRepositoryDataModule::GetDataModule<TStatusTips>();
    EXPECT_EQ(status->GetHintText(Variant(qint32(1))), QStringLiteral("The client is inactive."));
    EXPECT_EQ(status->GetHintText(Variant(qint64(2))), QStringLiteral("The client was deleted."));
    // -1 and 3 lie just outside the valid range 0 to 2. The text "1" and the number 1.0 are
    // refused because of their type, although both could be converted to a valid index.
    for (const Variant &v :
        {Variant(QStringLiteral("1")), Variant(qint32(-1)), Variant(qint32(3)), Variant::Null(), Variant(1.0)})
        EXPECT_TRUE(status->GetHintText(v).isEmpty());
}

TEST(ScreenTipRepositoryDataModuleTest, StateCombinationsGetOneTipEach)
{
    TFlagTips *flags = TScreenTipRepositoryDataModule::GetDataModule<TFlagTips>();
    ASSERT_EQ(flags->strRepository.Count(), 8);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(flags->strRepository.Item(k).Header.Glyph.size(), QSize(48, 16));
    // Only the third state on: its picture first, placeholders after it.
    const TScreenTip &third = flags->strRepository.Item(4);
    EXPECT_EQ(third.Header.Text, QStringLiteral("Shared"));
    EXPECT_EQ(third.Description.Text, QStringLiteral("Shared"));
    EXPECT_EQ(PixelAt(third.Header.Glyph, 8), QColor(Qt::blue));
    EXPECT_EQ(PixelAt(third.Header.Glyph, 24), QColor(Qt::gray));
    EXPECT_EQ(PixelAt(third.Header.Glyph, 40), QColor(Qt::gray));
    const TScreenTip &all = flags->strRepository.Item(7);
    EXPECT_EQ(all.Header.Text, QStringLiteral("Linked, Pinned, Shared"));
    EXPECT_EQ(PixelAt(all.Header.Glyph, 24), QColor(Qt::green));
    // With all states off the tip still exists, so value 0 keeps its place, but its text is empty.
    EXPECT_TRUE(flags->strRepository.Item(0).Header.Text.isEmpty());
}

TEST(GridViewColumnScreenTipManagerTest, ColumnsGetImagesAndHintsOfTheirModule)
{
    TGridViewColumnScreenTipManager manager;
    TGridColumn column;
    TStatusTips *status = TScreenTipRepositoryDataModule::GetDataModule<TStatusTips>();
    TSiblingTips *sibling = TScreenTipRepositoryDataModule::GetDataModule<TSiblingTips>();

    manager.AddColumn(&column, status, true);
    EXPECT_EQ(column.Properties.Kind, TGridEditorKind::ImageComboBox);
    EXPECT_TRUE(column.Properties.ShowDescriptions);
    EXPECT_EQ(column.HeaderAlignment, Qt::AlignLeft);
    // The column points to the module's own image list and has no copy, so the module must live as
    // long as the column uses it.
    EXPECT_EQ(column.Properties.Images, &status->ilImageList);
    EXPECT_EQ(column.Properties.Items.size(), 3);
    EXPECT_EQ(manager.GetHintText(&column, Variant(qint32(0))), QStringLiteral("The client is active."));

    // Added again with another module: the module is replaced.
    manager.AddColumn(&column, sibling, true);
    // Hidden descriptions change the layout too: the header is centred and the images move to the
    // right.
    EXPECT_FALSE(column.Properties.ShowDescriptions);
    EXPECT_EQ(column.HeaderAlignment, Qt::AlignHCenter);
    EXPECT_TRUE(column.Properties.ImagesOnRight);

    manager.DeleteColumn(&column);
    EXPECT_TRUE(manager.GetHintText(&column, Variant(qint32(0))).isEmpty());
    // A column that was never added is treated like a deleted one: an empty hint and no error.
    TGridColumn never;
    EXPECT_TRUE(manager.GetHintText(&never, Variant(qint32(0))).isEmpty());

    // Without a caption the header shows the glyph of the last tip.
    manager.AddColumn(&column, status, false);
    EXPECT_FALSE(column.ShowCaption);
    EXPECT_EQ(column.HeaderGlyphAlignment, Qt::AlignHCenter);
    // The last tip is Deleted, whose swatch is blue.
    EXPECT_EQ(PixelAt(column.HeaderGlyph, 8), QColor(Qt::blue));
}

#include "ClassScreenTipRepositoryDataModuleTest.moc"
