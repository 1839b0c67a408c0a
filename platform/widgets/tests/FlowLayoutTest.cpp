/*
 * Lays out fixed-size labels and one wrapping paragraph at a width of 100 and compares the
 * resulting rectangles with positions worked out by hand.
 */
#include "platform/widgets/FlowLayout.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

using namespace bcv;

TEST(FlowLayoutTest, WordsWrapAtTheWidthAndFullRowsTakeALineOfTheirOwn)
{
    QWidget host;
    auto *layout = new TFlowLayout(&host);
    QList<QLabel *> words;
    for (int i = 0; i < 6; ++i) {
        auto *label = new QLabel(&host);
        label->setFixedSize(40, 10);
        layout->addWidget(label);
        words.append(label);
    }
    auto *para = new QLabel(QStringLiteral("a paragraph that wraps"), &host);
    para->setWordWrap(true);
    layout->AddFullRowWidget(para);
    auto *after = new QLabel(&host);
    after->setFixedSize(40, 10);
    layout->addWidget(after);

    // Two words of 40 fit into 100 and a third would need 120, so six words fill rows at 0, 10 and
    // 20, and the paragraph starts at 30.
    layout->setGeometry(QRect(0, 0, 100, 500));
    EXPECT_EQ(words[0]->geometry(), QRect(0, 0, 40, 10));
    EXPECT_EQ(words[1]->pos(), QPoint(40, 0));
    EXPECT_EQ(words[2]->pos(), QPoint(0, 10)) << "third word wraps";
    EXPECT_EQ(words[5]->pos(), QPoint(40, 20));
    EXPECT_EQ(para->geometry().topLeft(), QPoint(0, 30));
    EXPECT_EQ(para->width(), 100);
    // QRect::bottom() is top plus height minus one, hence the added 1.
    EXPECT_EQ(after->pos(), QPoint(0, para->geometry().bottom() + 1));
    EXPECT_EQ(layout->heightForWidth(100), after->geometry().bottom() + 1);
    EXPECT_GT(layout->heightForWidth(60), layout->heightForWidth(100));

    // takeAt hands the item to the caller, who must delete it; the label itself stays with the
    // host. The paragraph is now last and must still be marked as a full row.
    delete layout->takeAt(layout->count() - 1);
    EXPECT_TRUE(layout->IsFullRow(layout->itemAt(layout->count() - 1)));
}
