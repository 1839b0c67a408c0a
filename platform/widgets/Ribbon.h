// The ribbon of a window: tabs of captioned groups, each group showing one bar's commands as large
// and small buttons and drop-down buttons; a child window's bar shows in a group once it is merged
// into a bar of the ribbon.
#pragma once

#include "platform/widgets/BarControls.h"

#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QTabBar;

namespace bcv {

class TBar;
class TBarManager;
class TRibbon;

/// One group of a ribbon tab: the display links of its bar above the bar's caption. Large buttons
/// (and every item of a bar with LargeItems) take a column of their own; small buttons stack three to
/// a column; a link that begins a group or a separator item starts a new column after a line. The
/// group rebuilds after layout changes of its bar's manager and of the managers of bars merged into
/// it, and hides while its bar is hidden. Main thread; owned by its tab; the bar is borrowed.
class TRibbonGroup : public QWidget
{
    Q_OBJECT

public:
    TRibbonGroup(TBar *ABar, QWidget *AParent);
    ~TRibbonGroup() override;

    TBar *ToolBar() const { return FBar; }
    QString Caption() const;
    /// Rebuilds now (normally it happens after the event that changed the layout).
    void Rebuild();

private:
    QPointer<TBar> FBar;
    QWidget *FContent;
    QLabel *FCaptionLabel;
    TBarLayoutWatcher FWatcher;
};

/// One tab of a ribbon: a caption and its groups in order. Main thread; owned by its ribbon.
class TRibbonTab : public QWidget
{
    Q_OBJECT

public:
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &ACaption);

    int GroupCount() const { return int(FGroups.size()); }
    TRibbonGroup *Group(int AIndex) const { return FGroups.at(AIndex); }
    int IndexOfGroup(const TRibbonGroup *AGroup) const { return int(FGroups.indexOf(AGroup)); }
    TRibbonGroup *FindGroup(const TBar *ABar) const;
    /// A new group for the bar at the end.
    TRibbonGroup *AddGroup(TBar *ABar);
    /// A new group at AIndex (0 to GroupCount); raises "Group index %d is invalid." otherwise.
    TRibbonGroup *InsertGroup(int AIndex, TBar *ABar);
    /// Removes and frees the group; the bar stays.
    void RemoveGroup(TRibbonGroup *AGroup);

private:
    friend class TRibbon;
    TRibbonTab(TRibbon *ARibbon, const QString &ACaption);

    TRibbon *FRibbon;
    QString FCaption;
    QHBoxLayout *FLayout;
    QVector<TRibbonGroup *> FGroups;
};

/// The ribbon: a tab row over the groups of the active tab. Its bar manager is the one whose bars
/// the window's groups show (a merged child bar keeps its own manager). Main thread; owned by its Qt
/// parent; the bar manager is borrowed.
class TRibbon : public QWidget
{
    Q_OBJECT

public:
    explicit TRibbon(TBarManager *ABarManager, QWidget *AParent = nullptr);
    ~TRibbon() override;

    TBarManager *BarManager() const { return FBarManager; }
    int TabCount() const { return int(FTabs.size()); }
    TRibbonTab *Tab(int AIndex) const { return FTabs.at(AIndex); }
    TRibbonTab *AddTab(const QString &ACaption);
    int ActiveTabIndex() const;
    void SetActiveTabIndex(int AIndex);

private:
    friend class TRibbonTab;
    void TabCaptionChanged(TRibbonTab *ATab);

    TBarManager *FBarManager;
    QTabBar *FTabBar;
    QStackedWidget *FPages;
    QVector<TRibbonTab *> FTabs;
};

} // namespace bcv
