/*
 * Shows a child window's toolbar on the first ribbon tab of its top-level window and takes it out
 * again. In whole mode a new ribbon bar merges the source bar itself; in split mode each command
 * gets a ribbon bar that merges a helper bar made in the child's manager. No record of the merge
 * is kept here: the undo looks bars up by caption and checks the merge link or the helper mark.
 * Captions therefore have to stay the same between the two calls.
 */
#include "gui/BarRoutines.h"

#include "foundation/core/Exception.h"
#include "foundation/text/Format.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Ribbon.h"

#include <QScopeGuard>
#include <QVariant>

#include <QWidget>
#include <algorithm>

namespace bcv {

namespace {

// The manager need not be a widget itself, so the parent chain is climbed from it to the first
// widget; null if there is none.
QWidget *FormOfBar(const TBar *ABar)
{
    for (QObject *o = ABar->BarManager(); o; o = o->parent())
        if (auto *widget = qobject_cast<QWidget *>(o))
            return widget->window();
    return nullptr;
}

TRibbon *FindFormRibbon(const TBar *ABar)
{
    QWidget *form = FormOfBar(ABar);
    return form ? form->findChild<TRibbon *>() : nullptr;
}

QString BarName(const TBar *ABar)
{
    return ABar->objectName().isEmpty() ? ABar->Caption() : ABar->objectName();
}

QString UniqueBarCaption(const TBarManager *ABarManager, const QString &ACaption)
{
    if (!ABarManager->FindBarByCaption(ACaption))
        return ACaption;
    // With "Save" and "Save_1" taken, i = 1 fails and i = 2 gives "Save_2".
    for (int i = 1;; ++i) {
        const QString caption = Format("%s_%d", {ACaption, i});
        if (!ABarManager->FindBarByCaption(caption))
            return caption;
    }
}

// A group for the bar at AGroupIndex of the first tab; the group takes the bar's caption.
void AddRibbonGroup(TRibbonTab *ATab, int AGroupIndex, TBar *ABar)
{
    ATab->InsertGroup(AGroupIndex, ABar);
}

bool IsCommand(const TBarItem *AItem)
{
    return !qobject_cast<const TBarSeparator *>(AItem);
}

// Items belong to one bar manager, so the commands of a split bar stay in the child's manager on a
// helper bar each, which the ribbon's bar shows by merge.
const char *const SplitHelperProperty = "bcvSplitHelperOf";

TBar *AddHelperBar(TBar *ASource, const QString &ACaption, const QVector<TBarItemLink> &ALinks)
{
    TBar *helper = ASource->BarManager()->AddBar(ACaption);
    helper->SetAllowCustomizing(false);
    // The mark is how IsSplitTargetOf finds the source and how DeleteRibbonBar tells a helper from
    // an ordinary merged bar.
    helper->setProperty(SplitHelperProperty, QVariant::fromValue<QObject *>(ASource));
    for (const TBarItemLink &link : ALinks)
        helper->ItemLinks().Add(link.Item, link.BeginGroup);
    return helper;
}

void DeleteRibbonBar(TRibbonTab *ATab, TBar *ATarget)
{
    if (TRibbonGroup *group = ATab->FindGroup(ATarget))
        ATab->RemoveGroup(group);
    // Read before the target is deleted, because the list comes from the target.
    const QVector<TBar *> helpers = ATarget->MergedBars();
    ATarget->BarManager()->DeleteBar(ATarget);
    for (TBar *helper : helpers)
        if (helper->property(SplitHelperProperty).value<QObject *>())
            helper->BarManager()->DeleteBar(helper);
}

// A bar of the ribbon's manager that a split of ASource made (it shows a helper bar of ASource).
bool IsSplitTargetOf(const TBar *ATarget, const TBar *ASource)
{
    const QVector<TBar *> merged = ATarget->MergedBars();
    return std::any_of(merged.begin(), merged.end(),
        [ASource](const TBar *ABar) { return ABar->property(SplitHelperProperty).value<QObject *>() == ASource; });
}

} // namespace

QString StripAccelerator(const QString &ACaption)
{
    QString result;
    for (int i = 0; i < ACaption.size(); ++i) {
        if (ACaption.at(i) == QLatin1Char('&')) {
            // The bounds test comes first, so a lone "&" at the end is dropped without reading
            // past it. "R&&D &Plan" gives "R&D Plan".
            if (i + 1 < ACaption.size() && ACaption.at(i + 1) == QLatin1Char('&')) {
                result += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        result += ACaption.at(i);
    }
    return result;
}

void MergeBarIntoRibbon(TBar *ABar, int AGroupIndex, bool ASplit)
{
    if (!ABar || ABar->ItemLinks().Count() == 0)
        return;
    TRibbon *ribbon = FindFormRibbon(ABar);
    if (!ribbon)
        throw Exception(Format("Form Ribbon for \"%s\" not found.", {BarName(ABar)}));
    TBarManager *ribbonBars = ribbon->BarManager();
    if (!ribbonBars)
        throw Exception(Format("Ribbon BarManager for \"%s\" not found.", {BarName(ABar)}));
    if (ribbon->TabCount() == 0)
        throw Exception(Format("Tab index 0 for \"%s\" is invalid.", {BarName(ABar)}));
    TRibbonTab *tab = ribbon->Tab(0);
    // An index equal to the group count adds behind the last group: with 3 groups, 0 to 3 pass and
    // 4 throws. These checks precede the first AddBar, so a throw here leaves the ribbon as it
    // was.
    if (AGroupIndex < 0 || AGroupIndex > tab->GroupCount())
        throw Exception(Format("Group index %d for \"%s\" is invalid.", {AGroupIndex, BarName(ABar)}));

    if (!ASplit) {
        // The caption keeps its "&" here, and the undo searches for ABar's caption in the same
        // form.
        TBar *target = ribbonBars->AddBar(UniqueBarCaption(ribbonBars, ABar->Caption()));
        try {
            target->SetLargeItems(true);
            target->Merge(ABar);
            AddRibbonGroup(tab, AGroupIndex, target);
        } catch (...) {
            ribbonBars->DeleteBar(target);
            throw;
        }
        return;
    }

    TBarManager *childBars = ABar->BarManager();
    ribbonBars->BeginUpdate();
    childBars->BeginUpdate();
    // Ends both updates on every way out, a throw included, in the reverse order of their start.
    const auto unlock = qScopeGuard([&] {
        childBars->EndUpdate();
        ribbonBars->EndUpdate();
    });
    const QVector<TBarItemLink> links = ABar->ItemLinks().Links();
    // Backwards, since each group goes in at the same index and pushes the earlier ones right: for
    // A, B, C at index 2, C lands at 2, then B at 2, then A at 2, which leaves A, B, C at 2, 3, 4.
    for (int i = int(links.size()) - 1; i >= 0; --i) {
        TBarItem *item = links.at(i).Item;
        if (!IsCommand(item))
            continue;
        const QString caption = StripAccelerator(item->Caption());
        TBar *target = ribbonBars->AddBar(UniqueBarCaption(ribbonBars, caption));
        try {
            target->SetVisible(item->Visible() != ivNever);
            QVector<TBarItemLink> copied;
            auto *subItem = qobject_cast<TBarSubItem *>(item);
            // Separators inside the drop-down are left out, but each link's BeginGroup goes along
            // to the helper bar, so the grouping stays.
            if (subItem && subItem->Tag() == 0) {
                target->SetLargeItems(true);
                for (const TBarItemLink &link : subItem->ItemLinks().Links())
                    if (IsCommand(link.Item))
                        copied.append(link);
            } else {
                copied.append({item, false, links.at(i).Visible});
            }
            target->Merge(AddHelperBar(ABar, caption, copied));
            AddRibbonGroup(tab, AGroupIndex, target);
        } catch (...) {
            DeleteRibbonBar(tab, target);
            throw;
        }
    }
    ABar->SetVisible(false);
}

void UnmergeBarFromRibbon(TBar *ABar)
{
    if (!ABar)
        return;
    TRibbon *ribbon = FindFormRibbon(ABar);
    if (!ribbon || !ribbon->BarManager())
        return;
    TBarManager *ribbonBars = ribbon->BarManager();
    TRibbonTab *tab = ribbon->TabCount() > 0 ? ribbon->Tab(0) : nullptr;
    ribbonBars->BeginUpdate();
    const auto unlock = qScopeGuard([&] { ribbonBars->EndUpdate(); });
    // A bar found by caption is removed only when it is the one the merge made: the window's own bar of
    // that caption (which made the merged one's caption unique) stays.
    if (ABar->MergedInto()) {
        TBar *target = ribbonBars->FindBarByCaption(ABar->Caption());
        if (target && target == ABar->MergedInto()) {
            // The source bar is released first, so the target no longer shows it when it is
            // deleted.
            target->Unmerge(ABar);
            if (tab)
                DeleteRibbonBar(tab, target);
            else
                ribbonBars->DeleteBar(target);
        }
    } else if (tab) {
        // In split mode only helper bars are merged, so the source has no MergedInto and ends up
        // here. A bar that was not merged at all comes here too, and IsSplitTargetOf then matches
        // nothing.
        const QVector<TBarItemLink> links = ABar->ItemLinks().Links();
        for (int i = int(links.size()) - 1; i >= 0; --i) {
            if (!IsCommand(links.at(i).Item))
                continue;
            TBar *target = ribbonBars->FindBarByCaption(StripAccelerator(links.at(i).Item->Caption()));
            if (target && IsSplitTargetOf(target, ABar))
                DeleteRibbonBar(tab, target);
        }
    }
    ABar->SetVisible(true);
}

TBarButton *NewBarButton(
    TBarManager *ABarManager, const char *AName, const QString &ACaption, const QString &AHint, int AImageIndex)
{
    auto *button = new TBarButton(ABarManager);
    button->setObjectName(QString::fromLatin1(AName));
    button->SetCaption(ACaption);
    button->SetHint(AHint);
    button->SetImageIndex(AImageIndex);
    return button;
}

} // namespace bcv
