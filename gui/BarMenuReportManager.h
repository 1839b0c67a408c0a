// The filter bar of a grid frame together with the place of its saved reports: the Reports menu of
// the window that shows the grid and the name under which that window's reports are stored.
#pragma once

#include "gui/BarMenuFilterManager.h"

#include <QPointer>
#include <QString>

namespace bcv {

class TBarSubItem;

/// A filter-bar manager that also knows where the grid's saved reports belong. Listing, saving and
/// applying saved reports are not part of it yet: the Reports menu it is given stays as its window
/// built it. Main thread; owned by its grid frame; the sub-item is borrowed (its bar manager owns it).
class TBarMenuReportManager : public TBarMenuFilterManager
{
public:
    explicit TBarMenuReportManager(TStdWinSynchronizer *ASynchronizer = nullptr);

    /// The window or frame name under which the reports of this grid are stored.
    const QString &ReportFormName() const { return FReportFormName; }
    void SetReportFormName(const QString &AReportFormName) { FReportFormName = AReportFormName; }
    /// The menu that lists the saved reports; none until the window gives one.
    TBarSubItem *ReportsBarSubItem() const { return FReportsBarSubItem; }
    void SetReportsBarSubItem(TBarSubItem *AReportsBarSubItem) { FReportsBarSubItem = AReportsBarSubItem; }

private:
    QString FReportFormName;
    QPointer<TBarSubItem> FReportsBarSubItem;
};

} // namespace bcv
