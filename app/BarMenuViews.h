// The two data-driven submenus of the main window: "Connect to..." (the stored connections) and
// "DPI" (the display resolutions a connection may use).
#pragma once

#include "gui/BarMenuManager.h"

#include <functional>
#include <memory>

namespace bcv {

class TSQL_FrameWork;

/// The nine DPI values, in this order, captioned "%0:d dpi (%1:d %%)" and tagged with the value.
class TControlData_DPI : public TControlData
{
public:
    TControlData_DPI();
    void AddListItems() override;
    static const int kDpiValues[9];
};

/// The DPI submenu. A click on a value other than the checked one checks it and calls the handler.
/// Main thread.
class TBarMenuView_DPI : public TBarMenuView
{
public:
    using TDPIChangeHandler = std::function<void(int ADPI)>;

    /// Creates the view on the sub-item, adds it to the manager (which owns it) and returns it.
    static TBarMenuView_DPI *Link(
        TBarMenuManager *ABarMenuManager, TBarSubItem *AMenuBarSubItem, TDPIChangeHandler AOnDPIChangeHandler);

    int GetDPI() const { return FDPI; }
    /// Checks the button of the value without calling the handler.
    void SetDPI(int ADPI);
    bool IsMenuItemDown(const QString &ACaption, qint64 ATag) override;

private:
    TBarMenuView_DPI(TBarMenuManager *ABarMenuManager, TBarSubItem *AMenuBarSubItem, TNotifyEvent AClick);
    void ButtonClick(QObject *ASender);

    int FDPI = 0;
    TDPIChangeHandler FOnDPIChangeHandler;
};

/// The names of the stored connections, tagged 1; the single item "No connections available"
/// (tag 0) when there is none.
class TControlData_Connection : public TControlData
{
public:
    TControlData_Connection();
    void AddListItems() override;
};

/// The "Connect to..." submenu: the current connection in bold while connected; a click hands the
/// connection's name to the handler. Rebuilt each time it opens. Main thread.
class TBarMenuView_Connection : public TBarMenuView
{
public:
    using TConnectionChangeHandler = std::function<void(const QString &AConnectionName)>;

    /// AFrameWork is borrowed and outlives the view.
    static TBarMenuView_Connection *Link(TBarMenuManager *ABarMenuManager, TBarSubItem *AMenuBarSubItem,
        TSQL_FrameWork &AFrameWork, TConnectionChangeHandler AOnConnectionChangeHandler);

    void AddMenuItem(const QString &ACaption, const QString &AHint, TAction *AAction, qint64 ATag, int ALargeImageIndex,
        int ASmallImageIndex) override;
    QString GetEmptyMenuText() override;

private:
    TBarMenuView_Connection(TBarMenuManager *ABarMenuManager, TBarSubItem *AMenuBarSubItem, TNotifyEvent AClick,
        TSQL_FrameWork &AFrameWork);
    void ButtonClick(QObject *ASender);

    TSQL_FrameWork &FFrameWork;
    TConnectionChangeHandler FOnConnectionChangeHandler;
};

} // namespace bcv
