#include "gui/UnitDataModule.h"

#include "foundation/core/Exception.h"
#include "gui/VdcDlgAlertWindow.h"
#include "gui/VdcDpiManager.h"
#include "platform/widgets/FontFaces.h"
#include "platform/widgets/ThemeIcons.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPointer>

#include <span>

namespace bcv {

namespace {

struct TImageEntry {
    int Index;
    const char *IconName;
};

// The indexes the windows use, with the theme icon that plays each role. Indexes missing here are empty
// slots; 365 is the blank image of the status screen tips and stays empty on purpose.
const TImageEntry ToolbarsSmall[] = {
    {5, "edit-clear"}, // Clear
    {8, "help-contents"}, // Help
    {11, "dialog-ok-apply"}, // select; an import field that is mapped
    {15, "system-software-update"}, // the application update window
    {25, "office-address-book"}, // a client; the accounting client picker
    {31, "go-previous"}, // wizard Prev
    {34, "go-next"}, // wizard Next
    {50, "document-edit"}, // edit a client; the client editor
    {54, "contact-new"}, // create a client
    {99, "edit-select-all"}, // select multiple users
    {100, "dialog-cancel"}, // an import field that is skipped
    {101, "edit-select-all"}, // select multiple clients
    {103, "view-task"}, // the task editor
    {104, "view-task-add"}, // create a task
    {105, "view-calendar-tasks"}, // future task properties
    {112, "mail-message"}, // status: has e-mails
    {127, "document-import"}, // document import windows
    {135, "dialog-warning"}, // create a problem
    {144, "list-add"}, // create a record
    {145, "edit-find"}, // Search
    {149, "user-identity"}, // select a user
    {150, "list-add-user"}, // create a user
    {152, "user-properties"}, // edit a user
    {153, "user-identity"}, // view a user
    {156, "list-add"}, // create a problem trigger
    {169, "view-filter"}, // client filter dialogs
    {197, "dialog-warning"}, // edit a problem
    {215, "edit-select-all"}, // select multiple events
    {226, "document-multiple"}, // status: has documents
    {231, "view-pim-notes"}, // status: has notes
    {232, "view-pim-notes"}, // create a note
    {234, "document-edit"}, // edit a note
    {244, "edit-delete"}, // delete a value
    {245, "document-edit"}, // edit a value
    {248, "wallet-open"}, // the payment editor
    {321, "dialog-warning"}, // status: has pending problems
    {356, "document-import"}, // import dialogs
    {366, "task-reminder"}, // status: due today
    {367, "dialog-error"}, // status: past deadline
    {368, "media-playback-pause"}, // status: a project without active tasks
    {396, "document-import"}, // import dialogs
    {417, "list-add"}, // add
    {464, "document-import"}, // import and value dialogs
    {467, "view-pim-tasks-pending"}, // referral pending
    {468, "dialog-cancel"}, // referral cancelled
    {469, "dialog-ok-apply"}, // referral applied
    {470, "view-calendar-upcoming-events"}, // status: a project not started yet
    {479, "wallet-closed"}, // a deposit that is used
    {482, "wallet-open"}, // a deposit that is not used
    {483, "view-financial-list"}, // the deposits list
    {508, "list-add"}, // create a problem template
    {510, "document-edit"}, // edit a problem template
    {607, "mail-invitation"}, // accept an invitation
    {619, "preferences-desktop-locale"}, // install OCR languages
    {621, "folder-open"}, // select a document folder
};

const TImageEntry ToolbarsLarge[] = {
    {7, "edit-select-all"}, // select multiple
    {19, "dialog-ok-apply"}, // select
    {70, "office-address-book"}, // a client
    {71, "contact-new"}, // create a client
    {73, "document-edit"}, // edit a client
    {102, "emblem-success"}, // alert: problem solved
    {137, "list-add"}, // add
    {159, "list-add-user"}, // create a user
    {178, "edit-delete"}, // delete a value
    {179, "document-edit"}, // edit a value
    {202, "document-new"}, // alert: invoice created
    {291, "list-add"}, // create a record
    {368, "view-pim-tasks-pending"}, // referral pending
    {369, "dialog-cancel"}, // referral cancelled
    {370, "dialog-ok-apply"}, // referral applied
    {409, "list-add"}, // create a problem template
    {411, "document-edit"}, // edit a problem template
    {469, "dialog-information"}, // the default image of alerts
    {470, "document-export"}, // alert: selection exported
    {471, "document-import"}, // alert: selection imported
    {472, "edit-delete"}, // alert: files deleted by mask
};

// The mail windows' commands, in the order of their actions.
const TImageEntry ViewEmail[] = {
    {0, "mail-send"}, // Send
    {1, "document-edit"}, // Edit
    {2, "mail-reply-sender"}, // Reply, Reply to sender
    {3, "mail-reply-all"}, // Reply to all
    {4, "mail-forward"}, // Forward
    {5, "document-save"}, // Save...
    {6, "folder-documents"}, // Save to documents...
    {7, "document-save-as"}, // Save to a file...
    {8, "text-html"}, // View message source
    {9, "view-calendar-day"}, // Deliver next business day
    {10, "help-contents"}, // Help
    {11, "window-close"}, // Close
};

const TImageEntry EditEmail[] = {
    {0, "mail-send"}, // Send
    {1, "im-user"}, // Test: send to the current user
    {2, "document-preview"}, // Preview
    {3, "view-calendar-day"}, // Deliver Next Business Day
    {4, "code-context"}, // Use Macros
    {5, "document-new-from-template"}, // Change Email Template
    {6, "mail-attachment"}, // Add file...
    {7, "help-contents"}, // Help
    {8, "window-close"}, // Close
};

struct TListShape {
    TDMImageList List;
    std::span<const TImageEntry> Entries;
    int Count;
};

const TListShape Lists[] = {
    {TDMImageList::ToolbarsSmall, ToolbarsSmall, 640},
    {TDMImageList::ToolbarsLarge, ToolbarsLarge, 480},
    {TDMImageList::ViewEmailSmall, ViewEmail, 12},
    {TDMImageList::ViewEmailLarge, ViewEmail, 12},
    {TDMImageList::EditEmailSmall, EditEmail, 9},
    {TDMImageList::EditEmailLarge, EditEmail, 9},
};

const TListShape &ShapeOf(TDMImageList AList)
{
    for (const TListShape &shape : Lists)
        if (shape.List == AList)
            return shape;
    return Lists[0];
}

void FillImageList(TImageList &AImageList, TDMImageList AList)
{
    const TListShape &shape = ShapeOf(AList);
    InstallIconTheme();
    AImageList.Clear();
    for (int i = 0; i < shape.Count; ++i) {
        const QString name = TDM::IconName(AList, i);
        AImageList.Add(
            name.isEmpty() ? QPixmap() : QIcon::fromTheme(name).pixmap(AImageList.Width(), AImageList.Height()));
    }
}

struct TTipEntry {
    const char *Name;
    const char *Header;
    const char *Description;
};

const TTipEntry Tips[] = {
    {"stTaskNew", "New Task", "Create a new task"},
    {"stTaskEdit", "Edit Task", "Edit this task"},
    {"stTaskDelete", "Fail Task", "Fail this task"},
    {"stContactNew", "New Client", "Create a new client"},
    {"stContactEdit", "Edit Client", "Edit this client"},
    {"stFeedRefresh", "Refresh", "Reload this feed from the server"},
    {"stRotate", "Rotate Layout", "Rotate the layout of controls"},
    {"stFlip", "Flip Layout", "Flip the layout of controls around a vertical axis"},
    {"stViewNavigation", "Navigation", "Switch beetwen modules"},
    {"stCalendarNew", "New Appointment", "Create a new appointment"},
    {"stCalendarBack", "Backward", "Step back in time as suggested by the current view"},
    {"stCalendarForward", "Forward", "Advance forward in time as suggested by the current view"},
    {"stCalendarGoToToday", "Go to Today", "Change the date displayed in the current view to the current date"},
    {"stCalendarZoomIn", "Zoom In", "Perform scaling up to display content in more detail"},
    {"stCalendarZoomOut", "Zoom Out", "Perform scaling down to display a broader look of the View"},
    {"stCalendarViewDay", "Day View",
        "Switch to the Day view. The most detailed view of appointment for a specific day(s)"},
    {"stCalendarViewWeekWork", "Work Week View",
        "Switch to the Work Week view. Detailed view for the working days in certain week"},
    {"stCalendarViewWeek", "Week View",
        "Switch to the Week view. Arranges appointments for a particular week in a compact form"},
    {"stCalendarViewMonth", "Month View",
        "Switch to the Month (Multi-Week) view. Calendar view useful for long-term plans"},
    {"stCalendarViewTimeline", "Timeline View", "Switch to the Timeline view. Plots appointments in relation to time"},
    {"stCalendarGroupNone", "Group by None", "Ungroup appointments"},
    {"stCalendarGroupDate", "Group by Date", "Group appointments by date"},
    {"stCalendarGroupResource", "Group by Resource", "Group appointments by resource"},
    {"stCalendarLayoutCompressWeekend", "Compress Weekend", "Show Saturday and Sunday compressed into a single column"},
    {"stCalendarLayoutWorkingHours", "Working Hours", "Show only working hours in the calendar"},
    {"stCalendarLayoutTimeScales", "Time Scales", "Change the time scale"},
    {"stAppointmentOpen", "Open", "Open the selected appointment"},
    {"stAppointmentDelete", "Delete", "Delete the selected appointment"},
};

TTextStyle BoldStyle(QFont AFont)
{
    AFont.setPointSize(8); // −11 pixels at 96 DPI
    AFont.setBold(true);
    return TTextStyle {AFont, QPalette::WindowText};
}

QPointer<TDM> Instance;

} // namespace

TDM::TDM(QObject *AOwner) : QObject(AOwner)
{
    SubscribeDpiChanged(false, TDpiChangedHandler(this, &TDM::DpiChanged));

    QFont unread;
    // Segoe UI where it is installed, else the program face, which measures alike.
    unread.setFamilies({QStringLiteral("Segoe UI"), ResolveFontFace(QString::fromLatin1(ProgramFontFace))});
    srsUnreadStyle = BoldStyle(unread);
    srsBoldPopupMenuItem = BoldStyle(ProgramFont(8));

    FillImageList(ilToolbarsSmall, TDMImageList::ToolbarsSmall);
    FillImageList(ilToolbarsLarge, TDMImageList::ToolbarsLarge);
    FillImageList(FormViewEmail_ilSmall, TDMImageList::ViewEmailSmall);
    FillImageList(FormViewEmail_ilLarge, TDMImageList::ViewEmailLarge);
    FillImageList(FormEditEmail_ilSmall, TDMImageList::EditEmailSmall);
    FillImageList(FormEditEmail_ilLarge, TDMImageList::EditEmailLarge);

    TGridEditorProperties &checkBox = cxEditRepositoryCheckBoxItem.Properties;
    checkBox.Kind = TGridEditorKind::CheckBox;
    checkBox.Alignment = Qt::AlignHCenter;
    checkBox.ImmediatePost = true;
    checkBox.SharedCheckBox = true;
    TImageList &glyph = cxEditRepositoryCheckBoxItem.Glyph;
    glyph.Add(QIcon::fromTheme(QStringLiteral("draw-rectangle")).pixmap(glyph.Width(), glyph.Height()));
    glyph.Add(QIcon::fromTheme(QStringLiteral("checkbox")).pixmap(glyph.Width(), glyph.Height()));

    for (const TTipEntry &tip : Tips) {
        TScreenTip screenTip;
        screenTip.Header.Text = QString::fromLatin1(tip.Header);
        screenTip.Description.Text = QString::fromLatin1(tip.Description);
        bstRepository.Add(screenTip);
    }
}

TDM::~TDM()
{
    UnsubscribeDpiChanged(TDpiChangedHandler(this, &TDM::DpiChanged));
}

const TScreenTip &TDM::ScreenTip(const QString &AName) const
{
    for (int i = 0; i < int(std::size(Tips)); ++i)
        if (AName == QLatin1String(Tips[i].Name))
            return bstRepository.Item(i);
    throw Exception(QStringLiteral("Screen tip not found: ") + AName);
}

QStringList TDM::ScreenTipNames()
{
    QStringList names;
    for (const TTipEntry &tip : Tips)
        names.append(QString::fromLatin1(tip.Name));
    return names;
}

void TDM::AssignSharedEditor(TGridColumn &AColumn) const
{
    if (AColumn.Properties.Kind == TGridEditorKind::CheckBox && AColumn.Properties.SharedCheckBox)
        AColumn.Properties = cxEditRepositoryCheckBoxItem.Properties;
}

QString TDM::IconName(TDMImageList AList, int AIndex)
{
    for (const TImageEntry &entry : ShapeOf(AList).Entries)
        if (entry.Index == AIndex)
            return QString::fromLatin1(entry.IconName);
    return {};
}

int TDM::ImageCount(TDMImageList AList)
{
    return ShapeOf(AList).Count;
}

void TDM::DpiChanged(int ADpi, double AScaleFactor)
{
    Q_UNUSED(ADpi);
    if (AScaleFactor != 0.0)
        srsBoldPopupMenuItem.Font.setPointSize(GetFontSizeForScaleFactor(false, AScaleFactor));
}

TDM *RegisterDataModule()
{
    if (!Instance) {
        Instance = new TDM(QCoreApplication::instance());
        SetDefaultAlertImage(Instance->ilToolbarsLarge, 469);
    }
    return Instance;
}

TDM *DM()
{
    return Instance;
}

void FreeDataModule()
{
    delete Instance.data();
}

} // namespace bcv
