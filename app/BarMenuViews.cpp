/*
 * Fills two submenus from data and turns a click on one of their buttons into a call of a stored
 * handler. In both cases a data class supplies captions with tags, a view class builds or checks
 * the buttons, and the static Link method ties view, manager, click bridge and handler together.
 * The DPI view works by tag, since its tags are the values themselves; the connection view works
 * by caption, since its names share one tag.
 */
#include "app/BarMenuViews.h"

#include "app/ConnectionNames.h"
#include "foundation/text/Format.h"
#include "foundation/threads/NotifyEventHandler.h"
#include "security/ClassSQL_FrameWork.h"

#include <QFont>
#include <cmath>

namespace bcv {

namespace {

/// The bridge of a view's button clicks: owned by the sub-item, so it lives as long as the buttons.
TNotifyEvent ClickBridge(TBarSubItem *ASubItem, std::function<void(QObject *)> AHandler)
{
    return TNotifyEventHandler::Create(ASubItem, std::move(AHandler));
}

} // namespace

// ---- DPI ----------------------------------------------------------------------------------------------

const int TControlData_DPI::kDpiValues[9] = {96, 108, 120, 144, 168, 192, 216, 240, 288};

TControlData_DPI::TControlData_DPI()
{
    // In the order of the values, not of their captions.
    FSortItemList = false;
}

void TControlData_DPI::AddListItems()
{
    // The factor 100.0 keeps the division in floating point, and lround rounds halves up here: 108
    // gives 112.5 and so "108 dpi (113 %)", 120 gives exactly 125. The tag holds the plain value,
    // which SetDPI, IsMenuItemDown and ButtonClick compare with FDPI.
    for (const int dpi : kDpiValues)
        ItemList().Add(Format(QStringLiteral("%0:d dpi (%1:d %%)"), {dpi, int(std::lround(100.0 * dpi / 96))}), dpi);
}

TBarMenuView_DPI::TBarMenuView_DPI(TBarMenuManager *ABarMenuManager, TBarSubItem *AMenuBarSubItem, TNotifyEvent AClick)
    : TBarMenuView(ABarMenuManager, AMenuBarSubItem, std::make_unique<TControlData_DPI>(), false, AClick)
{ }

TBarMenuView_DPI *TBarMenuView_DPI::Link(
    TBarMenuManager *ABarMenuManager, TBarSubItem *AMenuBarSubItem, TDPIChangeHandler AOnDPIChangeHandler)
{
    // The click bridge needs the view, which needs the bridge: the bridge finds the view through a
    // holder filled right after construction.
    auto holder = std::make_shared<TBarMenuView_DPI *>(nullptr);
    const TNotifyEvent click = ClickBridge(AMenuBarSubItem, [holder](QObject *ASender) {
        if (*holder)
            (*holder)->ButtonClick(ASender);
    });
    // The constructor is private, so std::make_unique could not call it; the new expression runs
    // inside the class. The manager takes ownership, and the raw pointer it returns fills the
    // holder.
    auto *view = ABarMenuManager->Add(
        std::unique_ptr<TBarMenuView_DPI>(new TBarMenuView_DPI(ABarMenuManager, AMenuBarSubItem, click)));
    *holder = view;
    view->FOnDPIChangeHandler = std::move(AOnDPIChangeHandler);
    return view;
}

void TBarMenuView_DPI::SetDPI(int ADPI)
{
    // The value is stored before the buttons are touched, so IsMenuItemDown gives the same answer
    // for buttons that are built later. FDPI starts at 0, a value that no item carries as its tag.
    FDPI = ADPI;
    if (MenuBarSubItem())
        TBarMenuManager::SetBarButtonDownByTag(MenuBarSubItem(), MenuGroupIndex(), ADPI, true, false);
}

bool TBarMenuView_DPI::IsMenuItemDown(const QString &, qint64 ATag)
{
    return ATag == FDPI;
}

void TBarMenuView_DPI::ButtonClick(QObject *ASender)
{
    const auto *button = qobject_cast<TBarItem *>(ASender);
    if (!button || !FOnDPIChangeHandler || button->Tag() == FDPI)
        return;
    // FDPI changes before the handler runs, so a handler that calls GetDPI gets the new value. A
    // click on the current value ends above, without a second call.
    FDPI = int(button->Tag());
    FOnDPIChangeHandler(FDPI);
}

// ---- Connections ----------------------------------------------------------------------------------

TControlData_Connection::TControlData_Connection()
{
    FSortItemList = false;
}

void TControlData_Connection::AddListItems()
{
    // Stored names share tag 1, which means "can be clicked"; tag 0 marks the placeholder, for
    // which AddMenuItem sets no click event.
    const QStringList names = StoredConnectionNames();
    for (const QString &name : names)
        ItemList().Add(name, 1);
    if (names.isEmpty())
        ItemList().Add(QStringLiteral("No connections available"), 0);
}

TBarMenuView_Connection::TBarMenuView_Connection(
    TBarMenuManager *ABarMenuManager, TBarSubItem *AMenuBarSubItem, TNotifyEvent AClick, TSQL_FrameWork &AFrameWork)
    : TBarMenuView(ABarMenuManager, AMenuBarSubItem, std::make_unique<TControlData_Connection>(), true, AClick),
      FFrameWork(AFrameWork)
{ }

TBarMenuView_Connection *TBarMenuView_Connection::Link(TBarMenuManager *ABarMenuManager, TBarSubItem *AMenuBarSubItem,
    TSQL_FrameWork &AFrameWork, TConnectionChangeHandler AOnConnectionChangeHandler)
{
    auto holder = std::make_shared<TBarMenuView_Connection *>(nullptr);
    const TNotifyEvent click = ClickBridge(AMenuBarSubItem, [holder](QObject *ASender) {
        if (*holder)
            (*holder)->ButtonClick(ASender);
    });
    auto *view = ABarMenuManager->Add(std::unique_ptr<TBarMenuView_Connection>(
        new TBarMenuView_Connection(ABarMenuManager, AMenuBarSubItem, click, AFrameWork)));
    *holder = view;
    view->FOnConnectionChangeHandler = std::move(AOnConnectionChangeHandler);
    return view;
}

void TBarMenuView_Connection::AddMenuItem(const QString &ACaption, const QString &AHint, TAction *AAction, qint64 ATag,
    int ALargeImageIndex, int ASmallImageIndex)
{
    TBarButton *button
        = TBarMenuManager::CreateBarButton(MenuBarSubItem(), ACaption, AHint, bsDefault, MenuGroupIndex(), false, ATag,
            ATag != 0 ? FMenuClickEvent : TNotifyEvent(), ASmallImageIndex, ALargeImageIndex);
    Q_UNUSED(AAction);
    // The tag test keeps the placeholder from being marked. The font is copied from the action and
    // set back, so family and size stay as they were and only the weight changes.
    if (ATag != 0 && FFrameWork.IsConnectionEstablished() && ACaption == FFrameWork.GetCurrentConnectionName()) {
        QFont font = button->DisplayAction()->font();
        font.setBold(true);
        button->DisplayAction()->setFont(font);
    }
}

QString TBarMenuView_Connection::GetEmptyMenuText()
{
    return QStringLiteral("<<<  There are no connections >>>");
}

void TBarMenuView_Connection::ButtonClick(QObject *ASender)
{
    const auto *button = qobject_cast<TBarItem *>(ASender);
    if (!button || !FOnConnectionChangeHandler)
        return;
    // A control character stands in for "&&" while single marks are removed; otherwise both halves
    // of the pair would go too. "R&&D" becomes "R&D", and "&Main" becomes "Main".
    QString name = button->Caption();
    // The caption shows "&" doubled; accelerator marks are not part of the name.
    name.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    name.remove(QLatin1Char('&'));
    name.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    FOnConnectionChangeHandler(name);
}

} // namespace bcv
