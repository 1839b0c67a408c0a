/*
 * Builds the parts that the program's dialogs share: a ribbon with large command buttons, a
 * description line and a download progress display. A dialog first fills its bars through
 * AddDialogCommand, and AddDialogRibbon creates the layout, puts the ribbon on top and returns
 * that layout. The description and progress helpers then append to it, so the order of calls is
 * the order on screen.
 */
#include "app/ShellDialogCommands.h"

#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/Ribbon.h"
#include "platform/widgets/ThemeIcons.h"

#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

namespace bcv {

namespace {

// Theme icons of the commands whose message-button image the program's list has no picture for.
QString DialogCommandIconName(const QString &AName)
{
    static const QHash<QString, QString> icons = {
        {QStringLiteral("actAccept"), QStringLiteral("dialog-ok")},
        {QStringLiteral("actClear"), QStringLiteral("edit-clear")},
        {QStringLiteral("actClose"), QStringLiteral("window-close")},
        {QStringLiteral("actHelp"), QStringLiteral("help-contents")},
        {QStringLiteral("actPaste"), QStringLiteral("edit-paste")},
        {QStringLiteral("actSave"), QStringLiteral("document-save")},
        {QStringLiteral("actSaveAndClose"), QStringLiteral("document-save-as")},
        {QStringLiteral("actStartInstall"), QStringLiteral("run-install")},
        {QStringLiteral("actStartUpdate"), QStringLiteral("system-software-update")},
        {QStringLiteral("actStopInstall"), QStringLiteral("process-stop")},
    };
    // A command without an entry still gets a usable theme name.
    return icons.value(AName, QStringLiteral("system-run"));
}

} // namespace

TAction *AddDialogCommand(QWidget *AForm, TBarManager *ABarManager, TBar *ABar, TImageList &AImages,
    const QString &AName, const QString &ACaption, int AImageIndex, const QString &AHint)
{
    ABar->SetLargeItems(true);
    auto *action = new TAction(AForm);
    action->setObjectName(AName);
    action->SetCaption(ACaption);
    if (!AHint.isEmpty())
        action->SetHint(AHint);
    action->SetImages(&AImages);
    QIcon icon = ProgramIcon(TProgramImageList::MessageButtons, AImageIndex);
    // The theme is installed before it is queried, since fromTheme searches the theme active at
    // that moment.
    if (icon.isNull()) {
        InstallIconTheme();
        icon = QIcon::fromTheme(DialogCommandIconName(AName));
    }
    // The picture is rendered at the list's own size and its new index stored in the action. The
    // list is borrowed, so it must live as long as the action uses it.
    action->SetImageIndex(AImages.Add(icon.pixmap(AImages.Width(), AImages.Height())));
    auto *button = new TBarLargeButton(ABarManager);
    // Drops the three-letter prefix of the action name: "actSave" gives a button called "lbSave".
    // Names therefore need a prefix of exactly that length.
    button->setObjectName(QStringLiteral("lb") + AName.mid(3));
    button->SetAction(action);
    button->SetLargeImageIndex(action->ImageIndex());
    ABar->ItemLinks().Add(button);
    return action;
}

QVBoxLayout *AddDialogRibbon(QWidget *AForm, TBarManager *ABarManager, std::initializer_list<TBar *> ABars)
{
    auto *layout = new QVBoxLayout(AForm);
    // Without margins the ribbon reaches the window's edges; content added later brings its own
    // spacing.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *ribbon = new TRibbon(ABarManager, AForm);
    TRibbonTab *tab = ribbon->AddTab(QStringLiteral("Home"));
    for (TBar *bar : ABars)
        tab->AddGroup(bar);
    layout->addWidget(ribbon);
    return layout;
}

QLabel *AddDialogDescription(QWidget *AForm, QVBoxLayout *ALayout, const QString &AText)
{
    auto *description = new QLabel(AText, AForm);
    description->setObjectName(QStringLiteral("lgDescription"));
    description->setWordWrap(true);
    description->setContentsMargins(8, 8, 8, 8);
    ALayout->addWidget(description);
    return description;
}

// Hands both widgets back through the reference parameters. They start hidden and take no room in
// the layout until the caller shows them.
void AddDownloadProgress(QWidget *AForm, QVBoxLayout *ALayout, QLabel *&ALabel, QProgressBar *&ABar)
{
    ALabel = new QLabel(QStringLiteral("Quantity of downloaded bytes: 0."), AForm);
    ALabel->setObjectName(QStringLiteral("lblProgressBytes"));
    ALabel->setVisible(false);
    ALayout->addWidget(ALabel);
    ABar = new QProgressBar(AForm);
    ABar->setObjectName(QStringLiteral("cxProgressBar"));
    // The bar counts in percent, so callers must scale byte counts to 0 to 100.
    ABar->setRange(0, 100);
    ABar->setVisible(false);
    ALayout->addWidget(ABar);
}

} // namespace bcv
