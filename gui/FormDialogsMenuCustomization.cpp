/*
 * Lets the user rearrange a bar manager's menus from a dialog with a checkable list of bars, a
 * list of commands to drag, and buttons to save or reset the layout. Ticks and resets act on the
 * bar manager directly; the lists are only a snapshot of it, which FillLists takes at construction
 * and again after a reset. Storing and erasing the saved layout is left to callbacks set on the
 * dialog, while help goes through one handler shared by the whole class.
 */
#include "gui/FormDialogsMenuCustomization.h"

#include "gui/VdcDlgMessageBox.h"
#include "platform/widgets/BarManager.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QVBoxLayout>

namespace bcv {

namespace {

// The local static is built on first use, so a handler can be installed before any dialog exists.
TdlgMenuCustomization::THelpHandler &HelpHandler()
{
    static TdlgMenuCustomization::THelpHandler handler;
    return handler;
}

// Turns a menu caption into plain text: a doubled ampersand is parked as character 1 while the
// single accelerator marks are removed, then comes back as one ampersand. "Save && E&xit" becomes
// "Save & Exit".
QString DisplayCaption(const QString &ACaption)
{
    QString text = ACaption;
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

} // namespace

TdlgMenuCustomization *TdlgMenuCustomization::CreateEx(TBarManager *ABarManager, QWidget *AParent)
{
    auto *dialog = new TdlgMenuCustomization(ABarManager, AParent);
    // Must follow the constructor's resize, since the position is worked out from the dialog's
    // size.
    dialog->RepositionForm();
    if (ABarManager)
        ABarManager->CustomizingFormShown(dialog);
    return dialog;
}

TdlgMenuCustomization::TdlgMenuCustomization(TBarManager *ABarManager, QWidget *AParent)
    : QDialog(AParent), FBarManager(ABarManager)
{
    setWindowTitle(QStringLiteral("Customize"));
    auto *root = new QVBoxLayout(this);
    lblDescription = new QLabel(
        QStringLiteral("Please use Drag-n-Drop to move the buttons on the menu. You can drag buttons outside of "
                       "the menu to hide them from the menu. You can add hidden buttons back by dragging them "
                       "from the lists below."),
        this);
    lblDescription->setWordWrap(true);
    root->addWidget(lblDescription);

    auto *lists = new QHBoxLayout;
    lbBars = new QListWidget(this);
    lbCommands = new QListWidget(this);
    lbCommands->setDragEnabled(true);
    lists->addWidget(lbBars);
    lists->addWidget(lbCommands, 1);
    root->addLayout(lists, 1);

    auto *buttons = new QHBoxLayout;
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    btnSaveLayout = new QPushButton(QStringLiteral("Save layout"), this);
    btnClearLayout = new QPushButton(QStringLiteral("Clear layout"), this);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnSaveLayout);
    buttons->addWidget(btnClearLayout);
    buttons->addWidget(btnClose);
    root->addLayout(buttons);
    connect(btnSaveLayout, &QPushButton::clicked, this, &TdlgMenuCustomization::SaveLayout);
    connect(btnClearLayout, &QPushButton::clicked, this, &TdlgMenuCustomization::ClearLayout);
    connect(btnHelp, &QPushButton::clicked, this, &TdlgMenuCustomization::BHelpClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    // A bar's check box shows and hides it at once, as the bars list of customisation does.
    connect(lbBars, &QListWidget::itemChanged, this, [this](QListWidgetItem *AItem) {
        const int index = AItem->data(Qt::UserRole).toInt();
        if (index >= 0 && index < FBarManager->BarCount())
            FBarManager->Bar(index)->SetVisible(AItem->checkState() == Qt::Checked);
    });
    FillLists();
    resize(520, 420);
}

void TdlgMenuCustomization::FillLists()
{
    // Items join the list before their flags, tick and index are set, and each of these steps
    // would emit itemChanged. Unblocked, the handler would read the missing index as 0 and apply a
    // half-built item's tick to bar 0.
    const QSignalBlocker blocker(lbBars);
    lbBars->clear();
    for (int i = 0; i < FBarManager->BarCount(); ++i) {
        TBar *bar = FBarManager->Bar(i);
        if (!bar->AllowCustomizing())
            continue;
        auto *item = new QListWidgetItem(DisplayCaption(bar->Caption()), lbBars);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(bar->Visible() ? Qt::Checked : Qt::Unchecked);
        // The manager's index is stored because skipped bars shift the rows: with bar 1 skipped,
        // bar 2 sits in row 1.
        item->setData(Qt::UserRole, i);
    }
    lbCommands->clear();
    for (TBarItem *item : FBarManager->Items())
        if (!item->Caption().isEmpty() && !qobject_cast<TBarSeparator *>(item))
            lbCommands->addItem(DisplayCaption(item->Caption()));
}

// Moves the dialog to the bottom right of the primary screen's available area: a 520 by 420 frame
// in an area of 1920 by 1040 at the origin goes to (1400, 620). Without a screen it stays put.
void TdlgMenuCustomization::RepositionForm()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.x() + area.width() - frameGeometry().width(), area.y() + area.height() - frameGeometry().height());
}

void TdlgMenuCustomization::SaveLayout()
{
    if (!OnLayoutSaveEvent) {
        ShowErrorMessage(QStringLiteral("Layout save event is not defined."));
        return;
    }
    OnLayoutSaveEvent();
}

void TdlgMenuCustomization::ClearLayout()
{
    // Tested before the question, so the bars are never reset when nothing would remove the saved
    // settings.
    if (!OnLayoutClearEvent) {
        ShowErrorMessage(QStringLiteral("Layout clear event is not defined."));
        return;
    }
    if (AskConfirmation(QStringLiteral("This will reset the menu to the original state and remove all saved menu "
                                       "settings.\nAre you sure to proceed?"),
            QStringLiteral("Reset the menu to the original state"),
            QStringLiteral("Do not reset the menu to the original state"))
        != mrYes)
        return;
    {
        FBarManager->BeginUpdate();
        // Ends the update even if a reset throws; the enclosing block closes it before the clear
        // callback runs.
        const auto unlock = qScopeGuard([this] { FBarManager->EndUpdate(); });
        for (int i = 0; i < FBarManager->BarCount(); ++i)
            FBarManager->ResetBar(FBarManager->Bar(i));
    }
    OnLayoutClearEvent();
    // Ticks are read anew, as the reset may have changed which bars are visible.
    FillLists();
}

void TdlgMenuCustomization::BHelpClick()
{
    if (HelpHandler())
        HelpHandler()(HelpTopic);
}

// The former handler is returned so that a caller can put it back; an empty one makes the Help
// button do nothing.
TdlgMenuCustomization::THelpHandler TdlgMenuCustomization::SetHelpHandler(THelpHandler AHandler)
{
    THelpHandler previous = std::move(HelpHandler());
    HelpHandler() = std::move(AHandler);
    return previous;
}

} // namespace bcv
