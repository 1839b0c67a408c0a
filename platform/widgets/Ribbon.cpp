/*
 * Builds a tabbed command strip out of bars. The tab bar's current index drives the page stack, so
 * tab n, page n and entry n of FTabs have to stay in step. Each page lays its groups out from left
 * to right, and each group turns the display links of its bar into buttons, discarding the whole
 * button area and building it anew when its watcher calls back. Caption changes go the other way,
 * from a tab up to the ribbon, which writes them into the tab bar.
 */
#include "platform/widgets/Ribbon.h"

#include "foundation/core/Exception.h"
#include "foundation/text/Format.h"
#include "platform/widgets/BarManager.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace bcv {

namespace {

// Height of the button area: three small buttons or one large one.
constexpr int GroupContentHeight = 72;
// Three rows with a spacing of 1 between them share the 72 pixels as 70 / 3, about 23 each, so a
// change here has to go together with GroupContentHeight.
constexpr int SmallRowsPerColumn = 3;

QFrame *CreateLine(QWidget *AParent)
{
    auto *line = new QFrame(AParent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// ---- TRibbonGroup ---------------------------------------------------------------------------------

TRibbonGroup::TRibbonGroup(TBar *ABar, QWidget *AParent)
    : QWidget(AParent), FBar(ABar), FContent(nullptr), FCaptionLabel(new QLabel(this)), FWatcher(this, [this] {
          Rebuild();
      })
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 2, 3, 1);
    layout->setSpacing(0);
    FCaptionLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    QPalette palette = FCaptionLabel->palette();
    // Without a colour group setColor writes all of them, so the caption is drawn in the disabled
    // text colour although the label stays enabled.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Disabled, QPalette::WindowText));
    FCaptionLabel->setPalette(palette);
    layout->addWidget(FCaptionLabel);
    // The layout and the caption label must exist by now: Rebuild casts layout() to QVBoxLayout
    // and inserts the content at index 0, above the label.
    Rebuild();
}

TRibbonGroup::~TRibbonGroup() = default;

QString TRibbonGroup::Caption() const
{
    // FBar is a QPointer and turns null when the bar is destroyed, so a group that outlives its
    // bar has an empty caption.
    return FBar ? FBar->Caption() : QString();
}

void TRibbonGroup::Rebuild()
{
    // Takes the old buttons, lines and nested layouts with it; on the first call FContent is null
    // and nothing happens.
    delete FContent;
    FContent = new QWidget(this);
    FContent->setFixedHeight(GroupContentHeight);
    auto *contentLayout = new QHBoxLayout(FContent);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(2);
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, FContent);
    FWatcher.Watch(FBar);
    if (!FBar) {
        hide();
        return;
    }
    FCaptionLabel->setText(FBar->Caption());

    QVBoxLayout *smallColumn = nullptr;
    int smallCount = 0;
    // The stretch pushes the buttons of a short column to the top. smallCount may keep its old
    // value, because the next small button finds no open column and resets it.
    auto endSmallColumn = [&] {
        if (smallColumn)
            smallColumn->addStretch(1);
        smallColumn = nullptr;
    };
    for (const TBarItemLink &link : FBar->DisplayLinks()) {
        const bool isSeparator = qobject_cast<TBarSeparator *>(link.Item) != nullptr;
        // The count test keeps a line from leading the group: a first link with BeginGroup set
        // draws none.
        if ((link.BeginGroup || isSeparator) && contentLayout->count() > 0) {
            endSmallColumn();
            contentLayout->addWidget(CreateLine(FContent));
        }
        if (isSeparator)
            continue;
        const bool large = FBar->LargeItems() || qobject_cast<TBarLargeButton *>(link.Item);
        QToolButton *button = CreateBarItemButton(link.Item, large, FContent);
        if (large) {
            endSmallColumn();
            contentLayout->addWidget(button);
            continue;
        }
        // Five small buttons in a row give columns of 3 and 2: the fourth finds smallCount at 3
        // and opens the second column. After a large button or a line a new column starts even if
        // the last one had room.
        if (!smallColumn || smallCount == SmallRowsPerColumn) {
            endSmallColumn();
            smallColumn = new QVBoxLayout;
            smallColumn->setSpacing(1);
            contentLayout->addLayout(smallColumn);
            smallCount = 0;
        }
        smallColumn->addWidget(button);
        ++smallCount;
    }
    endSmallColumn();
    // Widgets created under an already visible parent start hidden, so a rebuild on screen has to
    // show the new content.
    FContent->show();
    // A hidden group stays hidden through rebuilds; an explicitly hidden one would not come back.
    setVisible(FBar->Visible());
}

// ---- TRibbonTab -----------------------------------------------------------------------------------

TRibbonTab::TRibbonTab(TRibbon *ARibbon, const QString &ACaption)
    : QWidget(nullptr), FRibbon(ARibbon), FCaption(ACaption), FLayout(new QHBoxLayout(this))
{
    FLayout->setContentsMargins(2, 2, 2, 2);
    FLayout->setSpacing(0);
    // Takes the spare width, which keeps the groups packed at the left.
    FLayout->addStretch(1);
}

void TRibbonTab::SetCaption(const QString &ACaption)
{
    if (FCaption == ACaption)
        return;
    // Set before the call, because the ribbon reads the new text back through Caption().
    FCaption = ACaption;
    FRibbon->TabCaptionChanged(this);
}

TRibbonGroup *TRibbonTab::FindGroup(const TBar *ABar) const
{
    for (TRibbonGroup *group : FGroups)
        if (group->ToolBar() == ABar)
            return group;
    return nullptr;
}

TRibbonGroup *TRibbonTab::AddGroup(TBar *ABar)
{
    return InsertGroup(GroupCount(), ABar);
}

TRibbonGroup *TRibbonTab::InsertGroup(int AIndex, TBar *ABar)
{
    if (AIndex < 0 || AIndex > GroupCount())
        throw Exception(Format(QStringLiteral("Group index %d is invalid."), {AIndex}));
    auto *group = new TRibbonGroup(ABar, this);
    FGroups.insert(AIndex, group);
    // Each group is followed by its line; the stretch stays last.
    FLayout->insertWidget(AIndex * 2, group);
    // With two groups present, AIndex 1 puts the new group at layout position 2 and its line at 3,
    // which moves the former second group to 4.
    FLayout->insertWidget(AIndex * 2 + 1, CreateLine(this));
    return group;
}

void TRibbonTab::RemoveGroup(TRibbonGroup *AGroup)
{
    // Null or a group of another tab gives -1 and is left alone, not deleted.
    const int index = IndexOfGroup(AGroup);
    if (index < 0)
        return;
    FGroups.removeAt(index);
    // The line goes first, since taking the group would shift it: index 1 takes position 3, then
    // 2. takeAt only detaches the layout item, so the items and their widgets are deleted
    // separately.
    QLayoutItem *line = FLayout->takeAt(index * 2 + 1);
    QLayoutItem *group = FLayout->takeAt(index * 2);
    delete line->widget();
    delete line;
    delete group;
    delete AGroup;
}

// ---- TRibbon --------------------------------------------------------------------------------------

TRibbon::TRibbon(TBarManager *ABarManager, QWidget *AParent)
    : QWidget(AParent), FBarManager(ABarManager), FTabBar(new QTabBar(this)), FPages(new QStackedWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FTabBar->setDrawBase(false);
    FTabBar->setExpanding(false);
    layout->addWidget(FTabBar);
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    frame->setBackgroundRole(QPalette::Base);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(FPages);
    layout->addWidget(frame);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(FTabBar, &QTabBar::currentChanged, FPages, &QStackedWidget::setCurrentIndex);
}

TRibbon::~TRibbon() = default;

TRibbonTab *TRibbon::AddTab(const QString &ACaption)
{
    auto *tab = new TRibbonTab(this, ACaption);
    FTabs.append(tab);
    // The stack becomes the parent of the tab, which was created without one. Adding the first tab
    // to the tab bar emits currentChanged(0), and by then page 0 exists.
    FPages->addWidget(tab);
    FTabBar->addTab(ACaption);
    return tab;
}

int TRibbon::ActiveTabIndex() const
{
    // -1 while there are no tabs.
    return FTabBar->currentIndex();
}

void TRibbon::SetActiveTabIndex(int AIndex)
{
    FTabBar->setCurrentIndex(AIndex);
}

void TRibbon::TabCaptionChanged(TRibbonTab *ATab)
{
    FTabBar->setTabText(int(FTabs.indexOf(ATab)), ATab->Caption());
}

} // namespace bcv
