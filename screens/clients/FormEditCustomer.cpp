/*
 * Implements the client editor window: its ribbon, a tabbed form over one client row, validation,
 * saving and the routines that open it. Controls linked through the input control manager exchange
 * values with FCustomer by their own getters and setters; plain combos, check boxes and referral
 * fields are carried by ReadFromLinkedObjects, WriteToLinkedObjects and SaveCustomer. f_CustomerID
 * holds the client's id, 0 for a client not yet saved, and is shared with the list tabs. An editor
 * is constructed, then initialized with InitializeForm, then loaded, because the load routines
 * return at once on an uninitialized form.
 */
#include "screens/clients/FormEditCustomer.h"

#include "screens/clients/ClientEditorAssociates.h"
#include "screens/clients/FormEditCustomerAssociate.h"
#include "screens/clients/WebAddressOpener.h"

#include "app/FormMainWindow.h"
#include "datacache/ClassEmailAddressSendPermissions.h"
#include "datacache/ClassPersonSalutation.h"
#include "foundation/core/DateTime.h"
#include "foundation/text/CommonRoutines.h"
#include "gui/VdcActionView.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcMainForm.h"
#include "gui/customfields/FrameCustomFields.h"
#include "gui/grids/ClassBarManagerInputFormDBCMT.h"
#include "gui/grids/ClassBarMenuView_ActionList.h"
#include "gui/grids/VdcDlgPrintPreviewBase.h"
#include "gui/inputs/ClassBarMenuFilterView_ID.h"
#include "gui/inputs/ClassVDC_EntityType.h"
#include "gui/inputs/ClassVDC_Office.h"
#include "gui/inputs/ClassVDC_User.h"
#include "gui/inputs/RichViewFrameView.h"
#include "gui/inputs/TextComboBoxView.h"
#include "gui/inputs/TextEditView.h"
#include "gui/orglinks/ClassVDCG_Address.h"
#include "gui/orglinks/ClassVDC_Person.h"
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/InputEditors.h"
#include "platform/widgets/Ribbon.h"
#include "records/clients/ClassDBC_CustomerRecord.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/clients/ClientUserActions.h"
#include "records/offices/ClassDBC_ReturnTypes.h"
#include "security/ClassSQL_FrameWork.h"
#include "security/DBC_UserActionRecord.h"
#include "security/UnitPermissions.h"
#include "sql/schema/SchemaDescription.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace bcv {

namespace {

/// The theme icon of each ribbon command and menu of the editor, by command name.
QString CommandIconName(const QString &AName)
{
    // A name without an entry gives an empty theme name; CreateRibbon's setIcon skips a null icon,
    // and the command then shows its caption alone.
    static const QHash<QString, QString> names {{QStringLiteral("CustomerIsProspect"), QStringLiteral("flag")},
        {QStringLiteral("CopyAddress"), QStringLiteral("edit-copy")},
        {QStringLiteral("CopyTaxpayer"), QStringLiteral("edit-copy")},
        {QStringLiteral("CopySpouse"), QStringLiteral("edit-copy")},
        {QStringLiteral("CopyFolderLabel"), QStringLiteral("edit-copy")},
        {QStringLiteral("Print"), QStringLiteral("document-print")},
        {QStringLiteral("EmailCustomer"), QStringLiteral("mail-message-new")},
        {QStringLiteral("NewReferral"), QStringLiteral("list-add-user")},
        {QStringLiteral("NewAssociate"), QStringLiteral("contact-new")},
        {QStringLiteral("CustomerStatus"), QStringLiteral("view-task")},
        {QStringLiteral("CopyToClipboard"), QStringLiteral("edit-copy")}};
    return names.value(AName);
}

constexpr int kHelpContext = 301;
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
// Images of the question buttons: yes, no, cancel and open.
constexpr int kImageYes = 10;
constexpr int kImageNo = 11;
constexpr int kImageCancel = 2;
constexpr int kImageOpen = 1;
/// The text columns chosen from a list of suggestions (any typed text is kept).
using TTextComboLink = std::function<TTextComboBoxView *(QWidget *, TInputControlManager *, TComboBoxEdit *)>;
// A column listed here gets a combo box instead of a text box in CreateDetailTab. Its widget goes
// into FTextCombos rather than FTextBoxes, so code that looks up a box by column has to ask both
// maps, as BoxText does.
const QHash<QString, TTextComboLink> kTextCombos {
    {QStringLiteral("CUSTOMER_ADDRESS_STATE"),
        [](QWidget *F, TInputControlManager *M, TComboBoxEdit *C) {
            return TInputControlData_AddressState::Link(F, M, QString(), ctEditControl, C);
        }},
    {QStringLiteral("CUSTOMER_ADDRESS_COUNTRY"),
        [](QWidget *F, TInputControlManager *M, TComboBoxEdit *C) {
            return TInputControlData_AddressCountry::Link(F, M, QString(), ctEditControl, C);
        }},
    {QStringLiteral("CUSTOMER_LANGUAGE"),
        [](QWidget *F, TInputControlManager *M, TComboBoxEdit *C) {
            return TInputControlData_PersonLanguage::Link(F, M, C);
        }},
};
const QString kEmailTemplate = QStringLiteral("ClientEmailTemplate");

/// The tabs in their order; the list tabs are built by the subsystems that own their frames.
const char *const kTabNames[] = {"Detail", "Memo", "History", "Tasks", "Projects", "Problems", "Problem Triggers",
    "Documents", "Notes", "Emails", "Referrals", "Associates", "Client Portal", "Custom Fields", "User Relationships",
    "Invoices", "Work Time", "Payments", "Deposits"};

/// Tabs that need a saved client.
bool TabNeedsID(const QString &AName)
{
    // UpdateTabVisibility tests "Client Portal" and "User Relationships" by name before it asks
    // here, because those two have further conditions.
    static const QStringList names {QStringLiteral("Client Portal"), QStringLiteral("User Relationships"),
        QStringLiteral("Invoices"), QStringLiteral("Work Time"), QStringLiteral("Payments"),
        QStringLiteral("Deposits")};
    return names.contains(AName);
}

// These names must also be listed in TabNeedsID: UpdateTabVisibility asks for billing rights only
// inside that branch, so a name missing there would be shown without the check.
bool TabNeedsBilling(const QString &AName)
{
    return AName == QLatin1String("Invoices") || AName == QLatin1String("Payments")
        || AName == QLatin1String("Deposits");
}

/// The entity type an editor is opened for and the tab it shows.
const QHash<int, QString> &EntityTabs()
{
    // Keyed by int because SetStartEntity takes a plain int. A type without an entry, such as
    // seNone, gives an empty name, and ShowEntityTab then leaves the current tab alone.
    static const QHash<int, QString> tabs {{TfrmTicketsEditCustomer::seUserAction, QStringLiteral("History")},
        {TfrmTicketsEditCustomer::seWorkTime, QStringLiteral("Work Time")},
        {TfrmTicketsEditCustomer::seSyncedEmail, QStringLiteral("Emails")},
        {TfrmTicketsEditCustomer::sePayment, QStringLiteral("Payments")},
        {TfrmTicketsEditCustomer::seDeposit, QStringLiteral("Deposits")},
        {TfrmTicketsEditCustomer::seInvoice, QStringLiteral("Invoices")},
        {TfrmTicketsEditCustomer::seNote, QStringLiteral("Notes")},
        {TfrmTicketsEditCustomer::seTask, QStringLiteral("Tasks")},
        {TfrmTicketsEditCustomer::seProject, QStringLiteral("Projects")},
        {TfrmTicketsEditCustomer::seProblem, QStringLiteral("Problems")},
        {TfrmTicketsEditCustomer::seProblemTrigger, QStringLiteral("Problem Triggers")},
        {TfrmTicketsEditCustomer::seDocument, QStringLiteral("Documents")},
        {TfrmTicketsEditCustomer::seReferral, QStringLiteral("Referrals")},
        {TfrmTicketsEditCustomer::seAssociate, QStringLiteral("Associates")}};
    return tabs;
}

/// The text boxes of one person: column suffix, caption.
struct TPersonBox {
    const char *Column;
    const char *Caption;
};
// Drives CreatePersonGroup for the taxpayer and the spouse alike, in this order on the form. The
// phone, fax, e-mail, birth date and social network entries are recognised there by their column
// text, so renaming one here changes how its box behaves.
const TPersonBox kPersonBoxes[] = {{"PREFIX", "Prefix:"}, {"FIRST_NAME", "First name:"},
    {"MIDDLE_NAME", "Middle name:"}, {"LAST_NAME", "Last name:"}, {"SUFFIX", "Suffix:"}, {"SSN4", "SSN:"},
    {"BIRTH_DATE", "Birth date:"}, {"WORK_PHONE", "Business phone"}, {"CELL_PHONE", "Cell phone"},
    {"HOME_PHONE", "Home phone"}, {"OTHER_PHONE", "Main/other phone"}, {"FAX", "Fax"}, {"EMAIL", "Email address"},
    {"FACEBOOK", "Facebook"}, {"TWITTER", "Twitter"}, {"LINKEDIN", "LinkedIn"}};

/// The client's own text boxes: column, caption, group (0 mailing address, 1 corporate and tax info).
struct TClientBox {
    const char *Column;
    const char *Caption;
    // Index into the two-element group and form arrays of CreateDetailTab; a value other than 0 or
    // 1 would read outside them.
    int Group;
};
// CUSTOMER_URL has to stay in group 0, because CreateDetailTab puts its row and its "Open" button
// into the first group by fixed index.
const TClientBox kClientBoxes[] = {{"CUSTOMER_ADDRESS_LINE1", "Address line 1:", 0},
    {"CUSTOMER_ADDRESS_LINE2", "Address line 2:", 0}, {"CUSTOMER_ADDRESS_LINE3", "Address line 3:", 0},
    {"CUSTOMER_ADDRESS_CITY", "City:", 0}, {"CUSTOMER_ADDRESS_STATE", "State:", 0}, {"CUSTOMER_ADDRESS_ZIP", "ZIP:", 0},
    {"CUSTOMER_ADDRESS_COUNTRY", "Country:", 0}, {"CUSTOMER_URL", "URL Address", 0},
    {"CUSTOMER_NAME", "Corporate name:", 1}, {"CUSTOMER_POSITION", "Position:", 1},
    {"CUSTOMER_CODE", "Client code:", 1}, {"CUSTOMER_RETURN_TYPE", "Return type:", 1}, {"CUSTOMER_EIN", "EIN:", 1},
    {"CUSTOMER_FILING_STATUS", "Filing status:", 1}, {"CUSTOMER_NEIGHBORHOOD", "Neighborhood:", 1},
    {"CUSTOMER_ENTITY_TYPE", "Entity type:", 1}, {"CUSTOMER_LANGUAGE", "Preferred language:", 1}};

// Builds the column name of one person's value: "TP" and "LAST_NAME" give CUSTOMER_TP_LAST_NAME.
QString PersonColumn(const QString &APrefix, const char *ASuffix)
{
    return QStringLiteral("CUSTOMER_") + APrefix + QLatin1Char('_') + QLatin1String(ASuffix);
}

QString TodayText()
{
    return QDate::currentDate().toString(kDateFormat);
}

/// Single-line boxes over unlimited text columns keep to this many characters, so that a name fits a
/// tab title, a grid column and a mail header.
constexpr int kSingleLineTextLimit = 255;

/// The characters a box of the client's column may hold: the column's size in the schema, else the
/// single-line bound.
int TextColumnLimit(const QString &AColumn)
{
    // The table is looked up on the first call and the pointer reused. A missing table, a missing
    // column or a length of 0 all fall back to 255.
    static const TSchemaTable *table = FindSchemaTable(QStringLiteral("TT_CUSTOMERS"));
    const TSchemaColumn *column = table ? table->FindColumn(AColumn) : nullptr;
    return column && column->Length > 0 ? column->Length : kSingleLineTextLimit;
}

/// The caption of a box without its colon.
QString BoxCaption(const char *ACaption)
{
    // "City:" gives "City" and "Fax" stays as it is; Validate quotes the result in its message
    // about a text that is too long.
    QString caption = QLatin1String(ACaption);
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption;
}

// Matches the birth dates of both persons. Their boxes convert through DateText and DateValue, and
// Validate checks them as dates instead of by length.
bool IsDateColumn(const QString &AColumn)
{
    return AColumn.endsWith(QLatin1String("_BIRTH_DATE"));
}

/// Empty text: valid and no date. Otherwise the date of the "YYYY-MM-DD" text, invalid when it is none.
QDate ParseDateText(const QString &AText, bool &AValid)
{
    const QString text = AText.trimmed();
    if (text.isEmpty()) {
        AValid = true;
        return {};
    }
    // A day the calendar lacks, such as 2023-02-29, comes back invalid just like a text in another
    // form; DateTextError tells the two cases apart.
    const QDate date = QDate::fromString(text, kDateFormat);
    AValid = date.isValid();
    return date;
}

/// Empty when the text is empty or a date; otherwise the message for the date box ASubject names
/// ("The taxpayer birth date"): a text that is no "YYYY-MM-DD" asks for that form with the check's own
/// words (APleaseEnter), a day that does not exist says why.
QString DateTextError(const QString &AText, const QString &APleaseEnter, const QString &ASubject)
{
    bool valid = false;
    ParseDateText(AText, valid);
    if (valid)
        return {};
    // Separates a wrong form from an impossible day: "5/3/2024" fails the pattern and gets the
    // request for the format, while "2024-13-01" matches and is explained below.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QString text = AText.trimmed();
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return APleaseEnter + QStringLiteral(" as YYYY-MM-DD, for example ") + TodayText() + QLatin1Char('.');
    const int year = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    QString reason;
    // The month is judged first, because the name and the day count need a real one. "2023-02-30"
    // ends as "The taxpayer birth date (2023-02-30) does not exist: February 2023 has 28 days."
    if (month < 1 || month > 12)
        reason = QStringLiteral("there is no month %1").arg(match.captured(2));
    else
        reason = QStringLiteral("%1 %2 has %3 days")
                     .arg(QLocale::c().standaloneMonthName(month))
                     .arg(year)
                     .arg(QDate(year, month, 1).daysInMonth());
    return QStringLiteral("%1 (%2) does not exist: %3.").arg(ASubject, text, reason);
}

/// Null for an empty text; the text must be valid.
Variant DateValue(const QString &AText)
{
    // An invalid text gives null just as an empty one does, so a mistyped date would erase the
    // stored one if Validate did not stop the save first.
    bool valid = false;
    const QDate date = ParseDateText(AText, valid);
    return date.isValid() ? Variant(QDateToDateTime(date)) : Variant::Null();
}

QString DateText(const TSQL_Fields &ARecord, const QString &AColumn)
{
    // A row without the column shows an empty box instead of failing.
    return ARecord.HasField(AColumn) ? ARecord.GetDateStringByName(AColumn) : QString();
}

/// The "Credit:" text as currency with "." as decimal point; 0 for an empty text. Raises "'TEXT' is not
/// a valid floating point value".
Currency ParseCredit(const QString &AText)
{
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return Currency();
    bool ok = false;
    // The C locale reads "12.50" the same way whatever language the system uses. CreditText writes
    // with the same locale, so a loaded amount can be parsed back on save.
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok)
        throw Exception(QStringLiteral("'%1' is not a valid floating point value").arg(AText));
    return Currency::FromDouble(value);
}

QString CreditText(Currency AValue)
{
    // Two decimals without regard to the system's language: 12.5 is shown as "12.50".
    return QLocale::c().toString(AValue.ToDouble(), 'f', 2);
}

QWidget *OwnerWindow()
{
    // Serves directly as the parent of modal windows. ShowInMainWindow and CurrentContext cast it
    // to the main window class and have a path for a failed cast.
    return TVdcMainForm::MainForm();
}

TfrmTicketsEditCustomer *ShowInMainWindow(TfrmTicketsEditCustomer *AForm)
{
    if (auto *main = qobject_cast<TfrmMainWindow *>(OwnerWindow())) {
        main->ShowChildWindow(AForm);
    } else {
        // Without a main window nothing else takes the form over, so it deletes itself on closing;
        // the returned pointer must not be used after that.
        AForm->setAttribute(Qt::WA_DeleteOnClose);
        AForm->show();
    }
    return AForm;
}

/// The context given by the registration, else the one of the main window's session.
const TClientEditorContext &CurrentContext()
{
    // A context with a factory wins. Otherwise one is assembled from the main window's session,
    // and its lambdas keep a raw pointer to that session, which therefore has to outlive the
    // editors that use them. With neither, the empty context is returned and the editor's
    // constructor raises its message.
    TClientEditorContext &context = ClientEditorContext();
    if (!context.Factory) {
        if (auto *main = qobject_cast<TfrmMainWindow *>(OwnerWindow())) {
            TSQL_FrameWorkGuiSession *session = &main->Session();
            TClientEditorContext running;
            running.Factory = &session->FrameWork();
            running.SessionMutex = [session] { return session->GetSessionMutex(); };
            running.CurrentUserID = [session] { return session->GetCurrentUserID(); };
            running.HasBillingPrivileges = [] { return bcv::HasBillingPrivileges(); };
            // The function returns a reference, so the assembled context is copied into a static;
            // the local one ends with the call. It is refilled on each such call and so follows
            // the current session.
            static TClientEditorContext fromSession;
            fromSession = running;
            return fromSession;
        }
    }
    return context;
}

TfrmTicketsEditCustomer *NewEditor()
{
    // The new form has no parent and no client yet. Callers set up what the load depends on, load
    // it, and then pass it to ShowInMainWindow.
    auto *form = new TfrmTicketsEditCustomer(CurrentContext());
    form->InitializeForm();
    return form;
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------------

TfrmTicketsEditCustomer::TfrmTicketsEditCustomer(const TClientEditorContext &AContext, QWidget *AParent)
    : TfrmBarManagerInputBase(AParent), FContext(AContext), FFilters(Synchronizer())
{
    // Checked before the first use of the factory, which creates the row just below.
    if (!FContext.Factory)
        throw Exception(QStringLiteral("The client editor cannot open: no database is connected."));
    setObjectName(QStringLiteral("frmTicketsEditCustomer"));
    FLayoutBarManagerPath = QStringLiteral("TfrmEditCustomer.BarManager");
    setWindowTitle(QStringLiteral("Edit Client"));
    SetHelpContext(kHelpContext);
    SetSaveMode();
    HideSaveAndNew();
    resize(1000, 860);

    // The row has to exist before the tabs, since AddTextBox asks it which columns it has. The
    // linked controls capture its raw pointer, so FCustomer must keep this same object as long as
    // the form lives.
    FCustomer = FContext.Factory->GetDBC<TDBC_Customers>()->CreateDatabaseRecord();
    FFilters.SetOwnerUAC([this] { FireUpdateAllControls(); });
    FFilters.SetOwnerReady([this] { return IsFormReady(); });
    // This hidden filter is where the editor keeps the client's id: GetCustomerID reads it, and
    // the list tabs receive the filter object itself. It starts at 0, a new client.
    f_CustomerID = TBarMenuFilterView_ID::AddHidden(&FFilters);
    f_CustomerID->SetFilterValue(0, TBarMenuFilterView::fceNo);

    auto *layout = new QVBoxLayout(ContentPanel());
    FInfoFrame = new QFrame(ContentPanel());
    layout->addWidget(FInfoFrame);
    lblLoading = new QLabel(QStringLiteral("Loading..."), ContentPanel());
    lblLoading->setObjectName(QStringLiteral("lblLoading"));
    lblLoading->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblLoading, 1);
    pcCustomer = new QTabWidget(ContentPanel());
    pcCustomer->setObjectName(QStringLiteral("pcCustomer"));
    pcCustomer->setTabPosition(QTabWidget::West);
    // Hidden until FormLoaded swaps it with the "Loading..." label. The ribbon's enablers test
    // this hidden state too, so commands stay off until the tabs appear.
    pcCustomer->setVisible(false);
    layout->addWidget(pcCustomer, 1);

    CreateRibbon();
    // Detail must be the first tab added, because CreatePersonGroup finds its panel through
    // FTabs.first().
    CreateDetailTab();
    CreateMemoTab();
    // Detail and Memo exist already. Referrals and Client Portal are built in full; Custom Fields,
    // Associates and the registered list tabs get an empty page that BuildTabContent fills later.
    // A list tab without a registered creator gets no page, and TabIndex returns -1 for it.
    for (const char *name : kTabNames) {
        const QString tab = QLatin1String(name);
        if (tab == QLatin1String("Detail") || tab == QLatin1String("Memo"))
            continue;
        if (tab == QLatin1String("Referrals"))
            CreateReferralsTab();
        else if (tab == QLatin1String("Client Portal"))
            CreatePortalTab();
        else if (tab == QLatin1String("Custom Fields") || tab == QLatin1String("Associates")
            || ClientEditorServices().ListTabs.contains(tab))
            AddTab(tab, new QWidget(pcCustomer));
    }
    // Connected after the pages are added, because adding the first page changes the current index
    // and would look like a tab being opened.
    connect(pcCustomer, &QTabWidget::currentChanged, this, [this](int AIndex) { BuildTabContent(AIndex); });

    ActionDescription().Init(
        QStringLiteral("edit"), QStringLiteral("edited"), QStringLiteral("client"), QStringLiteral("clients"));
    CreateInfoPanel(FInfoFrame);
    // The values a new row starts with. FormLoaded runs these setters again after clearing a
    // duplicated row, so a copy of a deleted or inactive client starts as active.
    AddDefaultEntityValueSetter([this] {
        FCustomer->SetDeletedValue(false);
        if (FCustomer->HasField(QStringLiteral("CUSTOMER_ACTIVE")))
            FCustomer->SetValueByName(QStringLiteral("CUSTOMER_ACTIVE"), Variant(true));
    });
    TDBC_Record *record = FCustomer.get();
    // Ties the form to its row, a routine that words the client's description, and the id filter.
    // The destructor takes the subscription back, since the routine uses the raw row pointer.
    CreateFormDBCMT()
        .SetRecord(
            record,
            [record](bool APartOfSentence, bool AShowDeleted) {
                return static_cast<TDBC_CustomerRecord *>(record)->GetCustomerDescription(
                    APartOfSentence, AShowDeleted);
            },
            f_CustomerID)
        .Subscribe();
    // Comes after the tabs, which link their controls to the manager while they are being created.
    InputControlManager().BuildControls();
    // The id is still 0 here, so the tabs that need a saved client start hidden.
    UpdateTabVisibility();
}

TfrmTicketsEditCustomer::~TfrmTicketsEditCustomer()
{
    // The waits below serve the thread's synchronisers: the queued load must not run now.
    BeginDestruction();
    // Unsubscribed before the waits, so that no change notice reaches a form being taken down.
    // Pending status writes are awaited next because their handler touches FCustomer and the
    // controls.
    FormDBCMT()->Unsubscribe();
    v_CustomerStatus->WaitForWrites();
    FFilters.AbortAndWaitForControls();
}

TDBC_CustomerRecord *TfrmTicketsEditCustomer::CustomerRecord() const
{
    // The cast is not checked at run time; it relies on TDBC_Customers creating records of this
    // class.
    return static_cast<TDBC_CustomerRecord *>(FCustomer.get());
}

qint64 TfrmTicketsEditCustomer::GetCustomerID() const
{
    // 0 until the first save. While a duplicate loads this is the source client's id, until
    // FormLoaded sets it back to 0.
    return f_CustomerID->GetFilterValue();
}

void TfrmTicketsEditCustomer::CreateRibbon()
{
    auto addBar = [this](const QString &ACaption, const QString &AName) {
        TBar *bar = BarManager()->AddBar(ACaption, AName);
        bar->SetLargeItems(true);
        RibbonTab()->AddGroup(bar);
        return bar;
    };
    // The glyph is rendered at 32 or 16 pixels with the screen's pixel ratio, which keeps it sharp
    // on scaled displays. AAction is null for submenus, which have no action of their own.
    const auto setIcon = [this](TAction *AAction, TBarItem *AItem, const QString &AName, bool ALarge) {
        const QIcon icon = QIcon::fromTheme(CommandIconName(AName));
        if (icon.isNull())
            return;
        if (AAction)
            AAction->setIcon(icon);
        const int size = ALarge ? 32 : 16;
        AItem->SetGlyph(icon.pixmap(QSize(size, size), devicePixelRatioF()));
    };
    // One command: a large button on the bar (or an entry of the menu) with its action view.
    auto command = [this, setIcon](const QString &ACaption, const QString &AName, TBarItemLinks &ALinks, bool ALarge,
                       std::function<bool()> AEnabler, std::function<void()> AExecute) {
        auto *action = new TAction(this);
        action->setObjectName(QStringLiteral("act") + AName);
        action->SetCaption(ACaption);
        TBarItem *item = ALarge ? static_cast<TBarItem *>(new TBarLargeButton(BarManager()))
                                : static_cast<TBarItem *>(new TBarButton(BarManager()));
        item->setObjectName(QStringLiteral("barlb") + AName);
        item->SetAction(action);
        setIcon(action, item, AName, ALarge);
        ALinks.Add(item);
        // Enabling and execution go through the view instead of the button, so that action and bar
        // item share one state. A command given no enabler gets no condition from here.
        TVdcActionView &view = TVdcActionView::Link(&ActionManager(), action, {item});
        view.SetActionInfo(ACaption);
        if (AEnabler)
            view.AddOnEnable(std::move(AEnabler));
        view.SetOnExecute(std::move(AExecute));
        return action;
    };
    // isHidden asks about the tab widget's own state; isVisible would also be false while the
    // window around it is not on the screen yet.
    const auto loaded = [this] { return IsFormLoaded() && !pcCustomer->isHidden(); };
    const auto saved = [this, loaded] { return loaded() && GetCustomerID() != 0; };

    TBar *status = addBar(QStringLiteral("Client Status"), QStringLiteral("barClientStatus"));
    auto *statusMenu = new TBarSubItem(BarManager());
    statusMenu->setObjectName(QStringLiteral("barsiCustomerStatus"));
    statusMenu->SetCaption(QStringLiteral("Status"));
    setIcon(nullptr, statusMenu, QStringLiteral("CustomerStatus"), true);
    status->ItemLinks().Add(statusMenu);
    TRecordStatusContext statusContext;
    statusContext.Factory = FContext.Factory;
    statusContext.SessionMutex = FContext.SessionMutex;
    // The form names itself as the origin of status writes, as it does for its inserts and updates
    // in SaveCustomer.
    statusContext.Broadcaster = this;
    v_CustomerStatus = TBarMenuView_CustomerStatus::Link(&FFilters, statusMenu, &ActionManager(), statusContext);
    TBarMenuView_CustomerStatus::SetOnStatusChange(v_CustomerStatus, [this](TCustomerStatus AStatus) {
        // The row was written by the status command; the editor's copy follows so that a later save
        // keeps it.
        FCustomer->SetDeletedValue(AStatus == csDeleted);
        if (FCustomer->HasField(QStringLiteral("CUSTOMER_ACTIVE")))
            FCustomer->SetValueByName(QStringLiteral("CUSTOMER_ACTIVE"), Variant(AStatus == csActive));
        FireUpdateAllControls();
    });
    v_CustomerStatus->Build();
    // The handler changes the member and marks the form; the row receives the flag in
    // WriteToLinkedObjects when the client is saved.
    actCustomerIsProspect = command(
        QStringLiteral("Is Prospect"), QStringLiteral("CustomerIsProspect"), status->ItemLinks(), true, saved, [this] {
            FIsProspect = actCustomerIsProspect->isChecked();
            MarkModified();
        });
    // The handler above reads isChecked, so the action has to flip its own state on a click.
    actCustomerIsProspect->SetAutoCheck(true);

    TBar *actions = addBar(QStringLiteral("Client Actions"), QStringLiteral("barClientActions"));
    auto *copy = new TBarSubItem(BarManager());
    copy->setObjectName(QStringLiteral("barsiCopyToClipboard"));
    copy->SetCaption(QStringLiteral("Copy To Clipboard"));
    setIcon(nullptr, copy, QStringLiteral("CopyToClipboard"), true);
    actions->ItemLinks().Add(copy);
    // The copy commands need a loaded form but no saved client: their texts come from the boxes on
    // screen, unsaved typing included.
    actCopyAddress = command(QStringLiteral("Address"), QStringLiteral("CopyAddress"), copy->ItemLinks(), false, loaded,
        [this] { CopyToClipboard(AddressText()); });
    actCopyTaxpayer = command(QStringLiteral("Taxpayer"), QStringLiteral("CopyTaxpayer"), copy->ItemLinks(), false,
        loaded, [this] { CopyToClipboard(TaxpayerText()); });
    actCopySpouse = command(QStringLiteral("Spouse"), QStringLiteral("CopySpouse"), copy->ItemLinks(), false, loaded,
        [this] { CopyToClipboard(SpouseText()); });
    actCopyFolderLabel = command(QStringLiteral("Folder Label"), QStringLiteral("CopyFolderLabel"), copy->ItemLinks(),
        false, loaded, [this] { CopyToClipboard(FolderLabelText()); });
    actPrint = command(QStringLiteral("Print"), QStringLiteral("Print"), actions->ItemLinks(), true, loaded,
        [this] { PrintWindow(); });
    actEmailCustomer = command(
        QStringLiteral("Email Client"), QStringLiteral("EmailCustomer"), actions->ItemLinks(), true,
        [this, saved] {
            // The hook is tested before the client table is asked, and the table is asked only
            // with a non-zero id.
            if (!saved() || !ClientEditorServices().EmailCustomer)
                return false;
            return FContext.Factory->GetDBC<TDBC_Customers>()->CanEmailToCustomer(GetCustomerID());
        },
        [this] { EmailCustomer(0); });
    actNewReferral = command(QStringLiteral("New Referral"), QStringLiteral("NewReferral"), actions->ItemLinks(), true,
        saved, [this] { ShowFormCreateReferral(GetCustomerID()); });
    // Follows the same rule as SetCanCreate on the Associates tab: the client has an id and is not
    // deleted. The two have to be changed together.
    command(
        QStringLiteral("New Associate"), QStringLiteral("NewAssociate"), actions->ItemLinks(), true,
        [this, saved] { return saved() && !FCustomer->GetDeletedValue(); },
        [this] { ShowFormCreateCustomerAssociate(GetCustomerID()); });
}

void TfrmTicketsEditCustomer::AddTab(const QString &AName, QWidget *APage)
{
    // The object name is the tab name without blanks: "Client Portal" becomes tsClientPortal.
    APage->setObjectName(QStringLiteral("ts") + QString(AName).remove(QLatin1Char(' ')));
    // The four names compared here arrive with their controls, so BuildTabContent must pass over
    // them; it would otherwise try to put a second layout on the page. The other pages start
    // empty.
    FTabs.append({AName, AName, APage,
        AName == QLatin1String("Detail") || AName == QLatin1String("Memo") || AName == QLatin1String("Referrals")
            || AName == QLatin1String("Client Portal")});
    pcCustomer->addTab(APage, AName);
}

int TfrmTicketsEditCustomer::TabIndex(const QString &ATabName) const
{
    // Searches by the stored name and not by the caption, because captions change, for example to
    // "Custom Fields (3)". The result is -1 for a tab that was not added.
    for (const TTab &tab : FTabs)
        if (tab.Name == ATabName)
            return pcCustomer->indexOf(tab.Page);
    return -1;
}

TTextEdit *TfrmTicketsEditCustomer::AddTextBox(QWidget *AParent, const QString &AColumn, const QString &AObjectName)
{
    auto *edit = new TTextEdit(AParent);
    edit->setObjectName(AObjectName);
    // Registered before the column test, so that Validate and the copy commands find a widget even
    // when the row lacks the column. Such a box stays disabled and is not linked to the row.
    FTextBoxes.insert(AColumn, edit);
    if (!FCustomer->HasField(AColumn)) {
        edit->setEnabled(false);
        return edit;
    }
    TDBC_Record *record = FCustomer.get();
    const bool date = IsDateColumn(AColumn);
    // Dates travel through DateText and DateValue, other columns as plain strings. Both lambdas
    // use the raw row pointer captured above.
    TTextEditView::Link(
        this, &InputControlManager(), edit, true,
        [record, AColumn, date] { return date ? DateText(*record, AColumn) : record->GetStringByName(AColumn); },
        [record, AColumn, date](const QString &AText) {
            if (date)
                record->SetValueByName(AColumn, DateValue(AText));
            else
                record->SetStringByName(AColumn, AText);
        });
    return edit;
}

// Makes the boxes of one person, "TP" or "SP", from kPersonBoxes. Column names, object names and
// the combo members all follow from APrefix, so another prefix would need members of its own. The
// Detail tab with its pnlPersons panel must have been added before.
void TfrmTicketsEditCustomer::CreatePersonGroup(const QString &APrefix, const QString &ATitle)
{
    auto *group = new QGroupBox(ATitle);
    group->setObjectName(QStringLiteral("grp") + APrefix);
    auto *form = new QFormLayout(group);
    for (const TPersonBox &box : kPersonBoxes) {
        const QString column = PersonColumn(APrefix, box.Column);
        TTextEdit *edit = AddTextBox(group, column, QStringLiteral("edt") + column);
        // Both persons share the same captions, so the group title is added for error messages:
        // "First name (Spouse / Partner 2)". Birth dates are left out because Validate checks them
        // on its own.
        if (!IsDateColumn(column))
            FBoxCaptions.emplaceBack(
                column, BoxCaption(box.Caption) + QStringLiteral(" (") + ATitle + QLatin1Char(')'));
        if (QLatin1String(box.Column).endsWith(QLatin1String("PHONE"))
            || QLatin1String(box.Column) == QLatin1String("FAX") || QLatin1String(box.Column) == QLatin1String("EMAIL"))
            edit->setPlaceholderText(QLatin1String(box.Caption));
        if (IsDateColumn(column))
            edit->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
        const QString boxColumn = QLatin1String(box.Column);
        if (boxColumn == QLatin1String("FACEBOOK") || boxColumn == QLatin1String("TWITTER")
            || boxColumn == QLatin1String("LINKEDIN")) {
            auto *open = new QPushButton(QStringLiteral("Open"), group);
            open->setObjectName(QStringLiteral("btnOpen") + column);
            const QString caption = QLatin1String(box.Caption);
            // The box itself is captured, not its text, so the button opens what is typed at the
            // moment of the click.
            connect(open, &QPushButton::clicked, this, [this, edit, caption] { OpenURL(edit, caption); });
            auto *row = new QHBoxLayout();
            row->addWidget(edit, 1);
            row->addWidget(open);
            form->addRow(QLatin1String(box.Caption), row);
        } else {
            form->addRow(QLatin1String(box.Caption), edit);
        }
        if (boxColumn == QLatin1String("EMAIL")) {
            auto *rule = new QComboBox(group);
            rule->setObjectName(QStringLiteral("cbx") + APrefix + QStringLiteral("EmailList"));
            // Sizes the combo by a minimum of 16 characters instead of its longest entry, which
            // keeps a long rule text from widening the whole group.
            rule->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            rule->setMinimumContentsLength(16);
            // Loading and saving use the combo's index as the rule's number, so the entries must
            // follow the enum from 0 without gaps.
            for (int i = pesSendExceptEmailCampaign; i <= pesDoNotSend; ++i)
                rule->addItem(TEmailAddressSendPermissionsHelper::AsString(TEmailAddressSendPermissions(i)), i);
            form->addRow(QStringLiteral("Email sending rule"), rule);
            connect(rule, &QComboBox::currentIndexChanged, this, [this] { MarkModified(); });
            const bool taxpayer = APrefix == QLatin1String("TP");
            (taxpayer ? cbxTPEmailList : cbxSPEmailList) = rule;
            // textChanged fires for texts set by a load as well; EmailChanged filters those out.
            // It receives the blank flag of this person by reference, because taxpayer and spouse
            // are tracked separately.
            connect(edit, &QLineEdit::textChanged, this, [this, edit, rule, taxpayer] {
                EmailChanged(edit, rule, taxpayer ? TPEmailWasBlank : SPEmailWasBlank);
            });
        }
    }
    auto *salutationType = new QComboBox(group);
    salutationType->setObjectName(QStringLiteral("cbx") + APrefix + QStringLiteral("SalutationType"));
    // Here too the index serves as the stored number, so psaCustom has to be the entry at 0 and
    // the order must match the enum.
    for (int i = psaCustom; i <= psaFirstLastName; ++i)
        salutationType->addItem(TPersonSalutationHelper::AsString(TPersonSalutation(i), psakCustomer), i);
    connect(salutationType, &QComboBox::currentIndexChanged, this, [this] { MarkModified(); });
    form->addRow(QStringLiteral("Use as default salutation in emails:"), salutationType);
    const QString salutation = PersonColumn(APrefix, "SALUTATION");
    form->addRow(QStringLiteral("Salutation:"), AddTextBox(group, salutation, QStringLiteral("edt") + salutation));
    FBoxCaptions.emplaceBack(salutation, QStringLiteral("Salutation (") + ATitle + QLatin1Char(')'));
    (APrefix == QLatin1String("TP") ? cbxTPSalutationType : cbxSPSalutationType) = salutationType;
    // The cast holds because CreateDetailTab gives the panel a QHBoxLayout. The order of calls
    // there puts the taxpayer's group to the left of the spouse's.
    static_cast<QBoxLayout *>(FTabs.first().Page->findChild<QWidget *>(QStringLiteral("pnlPersons"))->layout())
        ->addWidget(group);
}

void TfrmTicketsEditCustomer::CreateDetailTab()
{
    auto *scroll = new QScrollArea(pcCustomer);
    scroll->setWidgetResizable(true);
    auto *page = new QWidget(scroll);
    scroll->setWidget(page);
    // The tab's page is the scroll area, not the widget inside it. CreatePersonGroup still finds
    // pnlPersons from there because findChild searches the whole subtree.
    AddTab(QStringLiteral("Detail"), scroll);
    auto *layout = new QVBoxLayout(page);
    auto *persons = new QWidget(page);
    persons->setObjectName(QStringLiteral("pnlPersons"));
    new QHBoxLayout(persons);
    layout->addWidget(persons);
    CreatePersonGroup(QStringLiteral("TP"), QStringLiteral("Taxpayer / Partner 1"));
    CreatePersonGroup(QStringLiteral("SP"), QStringLiteral("Spouse / Partner 2"));

    auto *lower = new QHBoxLayout();
    layout->addLayout(lower);
    QGroupBox *groups[2] = {new QGroupBox(QStringLiteral("Mailing Address"), page),
        new QGroupBox(QStringLiteral("Corporate and tax info"), page)};
    QFormLayout *forms[2] = {new QFormLayout(groups[0]), new QFormLayout(groups[1])};
    lower->addWidget(groups[0]);
    lower->addWidget(groups[1]);
    lblCustomerID = new QLabel(QStringLiteral("N/A"), groups[1]);
    lblCustomerID->setObjectName(QStringLiteral("lblCustomerID"));
    forms[1]->addRow(QStringLiteral("Client ID:"), lblCustomerID);
    for (const TClientBox &box : kClientBoxes) {
        const QString column = QLatin1String(box.Column);
        FBoxCaptions.emplaceBack(column, BoxCaption(box.Caption));
        // For an ordinary column the lookup gives an empty function, which tests false, and the
        // code goes on to a text box.
        if (const auto link = kTextCombos.value(column)) {
            auto *combo = new TComboBoxEdit(groups[box.Group]);
            combo->setObjectName(QStringLiteral("cbx") + column);
            FTextCombos.insert(column, combo);
            forms[box.Group]->addRow(QLatin1String(box.Caption), combo);
            TDBC_Record *row = FCustomer.get();
            link(this, &InputControlManager(), combo)
                ->Link([row, column] { return row->GetStringByName(column); },
                    [row, column](const QString &AText) { row->SetStringByName(column, AText); });
            continue;
        }
        TTextEdit *edit = AddTextBox(groups[box.Group], column, QStringLiteral("edt") + column);
        if (column != QLatin1String("CUSTOMER_URL")) {
            forms[box.Group]->addRow(QLatin1String(box.Caption), edit);
        } else {
            btnOpenCustomerURL = new QPushButton(QStringLiteral("Open"), groups[0]);
            btnOpenCustomerURL->setObjectName(QStringLiteral("btnOpenCustomerURL"));
            btnOpenCustomerURL->setEnabled(false);
            auto *row = new QHBoxLayout();
            row->addWidget(edit, 1);
            row->addWidget(btnOpenCustomerURL);
            forms[0]->addRow(QLatin1String(box.Caption), row);
            connect(btnOpenCustomerURL, &QPushButton::clicked, this,
                [this, edit] { OpenURL(edit, QStringLiteral("URL Address")); });
            // A loaded address leaves the button as it was; typing decides it.
            connect(edit, &QLineEdit::textEdited, this,
                [this](const QString &AText) { btnOpenCustomerURL->setEnabled(!AText.trimmed().isEmpty()); });
        }
    }
    chkMailList = new QCheckBox(QStringLiteral("Include in mail lists"), groups[0]);
    chkMailList->setObjectName(QStringLiteral("chkMailList"));
    connect(chkMailList, &QCheckBox::toggled, this, [this] { MarkModified(); });
    forms[0]->addRow(QString(), chkMailList);

    cbxTaxYearEnd = new QComboBox(groups[1]);
    cbxTaxYearEnd->setObjectName(QStringLiteral("cbxTaxYearEnd"));
    // Entry 0 is the blank choice and the months follow, so the index equals the month number:
    // March is 3. Loading and saving rely on it.
    cbxTaxYearEnd->addItem(QString(), 0);
    for (int month = 1; month <= 12; ++month)
        cbxTaxYearEnd->addItem(QLocale::c().standaloneMonthName(month), month);
    connect(cbxTaxYearEnd, &QComboBox::currentIndexChanged, this, [this] { MarkModified(); });
    forms[1]->addRow(QStringLiteral("Tax Year End:"), cbxTaxYearEnd);

    TDBC_Record *record = FCustomer.get();
    cbxOffice = new TComboBoxEdit(groups[1]);
    cbxOffice->setObjectName(QStringLiteral("cbxOffice"));
    forms[1]->addRow(QStringLiteral("Serviced by office:"), cbxOffice);
    v_Office = TInputControlData_Office::Link(this, &InputControlManager(), cbxOffice, ctSelectControl, QString());
    // The chosen office is also kept in FOfficeID, which EmailCustomer hands to the e-mail hook.
    // It therefore follows the combo before the client is saved.
    v_Office->Link([record] { return static_cast<TDBC_CustomerRecord *>(record)->GetCustomerOfficeID(); },
        [this, record](qint64 AID) {
            FOfficeID = AID;
            static_cast<TDBC_CustomerRecord *>(record)->SetCustomerOfficeID(AID);
        });
    cbxRepresentative = new TComboBoxEdit(groups[1]);
    cbxRepresentative->setObjectName(QStringLiteral("cbxRepresentative"));
    forms[1]->addRow(QStringLiteral("Client representative:"), cbxRepresentative);
    TInputControlData_User::Link(this, &InputControlManager(), cbxRepresentative, ctSelectControl, QString())
        ->Link([record] { return record->GetIdOrZeroByName(QStringLiteral("CUSTOMER_SERVICED_BY_USER_ID")); },
            [record](qint64 AID) { record->SetIdOrZeroByName(QStringLiteral("CUSTOMER_SERVICED_BY_USER_ID"), AID); });
    cbxServices = new TCheckComboBox(groups[1]);
    cbxServices->setObjectName(QStringLiteral("cbxServices"));
    forms[1]->addRow(QStringLiteral("Services provided:"), cbxServices);
    TControlData_ServicesProvided::Link(this, &InputControlManager(), cbxServices)
        ->Link([record] { return record->GetStringByName(QStringLiteral("CUSTOMER_SERVICES_PROVIDED")); },
            [record](const QString &ATags) {
                record->SetStringByName(QStringLiteral("CUSTOMER_SERVICES_PROVIDED"), ATags);
            });

    auto *master = new QGroupBox(QStringLiteral("Master and secondary accounts"), page);
    auto *masterForm = new QFormLayout(master);
    auto *explanation = new QLabel(QStringLiteral("A master account groups secondary accounts, for example the "
                                                  "business clients of one owner."),
        master);
    explanation->setWordWrap(true);
    masterForm->addRow(explanation);
    auto *masterRow = CreateClientChoice(master, QStringLiteral("MasterCustomer"),
        QStringLiteral("You are selecting the master client for another client."), lblMasterCustomer,
        btnSelectMasterCustomer, [this](qint64 AID) { SetMasterCustomerID(AID); });
    masterForm->addRow(QStringLiteral("Master account:"), masterRow);
    btnShowSlaveAccounts = new QPushButton(QStringLiteral("Show secondary accounts"), master);
    btnShowSlaveAccounts->setObjectName(QStringLiteral("btnShowSlaveAccounts"));
    // Read once during construction, so the hook has to be filled before an editor is opened.
    btnShowSlaveAccounts->setEnabled(bool(ClientEditorServices().ShowSecondaryCustomers));
    connect(btnShowSlaveAccounts, &QPushButton::clicked, this, [this] { ShowSecondaryAccounts(); });
    masterForm->addRow(QString(), btnShowSlaveAccounts);
    layout->addWidget(master);
    layout->addStretch(1);
    // Gives the label its text for a client without a master. It has to follow CreateClientChoice,
    // which creates that label.
    SetMasterCustomerID(0);
}

// Makes a label with a "Select..." button for choosing another client. ALabel and AButton are
// references to form members and are set before the function returns; AChoose stores the chosen id
// and updates the label.
QHBoxLayout *TfrmTicketsEditCustomer::CreateClientChoice(QWidget *AParent, const QString &AName, const QString &AHint,
    QLabel *&ALabel, QPushButton *&AButton, std::function<void(qint64)> AChoose)
{
    ALabel = new QLabel(AParent);
    ALabel->setObjectName(QStringLiteral("lbl") + AName);
    AButton = new QPushButton(QStringLiteral("Select..."), AParent);
    AButton->setObjectName(QStringLiteral("btnSelect") + AName);
    AButton->setToolTip(AHint);
    AButton->setEnabled(bool(ClientEditorServices().SelectCustomer));
    connect(AButton, &QPushButton::clicked, this, [this, AHint, AChoose] {
        if (!ClientEditorServices().SelectCustomer)
            return;
        const qint64 id = ClientEditorServices().SelectCustomer(this, AHint);
        // 0 means the picker was cancelled: the earlier choice stays and the form is not marked as
        // changed.
        if (id != 0) {
            AChoose(id);
            MarkModified();
        }
    });
    auto *row = new QHBoxLayout();
    row->addWidget(ALabel, 1);
    row->addWidget(AButton);
    return row;
}

void TfrmTicketsEditCustomer::CreateMemoTab()
{
    auto *page = new QWidget(pcCustomer);
    auto *layout = new QVBoxLayout(page);
    auto *info = new QLabel(QStringLiteral("You are viewing the client memo. You can enter any other client data "
                                           "here that is relevant to this client record."),
        page);
    info->setWordWrap(true);
    layout->addWidget(info);
    memNotes = new TRichTextEdit(page);
    memNotes->setObjectName(QStringLiteral("memNotes"));
    layout->addWidget(memNotes, 1);
    AddTab(QStringLiteral("Memo"), page);
    TDBC_Record *record = FCustomer.get();
    // The memo lives in two columns that are read and written together, the plain text and its
    // rich form. An empty plain text is stored as null.
    TRichViewFrameView::Link(
        this, &InputControlManager(), memNotes,
        [record] {
            TExtRichText text;
            text.PlainText = record->GetStringByName(QStringLiteral("CUSTOMER_NOTES"));
            text.RichTextZip = record->GetValueByName(QStringLiteral("CUSTOMER_NOTES_RTF"));
            return text;
        },
        [record](TExtRichText AText) {
            record->SetValueByName(QStringLiteral("CUSTOMER_NOTES"),
                AText.PlainText.isEmpty() ? Variant::Null() : Variant(AText.PlainText));
            record->SetValueByName(QStringLiteral("CUSTOMER_NOTES_RTF"), AText.RichTextZip);
        })
        ->SetContentName(QStringLiteral("Memo"));
}

void TfrmTicketsEditCustomer::CreateReferralsTab()
{
    auto *page = new QWidget(pcCustomer);
    auto *layout = new QVBoxLayout(page);
    auto *group = new QGroupBox(QStringLiteral("Referral"), page);
    auto *form = new QFormLayout(group);
    layout->addWidget(group);
    cbxReferralStatus = new QComboBox(group);
    cbxReferralStatus->setObjectName(QStringLiteral("cbxReferralStatus"));
    // ReadFromLinkedObjects and SaveCustomer treat the index as the status, so the entries must
    // follow the enum from 0.
    for (int i = rsNotReferred; i <= rsApplied; ++i)
        cbxReferralStatus->addItem(TReferralStatusHelper::AsString(TReferralStatus(i)), i);
    form->addRow(QStringLiteral("Referral status:"), cbxReferralStatus);
    auto *byRow = CreateClientChoice(group, QStringLiteral("ReferralBy"),
        QStringLiteral("You are selecting the client who referred you another client."), lblReferralBy,
        btnSelectReferralBy, [this](qint64 AID) { SetReferredByID(AID); });
    form->addRow(QStringLiteral("Referred by:"), byRow);
    // Also makes the credit and comment boxes, which drop the date placeholder afterwards.
    // textEdited fires for typing but not for setText, so dates filled in by a load or by
    // UpdateReferralControls do not mark the form through this connection.
    auto dateBox = [this, group](const QString &AName) {
        auto *edit = new TTextEdit(group);
        edit->setObjectName(AName);
        edit->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
        connect(edit, &QLineEdit::textEdited, this, [this] { MarkModified(); });
        return edit;
    };
    dtReferralOn = dateBox(QStringLiteral("dtReferralOn"));
    form->addRow(QStringLiteral("Referred on:"), dtReferralOn);
    edtReferralCredit = dateBox(QStringLiteral("edtReferralCredit"));
    edtReferralCredit->setPlaceholderText(QString());
    form->addRow(QStringLiteral("Credit:"), edtReferralCredit);
    dtReferralApplied = dateBox(QStringLiteral("dtReferralApplied"));
    form->addRow(QStringLiteral("Applied on:"), dtReferralApplied);
    edtReferralComments = dateBox(QStringLiteral("edtReferralComments"));
    edtReferralComments->setPlaceholderText(QString());
    form->addRow(QStringLiteral("Comments:"), edtReferralComments);
    layout->addStretch(1);
    AddTab(QStringLiteral("Referrals"), page);
    // The guard keeps a load from passing for a choice by the user: marking the form and filling
    // in today's dates belong to a change made by hand.
    connect(cbxReferralStatus, &QComboBox::currentIndexChanged, this, [this] {
        if (FReading)
            return;
        MarkModified();
        UpdateReferralControls();
    });
    // A form starts as not referred, and its details stay disabled until a load or a chosen status
    // turns them on.
    EnableReferralControls(false);
}

void TfrmTicketsEditCustomer::CreatePortalTab()
{
    auto *page = new QWidget(pcCustomer);
    auto *layout = new QVBoxLayout(page);
    auto *info = new QLabel(QStringLiteral("You are viewing the client portal settings for this client."), page);
    layout->addWidget(info);
    auto *form = new QFormLayout();
    layout->addLayout(form);
    // Linked to the row like other text boxes. The caption registered below lets Validate check
    // the length and name the field.
    edtWebPassword = AddTextBox(page, QStringLiteral("WEB_PASSWORD"), QStringLiteral("edtWebPassword"));
    FBoxCaptions.emplaceBack(QStringLiteral("WEB_PASSWORD"), QStringLiteral("Taxpayer password"));
    // The stored password is kept as the remote API needs it, but never shown.
    edtWebPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Taxpayer password:"), edtWebPassword);
    btnRemindPassword = new QPushButton(QStringLiteral("Remind password"), page);
    btnRemindPassword->setObjectName(QStringLiteral("btnRemindPassword"));
    btnGeneratePassword = new QPushButton(QStringLiteral("Generate Password"), page);
    btnGeneratePassword->setObjectName(QStringLiteral("btnGeneratePassword"));
    auto *buttons = new QHBoxLayout();
    buttons->addWidget(btnRemindPassword);
    buttons->addWidget(btnGeneratePassword);
    buttons->addStretch(1);
    form->addRow(QString(), buttons);
    layout->addStretch(1);
    connect(btnRemindPassword, &QPushButton::clicked, this, [this] { RemindPassword(); });
    connect(btnGeneratePassword, &QPushButton::clicked, this, [this] { GeneratePassword(); });
    AddTab(QStringLiteral("Client Portal"), page);
}

// Fills an empty page the first time its tab is shown. It returns without marking the page when
// the form is still loading, so FormLoaded calls it again for the tab that is current by then.
void TfrmTicketsEditCustomer::BuildTabContent(int AIndex)
{
    QWidget *page = pcCustomer->widget(AIndex);
    for (TTab &tab : FTabs) {
        if (tab.Page != page || tab.Built)
            continue;
        if (!IsFormLoaded())
            return;
        // Set before the content is made, so that a tab change during the work cannot build the
        // same page twice.
        tab.Built = true;
        auto *layout = new QVBoxLayout(page);
        if (tab.Name == QLatin1String("Custom Fields")) {
            FCustomFields = new TfraCustomFields(*FContext.Factory, page);
            FCustomFields->setObjectName(QStringLiteral("fraCustomFields"));
            FCustomFields->SetFrameOwnerAlwaysReady();
            FCustomFields->SetFrameAlwaysVisible();
            FCustomFields->SetFilter_CustomerID(f_CustomerID);
            FCustomFields->SetOnChangedRecordCount([this, AIndex](int, int AInstanceCount) {
                pcCustomer->setTabText(TabIndex(QStringLiteral("Custom Fields")),
                    QStringLiteral("Custom Fields (%1)").arg(AInstanceCount));
            });
            layout->addWidget(FCustomFields);
            FCustomFields->Reload();
        } else if (tab.Name == QLatin1String("Associates")) {
            FAssociates = new TfraClientEditorAssociates(*FContext.Factory, page);
            FAssociates->SetFrameOwnerAlwaysReady();
            FAssociates->SetFrameAlwaysVisible();
            FAssociates->SetCanCreate([this] { return GetCustomerID() != 0 && !FCustomer->GetDeletedValue(); });
            // Placed before SetCustomerID, so that the count of the first load already reaches the
            // caption.
            FAssociates->SetOnCount([this](int ACount, bool AShowDeleted) {
                pcCustomer->setTabText(TabIndex(QStringLiteral("Associates")),
                    TfraClientEditorAssociates::TabCaption(ACount, AShowDeleted));
            });
            layout->addWidget(FAssociates);
            FAssociates->SetCustomerID(GetCustomerID());
        } else if (const auto create = ClientEditorServices().ListTabs.value(tab.Name)) {
            // A creator may return null; the page then stays blank, and since it is marked as
            // built it is not tried again.
            if (QWidget *content = create(FContext, f_CustomerID, page))
                layout->addWidget(content);
        }
        return;
    }
}

void TfrmTicketsEditCustomer::UpdateTabVisibility()
{
    // Has to run again when the id or the referral mode changes, as PrepareReferral, FormLoaded
    // and AssignCustomerID do. Pages are hidden and not removed, so their indexes stay valid. A
    // new client opened as a referral shows the Referrals tab although its id is 0.
    const bool hasID = GetCustomerID() != 0;
    const int tablesVersion = FContext.Factory->TablesVersionDB();
    for (const TTab &tab : FTabs) {
        bool visible = true;
        if (tab.Name == QLatin1String("Referrals"))
            visible = FCustomerReferral || hasID;
        else if (tab.Name == QLatin1String("Client Portal"))
            visible = hasID && ClientPortalEnabled();
        else if (tab.Name == QLatin1String("User Relationships"))
            visible = hasID && tablesVersion >= 180;
        else if (TabNeedsID(tab.Name))
            visible = hasID && (!TabNeedsBilling(tab.Name) || HasBillingPrivileges());
        pcCustomer->setTabVisible(pcCustomer->indexOf(tab.Page), visible);
    }
}

void TfrmTicketsEditCustomer::ShowEntityTab()
{
    // An entity type without a tab, a tab that was not added and a hidden tab all leave the
    // current one selected. For example, sePayment changes nothing for a user without billing
    // rights.
    const QString name = EntityTabs().value(FEntityType);
    const int index = name.isEmpty() ? -1 : TabIndex(name);
    if (index >= 0 && pcCustomer->isTabVisible(index))
        pcCustomer->setCurrentIndex(index);
}

bool TfrmTicketsEditCustomer::ClientPortalEnabled() const
{
    return FContext.Factory->DatabaseSettings().GetClientPortalEnabled();
}

bool TfrmTicketsEditCustomer::HasBillingPrivileges() const
{
    return FContext.HasBillingPrivileges && FContext.HasBillingPrivileges();
}

// ---- Loading ----------------------------------------------------------------------------------------

void TfrmTicketsEditCustomer::LoadCustomer(qint64 ACustomerID)
{
    if (!IsInitialized())
        return;
    // Set before Load, because the form was tied to this filter in the constructor and reads the
    // client it names. 0 opens an empty form for a new client.
    f_CustomerID->SetFilterValue(ACustomerID, TBarMenuFilterView::fceNo);
    lblCustomerID->setText(ACustomerID != 0 ? QString::number(ACustomerID) : QStringLiteral("N/A"));
    Load();
}

void TfrmTicketsEditCustomer::DuplicateCustomer(qint64 ASourceCustomerID)
{
    if (!IsInitialized())
        return;
    // The filter gets the source's id so that its row is loaded; FormLoaded then turns the result
    // into a new client and resets the id. FDuplicateID stays set until a save succeeds, and
    // selects the "Edit Copy of" title and the exemption from the empty-client check.
    FDuplicateID = ASourceCustomerID;
    f_CustomerID->SetFilterValue(ASourceCustomerID, TBarMenuFilterView::fceNo);
    lblCustomerID->setText(QStringLiteral("N/A"));
    Load();
}

// Call it after InitializeForm and before LoadCustomer(0), as ShowFormCreateReferral does: it
// registers default values for the new row and does not touch the controls itself.
void TfrmTicketsEditCustomer::PrepareReferral(qint64 AReferringCustomerID)
{
    FCustomerReferral = true;
    FEntityType = seReferral;
    AddDefaultEntityValueSetter([this, AReferringCustomerID] {
        FCustomer->SetIntegerOrZeroByName(QStringLiteral("REFERRAL_STATUS"), rsPending);
        // An id of 0 leaves the referring client open; Validate then asks for one before the
        // client can be saved.
        if (AReferringCustomerID != 0)
            FCustomer->SetIdOrZeroByName(QStringLiteral("REFERRAL_BY"), AReferringCustomerID);
        FCustomer->SetValueByName(QStringLiteral("REFERRAL_ON"), Variant(QDateToDateTime(QDate::currentDate())));
    });
    UpdateTabVisibility();
}

void TfrmTicketsEditCustomer::ReadFromLinkedObjects(bool ATriggerEvents)
{
    // Up to the end of this method MarkModified, EmailChanged and the status handler ignore the
    // signals that the assignments below cause. The flag is also cleared when an error is thrown
    // on, since later edits would otherwise go unnoticed.
    FReading = true;
    try {
        TfrmBarManagerInputBase::ReadFromLinkedObjects(ATriggerEvents);
        const TSQL_Fields &record = *FCustomer;
        // A column that the table lacks reads as 0.
        const auto number = [&record](const char *AColumn) {
            return record.HasField(QLatin1String(AColumn)) ? record.GetIdOrZeroByName(QLatin1String(AColumn)) : 0;
        };
        FOfficeID = number("CUSTOMER_SERVICED_BY_OFFICE_ID");
        FIsProspect = record.GetBoolOrFalseByName(QStringLiteral("CUSTOMER_PROSPECT"));
        actCustomerIsProspect->setChecked(FIsProspect);
        chkMailList->setChecked(record.GetBoolOrFalseByName(QStringLiteral("CUSTOMER_MAIL_LIST")));
        const int month = int(number("CUSTOMER_TAX_YEAR_END"));
        // A stored month outside 1 to 12, for example 13, selects the blank entry.
        cbxTaxYearEnd->setCurrentIndex(month >= 1 && month <= 12 ? month : 0);
        // The sign of the stored number is dropped before the conversion, so -1 selects the same
        // rule as 1.
        for (auto [rule, column] : {std::pair {cbxTPEmailList, "CUSTOMER_TP_EMAIL_LIST"},
                 std::pair {cbxSPEmailList, "CUSTOMER_SP_EMAIL_LIST"}})
            rule->setCurrentIndex(TEmailAddressSendPermissionsHelper::FromInt(qAbs(number(column))));
        for (auto [type, prefix] : {std::pair {cbxTPSalutationType, "TP"}, std::pair {cbxSPSalutationType, "SP"}}) {
            // Read as a Variant to tell null from a stored 0: null means the default salutation,
            // while 0 is the custom one.
            const Variant value = record.GetValueByName(PersonColumn(QLatin1String(prefix), "SALUTATION_TYPE"));
            TPersonSalutation salutation = value.IsNull() ? TPersonSalutationHelper::GetDefault()
                                                          : TPersonSalutationHelper::FromInt(value.ToInt64());
            // New rows default to 0 (custom) without a text, which greets by the full name: shown as
            // that choice, so that an untouched client saves.
            if (salutation == psaCustom
                && record.GetStringByName(PersonColumn(QLatin1String(prefix), "SALUTATION")).trimmed().isEmpty())
                salutation = TPersonSalutationHelper::GetDefault();
            type->setCurrentIndex(salutation);
        }
        SetMasterCustomerID(number("PRIMARY_CUSTOMER_ID"));
        ShowCustomerStatus();

        // The referral: a stored status outside 0..3 raises here and the load stops.
        const TReferralStatus status = TReferralStatusHelper::FromInt(number("REFERRAL_STATUS"));
        cbxReferralStatus->setCurrentIndex(status);
        if (status != rsNotReferred) {
            SetReferredByID(number("REFERRAL_BY"));
            EnableReferralControls(true);
            dtReferralOn->setText(DateText(record, QStringLiteral("REFERRAL_ON")));
            edtReferralCredit->setText(CreditText(record.GetMoneyByName(QStringLiteral("REFERRAL_CREDIT"))));
            edtReferralComments->setText(record.GetStringByName(QStringLiteral("REFERRAL_COMMENTS")));
            // EnableReferralControls has just enabled the applied date along with the others, so
            // it is narrowed here to clients whose credit was applied.
            const bool applied = status == rsApplied;
            dtReferralApplied->setText(applied ? DateText(record, QStringLiteral("REFERRAL_APPLIED")) : QString());
            dtReferralApplied->setEnabled(applied);
        } else {
            // The fields are emptied as well as disabled, so that a reload does not leave the
            // details of an earlier referral on screen.
            SetReferredByID(0);
            EnableReferralControls(false);
            for (TTextEdit *edit : {dtReferralOn, dtReferralApplied, edtReferralCredit, edtReferralComments})
                edit->clear();
        }
    } catch (...) {
        FReading = false;
        throw;
    }
    FReading = false;
}

void TfrmTicketsEditCustomer::FormLoaded(bool AFirstLoad)
{
    TfrmBarManagerInputBase::FormLoaded(AFirstLoad);
    if (IsClosing())
        return;
    const TSQL_Fields &record = *FCustomer;
    // Tables older than this version lack the two invoice link columns, so both links count as 0
    // there.
    const bool links = FContext.Factory->TablesVersionDB() >= TDBC_Customers::kReferralInvoiceVersion;
    // The stored status is remembered on reloads too, because ApplyReferralCredit compares the
    // chosen status with it to see whether a credit has to be billed or released.
    FReferralOriginalStatus
        = TReferralStatusHelper::FromInt(record.GetIdOrZeroByName(QStringLiteral("REFERRAL_STATUS")));
    FReferral_I_ID = links ? record.GetIdOrZeroByName(QStringLiteral("REFERRAL_I_ID")) : 0;
    FReferral_II_ID = links ? record.GetIdOrZeroByName(QStringLiteral("REFERRAL_II_ID")) : 0;
    // A reload ends here; the steps below turn a copy into a new client and bring up the tabs,
    // which belongs to the first load.
    if (!AFirstLoad)
        return;
    if (FDuplicateID != 0) {
        // The controls keep the source's values; the row becomes a new one with the defaults of a new
        // client, so that nothing but the editor's columns is copied.
        FormDBCMT()->ClearEntityData();
        RunDefaultEntityValueSetters();
        FReferral_I_ID = FReferral_II_ID = 0;
        // With the id back at 0, the next save inserts a row. WriteToLinkedObjects fills the
        // cleared row again from the controls at that time.
        f_CustomerID->SetFilterValue(0, TBarMenuFilterView::fceNo);
        lblCustomerID->setText(QStringLiteral("N/A"));
    }
    // Loaded and existing e-mail addresses count as blank until the first edit.
    TPEmailWasBlank = SPEmailWasBlank = true;
    // Repainting is paused while tabs appear, hide and switch. Visibility is settled before
    // ShowEntityTab, because that skips hidden tabs.
    pcCustomer->setUpdatesEnabled(false);
    lblLoading->setVisible(false);
    pcCustomer->setVisible(true);
    UpdateTabVisibility();
    ShowEntityTab();
    pcCustomer->setUpdatesEnabled(true);
    // The tab change signal does not come when the index stays the same, so the current page is
    // built explicitly; a page already built is passed over.
    BuildTabContent(pcCustomer->currentIndex());
    SetActiveControl();
    // A copy differs from the database from the start, although nobody has typed anything yet.
    if (FDuplicateID != 0)
        SetFormModified(true);
    FireUpdateAllControls();
}

void TfrmTicketsEditCustomer::SetActiveControl()
{
    QWidget *page = pcCustomer->currentWidget();
    if (!page || pcCustomer->isHidden())
        return;
    // The first control of the page that takes the focus from the keyboard.
    QWidget *first = nullptr;
    // The focus chain is a ring through the whole window: the loop ends when it comes back to the
    // page, and widgets outside the page are skipped. isVisibleTo asks about the page alone, so
    // the search also works before the window is on screen.
    for (QWidget *widget = page->nextInFocusChain(); widget && widget != page; widget = widget->nextInFocusChain())
        if (page->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled()
            && widget->isVisibleTo(page)) {
            first = widget;
            break;
        }
    (first ? first : page)->setFocus();
}

bool TfrmTicketsEditCustomer::UpdateAllControls()
{
    const bool result = TfrmBarManagerInputBase::UpdateAllControls();
    // The titles need a description of the client, so they wait for an update that the base class
    // has carried out.
    if (result)
        UpdateWindowTexts();
    return result;
}

void TfrmTicketsEditCustomer::UpdateWindowTexts()
{
    const TDBC_CustomerRecord *record = CustomerRecord();
    // A copy is tested first: its id is 0 too, and it would otherwise be titled as a new client.
    if (FDuplicateID != 0) {
        setWindowTitle(QStringLiteral("Edit Copy of ")
            + TDBC_Customers::GetCustomerDescription(FContext.Factory, FDuplicateID, false, false));
    } else if (GetCustomerID() != 0) {
        setWindowTitle(QStringLiteral("Edit ") + record->GetCustomerDescription(false, false));
    } else {
        setWindowTitle(QStringLiteral("Create New Client"));
    }
}

// ---- Modified state ---------------------------------------------------------------------------------

void TfrmTicketsEditCustomer::MarkModified()
{
    // Signals sent while the form is set up, loaded or read also end here; without this test a
    // form just opened would count as changed.
    if (!IsInitialized() || IsLoading() || FReading)
        return;
    SetFormModified(true);
}

// SaveCustomer asks this again itself. Saving is held back while linked controls are still
// loading, because their values would be written before they are complete.
bool TfrmTicketsEditCustomer::CanSave()
{
    // A new client can be saved untouched, so that Save says what it lacks.
    return (IsFormModified() || IsNewEntity()) && !InputControlManager().IsLoadingControls() && IsFormReady();
}

TSaveDialogMessage TfrmTicketsEditCustomer::GetSaveDialogMessage()
{
    // The texts go by position: title and question, then a caption and a hint for saving,
    // discarding and cancelling in turn.
    return {QStringLiteral("You have made changes to the client profile"),
        QStringLiteral("What do you want to do with your changes?"), QStringLiteral("Save the changes"),
        QStringLiteral("Save changes and close this window."), QStringLiteral("Discard the changes"),
        QStringLiteral("Discard changes and close this window."), QStringLiteral("Cancel"),
        QStringLiteral("Go back to editing.")};
}

// ---- Validation and saving --------------------------------------------------------------------------

TfrmBarManagerInputBase::TFocusHandler TfrmTicketsEditCustomer::FocusOn(const QString &ATabName, QWidget *AControl)
{
    // Returns a routine and moves nothing yet; Validate passes it on, while SaveCustomer calls it
    // at once. The tab is switched first, because a control on a page that is not shown cannot
    // take the focus.
    return [this, ATabName, AControl] {
        pcCustomer->setCurrentIndex(TabIndex(ATabName));
        if (AControl)
            AControl->setFocus();
    };
}

// The checks run in order, and the first failure returns with a message and a handler that leads
// to the control at fault. When they all pass, both parameters keep what the base class put into
// them.
void TfrmTicketsEditCustomer::Validate(TFocusHandler &AFocusHandler, QString &AMessage)
{
    TfrmBarManagerInputBase::Validate(AFocusHandler, AMessage);
    const qint64 id = GetCustomerID();
    const QString detail = QStringLiteral("Detail");
    const QString referrals = QStringLiteral("Referrals");
    const auto fail = [&](const QString &ATab, QWidget *AControl, const QString &AText) {
        AFocusHandler = FocusOn(ATab, AControl);
        AMessage = AText;
    };
    // Without the test of the id, a new client that has no master would compare 0 with 0 and be
    // refused. The referring client below is guarded for the same reason.
    if (id != 0 && FMasterCustomerID == id)
        return fail(
            detail, btnSelectMasterCustomer, QStringLiteral("Master account must be another entity, not itself."));
    const bool referred = cbxReferralStatus->currentIndex() != rsNotReferred;
    if (referred && FReferralByID == 0)
        return fail(
            referrals, btnSelectReferralBy, QStringLiteral("Please select the referring client for this referral."));
    if (id != 0 && FReferralByID == id)
        return fail(referrals, btnSelectReferralBy,
            QStringLiteral("Referring client must be another entity, not the referral itself."));
    // If no return type controller is found both flags stay false: a return type is then required,
    // and the message also offers to type it.
    bool onlyServiced = false;
    bool optional = false;
    for (TDBC_Base *controller : FContext.Factory->DBCs())
        if (auto *types = dynamic_cast<TDBC_ReturnTypes *>(controller)) {
            onlyServiced = types->AllowOnlyServicedReturnTypes();
            optional = types->AllowOptionalReturnType();
        }
    TTextEdit *returnType = TextBox(QStringLiteral("CUSTOMER_RETURN_TYPE"));
    if (!optional && returnType->text().trimmed().isEmpty())
        return fail(detail, returnType,
            onlyServiced ? QStringLiteral("Empty value of field \"Return type\" is not allowed. Please select a value "
                                          "from the list.")
                         : QStringLiteral("Empty value of field \"Return type\" is not allowed. Please enter it "
                                          "manually or select a value from the list."));
    for (auto [type, prefix, title] : {std::tuple {cbxTPSalutationType, "TP", "Taxpayer / Partner 1"},
             std::tuple {cbxSPSalutationType, "SP", "Spouse / Partner 2"}}) {
        TTextEdit *text = TextBox(PersonColumn(QLatin1String(prefix), "SALUTATION"));
        // A custom salutation needs its own text. The other choices do without one, and
        // WriteToLinkedObjects stores null for them.
        if (type->currentIndex() == psaCustom && text->text().trimmed().isEmpty())
            return fail(detail, text, QStringLiteral("Please enter salutation text for %1.").arg(QLatin1String(title)));
    }
    // A null box marks a date that is disabled. Its text is not saved for the chosen status, so it
    // is not checked either.
    const struct {
        TTextEdit *Box;
        const char *Tab;
        const char *PleaseEnter;
        const char *Subject;
    } dates[] = {
        {dtReferralApplied->isEnabled() ? dtReferralApplied : nullptr, "Referrals",
            "Please enter the date when the referral status was applied on", "The date the referral was applied"},
        {dtReferralOn->isEnabled() ? dtReferralOn : nullptr, "Referrals", "Please enter the date of the referral",
            "The referral date"},
        {TextBox(QStringLiteral("CUSTOMER_TP_BIRTH_DATE")), "Detail", "Please enter the taxpayer birth date",
            "The taxpayer birth date"},
        {TextBox(QStringLiteral("CUSTOMER_SP_BIRTH_DATE")), "Detail", "Please enter the spouse birth date",
            "The spouse birth date"},
    };
    for (const auto &date : dates) {
        if (!date.Box)
            continue;
        const QString error
            = DateTextError(date.Box->text(), QLatin1String(date.PleaseEnter), QLatin1String(date.Subject));
        if (!error.isEmpty())
            return fail(QLatin1String(date.Tab), date.Box, error);
    }
    // Every text must fit its column.
    for (const auto &[column, caption] : FBoxCaptions) {
        const QString text = BoxText(column).trimmed();
        const int limit = TextColumnLimit(column);
        if (text.size() > limit) {
            QWidget *box = FTextBoxes.value(column);
            if (!box)
                box = FTextCombos.value(column);
            // The captions registered in FBoxCaptions belong to Detail boxes except for the
            // password, which decides the tab to open.
            return fail(column == QLatin1String("WEB_PASSWORD") ? QStringLiteral("Client Portal") : detail, box,
                QStringLiteral("\"%1\" is too long: %2 characters. Please shorten it to at most %3 characters.")
                    .arg(caption)
                    .arg(text.size())
                    .arg(limit));
        }
    }
}

bool TfrmTicketsEditCustomer::IsFormEmpty() const
{
    // FBoxCaptions doubles as the list of text fields that count as content, together with the
    // memo below. Birth dates and fixed choices are not in it.
    for (const auto &entry : FBoxCaptions)
        if (!BoxText(entry.first).trimmed().isEmpty())
            return false;
    return memNotes->toPlainText().trimmed().isEmpty();
}

void TfrmTicketsEditCustomer::WriteToLinkedObjects()
{
    // The counterpart of ReadFromLinkedObjects for controls that the input manager does not link.
    // The referral columns are missing here because SaveCustomer writes them itself, after it has
    // parsed the credit.
    TfrmBarManagerInputBase::WriteToLinkedObjects();
    TSQL_Fields &record = *FCustomer;
    const auto setId = [&record](const char *AColumn, qint64 AValue) {
        if (record.HasField(QLatin1String(AColumn)))
            record.SetIdOrZeroByName(QLatin1String(AColumn), AValue);
    };
    setId("CUSTOMER_TAX_YEAR_END", cbxTaxYearEnd->currentIndex());
    record.SetValueByName(QStringLiteral("CUSTOMER_MAIL_LIST"), Variant(chkMailList->isChecked()));
    record.SetValueByName(QStringLiteral("CUSTOMER_TP_EMAIL_LIST"), Variant(qint32(cbxTPEmailList->currentIndex())));
    record.SetValueByName(QStringLiteral("CUSTOMER_SP_EMAIL_LIST"), Variant(qint32(cbxSPEmailList->currentIndex())));
    for (auto [type, prefix] : {std::pair {cbxTPSalutationType, "TP"}, std::pair {cbxSPSalutationType, "SP"}}) {
        const QString salutation = PersonColumn(QLatin1String(prefix), "SALUTATION");
        record.SetValueByName(
            PersonColumn(QLatin1String(prefix), "SALUTATION_TYPE"), Variant(qint32(type->currentIndex())));
        // A text left from an earlier custom salutation is removed. This has to follow the base
        // call, which has just written the text box into that column.
        if (type->currentIndex() != psaCustom)
            record.SetValueByName(salutation, Variant::Null());
    }
    record.SetValueByName(QStringLiteral("CUSTOMER_PROSPECT"), Variant(FIsProspect));
    setId("PRIMARY_CUSTOMER_ID", FMasterCustomerID);
}

bool TfrmTicketsEditCustomer::Save()
{
    return SaveCustomer(IsClosing());
}

// Runs in a fixed order: empty check, base class validation, parsing of the credit, filling the
// row, referral billing, then insert or update with a history entry. False means that the client
// row was not written and the form stays as it is. Errors after BeginSaving are thrown on once
// EndSaving(false) has ended the saving state.
bool TfrmTicketsEditCustomer::SaveCustomer(bool AClosing)
{
    Q_UNUSED(AClosing);
    if (!IsInitialized() || !CanSave())
        return false;
    // A copy is exempt, as it starts with the values of its source.
    if (IsNewEntity() && FDuplicateID == 0 && IsFormEmpty()) {
        ShowErrorMessage(QStringLiteral("The new client is empty. Please enter at least a name: the taxpayer's, "
                                        "the spouse's or the corporate name."));
        // The trailing parentheses run the returned handler at once, so the cursor is in the first
        // name box after the message.
        FocusOn(QStringLiteral("Detail"), TextBox(PersonColumn(QStringLiteral("TP"), "FIRST_NAME")))();
        return false;
    }
    if (!TfrmBarManagerInputBase::Save())
        return false;
    const auto status = TReferralStatus(cbxReferralStatus->currentIndex());
    Currency credit;
    try {
        // Parsed before BeginSaving, so that a typing error needs no saving state to be undone.
        // For a client that was not referred the box is ignored, whatever it holds.
        credit = status == rsNotReferred ? Currency() : ParseCredit(edtReferralCredit->text());
    } catch (const Exception &AError) {
        ShowErrorMessage(AError.Message());
        return false;
    }
    // Taken now, because AssignCustomerID changes the id as soon as the insert has succeeded.
    const bool isNew = GetCustomerID() == 0;
    BeginSaving();
    try {
        // Every editor column is written, so that the last save wins for all of them.
        FCustomer->ResetModified();
        WriteToLinkedObjects();
        TSQL_Fields &record = *FCustomer;
        record.SetValueByName(QStringLiteral("REFERRAL_STATUS"), Variant(qint32(status)));
        // A client that is no longer referred loses the details too: the four columns become null
        // and the credit 0. Otherwise the next load would find values that contradict the status.
        if (status == rsNotReferred) {
            for (const char *column : {"REFERRAL_BY", "REFERRAL_ON", "REFERRAL_COMMENTS", "REFERRAL_APPLIED"})
                record.SetValueByName(QLatin1String(column), Variant::Null());
            record.SetMoneyByName(QStringLiteral("REFERRAL_CREDIT"), Currency());
        } else {
            record.SetIdOrZeroByName(QStringLiteral("REFERRAL_BY"), FReferralByID);
            record.SetValueByName(QStringLiteral("REFERRAL_ON"), DateValue(dtReferralOn->text()));
            record.SetMoneyByName(QStringLiteral("REFERRAL_CREDIT"), credit);
            record.SetStringByName(QStringLiteral("REFERRAL_COMMENTS"), edtReferralComments->text());
            record.SetValueByName(QStringLiteral("REFERRAL_APPLIED"),
                status == rsApplied ? DateValue(dtReferralApplied->text()) : Variant::Null());
        }
        // Called before the row is written, since it may set or clear the invoice links in it.
        // False means that the user cancelled, and the save is given up.
        if (!ApplyReferralCredit(status, credit)) {
            EndSaving(false);
            return false;
        }
        FReferralOriginalStatus = status;
        // Lives until the end of the try block, so the row and its history entry are written under
        // one guard. Without a hook it is empty.
        const ISQL_FrameWorkSessionMutexPtr guard
            = FContext.SessionMutex ? FContext.SessionMutex() : ISQL_FrameWorkSessionMutexPtr();
        if (isNew) {
            FCustomer->SetDeletedValue(false);
            FIsProspect = false;
            FCustomer->NotifyDBC_Insert(this);
            // The row has its identity value only after the insert. AssignCustomerID passes it on
            // to the id filter, the tabs and the status menu.
            AssignCustomerID(FCustomer->GetIdentityValue());
            TDBC_UserActionRecord::Post(PrepareCustomerUserAction(uatCreate, *CustomerRecord(), guard), this, nullptr);
        } else {
            FCustomer->NotifyDBC_Update(this);
            TDBC_UserActionRecord::Post(PrepareCustomerUserAction(uatUpdate, *CustomerRecord(), guard), this, nullptr);
        }
    } catch (...) {
        EndSaving(false);
        throw;
    }
    // From here on the copy is an ordinary client, with its own title and the source forgotten.
    FDuplicateID = 0;
    EndSaving();
    FireUpdateAllControls();
    return true;
}

// Brings the invoices in line with a status change before the client row is written. A change to
// applied can add a credit item and store its ids; leaving applied releases the item where the
// invoice is a draft, and clears the ids. The one way to a result of false is a cancel in the
// question about an issued or paid invoice.
bool TfrmTicketsEditCustomer::ApplyReferralCredit(TReferralStatus ANewStatus, Currency ACredit)
{
    TSQL_Fields &record = *FCustomer;
    const bool links = record.HasField(QStringLiteral("REFERRAL_I_ID"));
    const std::shared_ptr<IReferralCreditBilling> billing = ClientEditorServices().ReferralCreditBilling;
    // Keeps the members and the row in step. Where the table has no link columns, the ids are
    // remembered in the members alone.
    const auto storeLinks = [&](qint64 AInvoiceID, qint64 AItemID) {
        if (links) {
            record.SetIdOrZeroByName(QStringLiteral("REFERRAL_I_ID"), AInvoiceID);
            record.SetIdOrZeroByName(QStringLiteral("REFERRAL_II_ID"), AItemID);
        }
        FReferral_I_ID = AInvoiceID;
        FReferral_II_ID = AItemID;
    };
    if (ANewStatus == rsApplied) {
        // A credit that was applied at the last load or save is not offered for billing again, and
        // without a billing service there is nothing to offer.
        if (FReferralOriginalStatus == rsApplied || !billing)
            return true;
        const TModalResult answer = AskConfirmation(QStringLiteral("You have changed this client's referral status to ")
                + TReferralStatusHelper::AsString(rsApplied) + QStringLiteral(". ")
                + QStringLiteral("You can add a new invoice item with the credit to a client invoice. ")
                + QStringLiteral("Do you want to select an invoice and apply the referral credit?"),
            QStringLiteral("Select an invoice"), QStringLiteral("Do not apply the referral credit yet"));
        // Declining is not a failure: the client is still saved as applied, with no invoice item.
        // The same holds when the invoice picker below is cancelled.
        if (answer != mrYes)
            return true;
        qint64 invoiceID = 0;
        const QString text
            = QStringLiteral("Please select an invoice or create a new invoice for %1 to apply the referral credit.")
                  .arg(TDBC_Customers::GetCustomerDescription(FContext.Factory, FReferralByID, true, false));
        if (!billing->SelectInvoice(FReferralByID, text, invoiceID) || invoiceID == 0)
            return true;
        try {
            TReferralCreditItem item;
            // The item needs a negative rate: a credit typed as 50 is billed as -50, and one
            // already typed as -50 stays -50.
            item.Rate = ACredit.Raw < 0 ? ACredit : -ACredit;
            item.Quantity = 1;
            item.ServicedOn = QDateToDateTime(QDate::currentDate());
            item.ReferralCreditCustomerID = GetCustomerID();
            // AddCreditItem runs before storeLinks is entered, so when it throws, neither the
            // members nor the row have changed.
            storeLinks(invoiceID, billing->AddCreditItem(invoiceID, item));
        } catch (const std::exception &) {
            // The invoice stays as it was; the client is saved with the links it had.
        }
        return true;
    }
    // From here the new status is something other than applied. Without link columns there is
    // nothing stored that could be released or cleared.
    if (!links)
        return true;
    // Both ids are needed to address the item. If one is 0, or there is no billing service, the
    // invoice is left alone and only the links are cleared.
    if (FReferralOriginalStatus == rsApplied && FReferral_I_ID != 0 && FReferral_II_ID != 0 && billing) {
        const QString intro = QStringLiteral("You have changed this client's referral status to ")
            + TReferralStatusHelper::AsString(ANewStatus) + QStringLiteral(". ");
        const IReferralCreditBilling::TInvoiceState state = billing->GetInvoiceState(FReferral_I_ID);
        if (state == IReferralCreditBilling::isDraft) {
            // The item may have been taken out of the draft in the meantime; then there is nothing
            // to ask.
            if (billing->HasItem(FReferral_I_ID, FReferral_II_ID)) {
                const TModalResult answer = ShowThreeButtonQuestion(QStringLiteral("Confirmation"),
                    intro + QStringLiteral("The credit of this referral is billed into the invoice #")
                        + QString::number(FReferral_I_ID) + QStringLiteral(", item #")
                        + QString::number(FReferral_II_ID) + QStringLiteral(". ")
                        + QStringLiteral("Do you want to delete this invoice item?"),
                    QStringLiteral("Yes"), QStringLiteral("Delete this invoice item"), QStringLiteral("No"),
                    QStringLiteral("Do not delete this invoice item"), QStringLiteral("Open invoice"),
                    QStringLiteral("Open the invoice with this referral credit"), kImageYes, kImageNo, kImageOpen);
                // Called whatever the answer: "Yes" deletes the item as well, while "No" and "Open
                // invoice" only cut its tie to the client. The third button answers mrCancel,
                // which here means opening the invoice and not stopping the save.
                billing->ReleaseCreditItem(FReferral_I_ID, FReferral_II_ID, answer == mrYes);
                if (answer == mrCancel)
                    billing->OpenInvoice(FReferral_I_ID);
            }
        } else if (state != IReferralCreditBilling::isMissing) {
            // The buttons mean something else than in the draft question: the second opens the
            // invoice and the third cancels the whole save. "OK" and "Open invoice" both go on to
            // clear the links, and the invoice itself keeps the credit.
            const TModalResult answer = ShowThreeButtonQuestion(QStringLiteral("Confirmation"),
                intro + QStringLiteral("This referral was already applied to invoice #")
                    + QString::number(FReferral_I_ID) + QStringLiteral(". ")
                    + QStringLiteral("This invoice is read-only because it was already ")
                    + (state == IReferralCreditBilling::isIssued ? QStringLiteral("issued to the client for payment . ")
                                                                 : QStringLiteral("paid by the client. "))
                    + QStringLiteral("If you change the status of the referral, this invoice will remain unchanged, ")
                    + QStringLiteral("and you can apply the referral credit to another invoice later."),
                QStringLiteral("OK"), QStringLiteral("Change referral status"), QStringLiteral("Open invoice"),
                QStringLiteral("Open the invoice with this referral credit"), QStringLiteral("Cancel"),
                QStringLiteral("Do nothing"), kImageYes, kImageOpen, kImageCancel);
            if (answer == mrNo)
                billing->OpenInvoice(FReferral_I_ID);
            else if (answer != mrYes)
                return false;
        }
    }
    // Also reached when the invoice no longer exists or the referral had not been applied before:
    // the links do not outlive the applied status.
    record.SetValueByName(QStringLiteral("REFERRAL_I_ID"), Variant::Null());
    record.SetValueByName(QStringLiteral("REFERRAL_II_ID"), Variant::Null());
    FReferral_I_ID = FReferral_II_ID = 0;
    return true;
}

// Spreads a new id to whatever is keyed by it: the filter, the label, the tabs' visibility and the
// status menu. Custom Fields and Associates are told only if they are built; a page built later
// reads the id at that time.
void TfrmTicketsEditCustomer::AssignCustomerID(qint64 AID)
{
    if (AID == GetCustomerID())
        return;
    f_CustomerID->SetFilterValue(AID, TBarMenuFilterView::fceYes);
    lblCustomerID->setText(AID != 0 ? QString::number(AID) : QStringLiteral("N/A"));
    UpdateTabVisibility();
    if (FCustomFields)
        FCustomFields->Reload();
    if (FAssociates)
        FAssociates->SetCustomerID(AID);
    ShowCustomerStatus();
}

void TfrmTicketsEditCustomer::ShowCustomerStatus()
{
    const qint64 id = GetCustomerID();
    // A new client has no row that the status menu could write to, so the menu is disabled until
    // the first save gives it an id.
    v_CustomerStatus->SetRecordID(id);
    if (id == 0)
        v_CustomerStatus->Disable();
    else
        v_CustomerStatus->ShowStatus(CustomerRecord()->GetCustomerStatus());
}

// ---- Detail helpers ---------------------------------------------------------------------------------

void TfrmTicketsEditCustomer::SetReferredByID(qint64 AID)
{
    // Keeps the id and its label together. Validate and SaveCustomer use the id; the label is for
    // display and is empty for 0.
    FReferralByID = AID;
    lblReferralBy->setText(
        AID == 0 ? QString() : TDBC_Customers::GetCustomerDescription(FContext.Factory, AID, false, false));
}

void TfrmTicketsEditCustomer::SetMasterCustomerID(qint64 AID)
{
    // With no master above it, the client counts as the master account itself, and the label says
    // so.
    FMasterCustomerID = AID;
    lblMasterCustomer->setText(AID <= 0 ? QStringLiteral("-- THIS IS THE MASTER ACCOUNT --")
                                        : TDBC_Customers::GetCustomerDescription(FContext.Factory, AID, false, false));
}

// Ties the sending rule to the address. Clearing the address selects "do not send"; the first text
// after a blank selects "send" and resets AWasBlank. In a blank box the first letter typed sets
// the rule and the letters after it do not, so a rule then chosen by hand survives further typing.
void TfrmTicketsEditCustomer::EmailChanged(TTextEdit *AEdit, QComboBox *ARule, bool &AWasBlank)
{
    if (!IsInitialized() || IsLoading() || FReading)
        return;
    if (AEdit->text().trimmed().isEmpty()) {
        ARule->setCurrentIndex(pesDoNotSend);
        AWasBlank = true;
    } else if (AWasBlank) {
        ARule->setCurrentIndex(pesSend);
        AWasBlank = false;
    }
    MarkModified();
}

void TfrmTicketsEditCustomer::EnableReferralControls(bool AEnabled)
{
    for (QWidget *control : std::initializer_list<QWidget *> {
             btnSelectReferralBy, dtReferralOn, edtReferralCredit, dtReferralApplied, edtReferralComments})
        control->setEnabled(AEnabled);
    // Corrects the loop's result for this button, which also needs a client picker to be
    // registered.
    btnSelectReferralBy->setEnabled(AEnabled && bool(ClientEditorServices().SelectCustomer));
}

// Follows a status chosen by hand. Today's date goes only into fields that are blank, so a date
// typed before is kept. Leaving the applied status clears the applied date, which is enabled for
// that status alone.
void TfrmTicketsEditCustomer::UpdateReferralControls()
{
    const auto status = TReferralStatus(cbxReferralStatus->currentIndex());
    if (status == rsNotReferred) {
        EnableReferralControls(false);
        return;
    }
    EnableReferralControls(true);
    if (dtReferralOn->text().trimmed().isEmpty())
        dtReferralOn->setText(TodayText());
    if (status == rsApplied) {
        if (dtReferralApplied->text().trimmed().isEmpty())
            dtReferralApplied->setText(TodayText());
        dtReferralApplied->setEnabled(true);
    } else {
        dtReferralApplied->clear();
        dtReferralApplied->setEnabled(false);
    }
}

QString TfrmTicketsEditCustomer::BoxText(const QString &AColumn) const
{
    // Reads what is on screen and not the row, so validation and the copied texts see unsaved
    // typing. A column that has neither a box nor a combo gives an empty text.
    if (TTextEdit *edit = FTextBoxes.value(AColumn))
        return edit->text();
    if (TComboBoxEdit *combo = FTextCombos.value(AColumn))
        return combo->currentText();
    return QString();
}

TPersonNameParts TfrmTicketsEditCustomer::PersonName(const QString &APrefix) const
{
    // The values go by position and must follow the fields of TPersonNameParts: prefix, first
    // name, last name, suffix. The middle name is not part of the copied texts.
    return {BoxText(PersonColumn(APrefix, "PREFIX")), BoxText(PersonColumn(APrefix, "FIRST_NAME")),
        BoxText(PersonColumn(APrefix, "LAST_NAME")), BoxText(PersonColumn(APrefix, "SUFFIX"))};
}

TPostalAddressParts TfrmTicketsEditCustomer::PostalAddress() const
{
    // Also by position: three address lines, city, state, ZIP and country. State and country come
    // from combos, which BoxText covers.
    return {BoxText(QStringLiteral("CUSTOMER_ADDRESS_LINE1")), BoxText(QStringLiteral("CUSTOMER_ADDRESS_LINE2")),
        BoxText(QStringLiteral("CUSTOMER_ADDRESS_LINE3")), BoxText(QStringLiteral("CUSTOMER_ADDRESS_CITY")),
        BoxText(QStringLiteral("CUSTOMER_ADDRESS_STATE")), BoxText(QStringLiteral("CUSTOMER_ADDRESS_ZIP")),
        BoxText(QStringLiteral("CUSTOMER_ADDRESS_COUNTRY"))};
}

QString TfrmTicketsEditCustomer::AddressText() const
{
    return CustomerAddressBlock(BoxText(QStringLiteral("CUSTOMER_NAME")), PostalAddress());
}

QString TfrmTicketsEditCustomer::TaxpayerText() const
{
    return CustomerPersonBlock(
        PersonName(QStringLiteral("TP")), BoxText(QStringLiteral("CUSTOMER_NAME")), PostalAddress());
}

QString TfrmTicketsEditCustomer::SpouseText() const
{
    // Differs from the taxpayer's block in the person alone; company and address belong to the
    // client as a whole.
    return CustomerPersonBlock(
        PersonName(QStringLiteral("SP")), BoxText(QStringLiteral("CUSTOMER_NAME")), PostalAddress());
}

QString TfrmTicketsEditCustomer::FolderLabelText() const
{
    return CustomerFolderLabel(GetCustomerID(), BoxText(QStringLiteral("CUSTOMER_RETURN_TYPE")),
        BoxText(QStringLiteral("CUSTOMER_NAME")), PersonName(QStringLiteral("TP")), PersonName(QStringLiteral("SP")));
}

void TfrmTicketsEditCustomer::CopyToClipboard(const QString &AText)
{
    QApplication::clipboard()->setText(AText);
}

void TfrmTicketsEditCustomer::OpenURL(TTextEdit *AEdit, const QString &ACaption)
{
    // A blank box is reported under its own caption, for example "Facebook URL is not defined.",
    // because several boxes share this method.
    if (AEdit->text().trimmed().isEmpty()) {
        ShowErrorMessage(ACaption + QStringLiteral(" URL is not defined."));
        return;
    }
    if (!OpenWebAddress(AEdit->text()))
        ShowErrorMessage(
            QStringLiteral("The address ") + WebAddressToOpen(AEdit->text()) + QStringLiteral(" could not be opened."));
}

void TfrmTicketsEditCustomer::GeneratePassword()
{
    // The bcv qualifier is required: inside the class the plain name means this method and not the
    // free function. The form is marked by hand since the text is set by code and not typed.
    edtWebPassword->setText(bcv::GeneratePassword(TDBC_CustomerRecord::kPortalPasswordLength, pcLetters | pcDigits));
    MarkModified();
}

// Goes through the conditions one by one and returns with a message at the first that is not met.
// The reminder hook is called only after the portal, the saved state, the mail server, an address
// and a password have been confirmed.
void TfrmTicketsEditCustomer::RemindPassword()
{
    if (!ClientPortalEnabled()) {
        ShowInformationMessage(
            QStringLiteral("This feature requires client portal integration and is currently disabled."));
        return;
    }
    // The hook receives only ids, so typing that is not yet saved could not be taken into account
    // by the reminder.
    if (IsFormModified()) {
        ShowErrorMessage(QStringLiteral("Please save the client record before sending the password reminder. This "
                                        "will ensure consistent client login information on the portal."));
        return;
    }
    const qint64 id = GetCustomerID();
    if (id == 0) {
        ShowInformationMessage(QStringLiteral("You must save client to send him reminder."));
        return;
    }
    const auto &hooks = ClientEditorServices();
    // The hook is tested before it is called; no hook and an empty server name lead to the same
    // message.
    if (!hooks.OutgoingMailServer || hooks.OutgoingMailServer().trimmed().isEmpty()) {
        ShowErrorMessage(QStringLiteral("Cannot send the password reminder: there is no connection to email server\n"
                                        "Please go to File / Connection Settings / Outgoing Email and setup the "
                                        "email server address."));
        return;
    }
    TEmailRecipients recipients = rcpNone;
    QString addresses;
    CustomerRecord()->GetCustomerEmailRecipients(recipients, addresses, false);
    if (recipients == rcpNone) {
        ShowInformationMessage(QStringLiteral("This client does not have any email addresses."));
        return;
    }
    auto *customers = FContext.Factory->GetDBC<TDBC_Customers>();
    // Asks the client table by id and not the password box on this form.
    if (customers->GetCustomerWebPassword(id).trimmed().isEmpty()) {
        ShowInformationMessage(QStringLiteral("Cannot send password reminder: no password given\n"
                                              "Please enter a password value in the password field and save client "
                                              "record."));
        pcCustomer->setCurrentIndex(TabIndex(QStringLiteral("Client Portal")));
        edtWebPassword->setFocus();
        return;
    }
    if (!hooks.SendPasswordReminder) {
        ShowErrorMessage(QStringLiteral("Password reminders cannot be sent in this version of Brindlecove."));
        return;
    }
    hooks.SendPasswordReminder(id, customers->GetCustomerOfficeID(id));
    ShowInformationMessage(QStringLiteral("Password reminder has been sent."));
}

void TfrmTicketsEditCustomer::ShowSecondaryAccounts()
{
    const qint64 id = GetCustomerID();
    if (id == 0) {
        ShowErrorMessage(QStringLiteral("Please save this record before displaying secondary accounts"));
        return;
    }
    // A secondary client shows the group it belongs to: client 12 with master 5 opens the list of
    // 5, while a client without a master opens its own.
    if (ClientEditorServices().ShowSecondaryCustomers)
        ClientEditorServices().ShowSecondaryCustomers(FMasterCustomerID > 0 ? FMasterCustomerID : id);
}

void TfrmTicketsEditCustomer::EmailCustomer(int ARecipient)
{
    // The ribbon enables its command only for a saved client; this check answers a call that comes
    // another way.
    const qint64 id = GetCustomerID();
    if (id == 0) {
        ShowInformationMessage(QStringLiteral(
            "Please save this client first to properly generate the email template and history records."));
        return;
    }
    // Sends the office currently chosen in the combo, which may not have been saved yet.
    if (ClientEditorServices().EmailCustomer)
        ClientEditorServices().EmailCustomer(id, FOfficeID, ARecipient, kEmailTemplate);
}

void TfrmTicketsEditCustomer::PrintWindow()
{
    // Taken before the preview opens, so the picture shows the editor as it was when the command
    // was given.
    const QPixmap image = grab();
    TdlgPrintPreviewBase preview(OwnerWindow());
    TPrintReportLink link;
    link.Caption = windowTitle();
    link.PageLayout = QPageLayout(
        QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    // The image is captured by value, so painting does not depend on the form and can be repeated.
    link.Paint = [image](QPainter &APainter, QPagedPaintDevice &ADevice) {
        const QRect page(0, 0, ADevice.width(), ADevice.height());
        // The largest size that fits the page without distortion: an image of 1000 by 500 on a
        // page of 800 by 600 is drawn as 800 by 400, from the top left corner.
        const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
        APainter.drawPixmap(QRect(page.topLeft(), size), image);
    };
    preview.SetReportLink(std::move(link));
    preview.exec();
}

// ---- Open routines ----------------------------------------------------------------------------------

TClientEditorContext &ClientEditorContext()
{
    // Returned by reference so that it can be filled from outside. As long as its factory is null,
    // CurrentContext turns to the main window's session.
    static TClientEditorContext context;
    return context;
}

TfrmTicketsEditCustomer *ShowFormTicketsCreateCustomer()
{
    // Opens another window on each call, since a client without an id cannot be matched with an
    // editor already open.
    TfrmTicketsEditCustomer *form = NewEditor();
    form->LoadCustomer(0);
    return ShowInMainWindow(form);
}

TfrmTicketsEditCustomer *ShowFormCreateReferral(qint64 AReferringCustomerID)
{
    TfrmTicketsEditCustomer *form = NewEditor();
    form->PrepareReferral(AReferringCustomerID);
    form->LoadCustomer(0);
    return ShowInMainWindow(form);
}

TfrmTicketsEditCustomer *ShowFormTicketsEditCustomer(qint64 ACustomerID)
{
    return ShowFormTicketsEditCustomerForEntity(TfrmTicketsEditCustomer::seNone, ACustomerID);
}

TfrmTicketsEditCustomer *OpenEditorOf(qint64 ACustomerID)
{
    // A copy answers 0, because its filter holds the source's id while it loads and it would
    // otherwise be taken for the editor of the source client.
    return FocusOpenEditor<TfrmTicketsEditCustomer>(CurrentContext().Factory, ACustomerID,
        [](const TfrmTicketsEditCustomer &AForm) { return AForm.IsCopy() ? 0 : AForm.GetCustomerID(); });
}

TfrmTicketsEditCustomer *ShowFormTicketsEditCustomerForEntity(int AEntityType, qint64 ACustomerID)
{
    // An open editor of the client is reused. Two of them would overwrite each other, as a save
    // writes every editor column.
    if (TfrmTicketsEditCustomer *open = OpenEditorOf(ACustomerID))
        return open;
    TfrmTicketsEditCustomer *form = NewEditor();
    // Set before the load, because FormLoaded chooses the tab from it.
    form->SetStartEntity(AEntityType);
    form->LoadCustomer(ACustomerID);
    return ShowInMainWindow(form);
}

TfrmTicketsEditCustomer *ShowFormTicketsDuplicateCustomer(qint64 ACustomerID)
{
    // Does not look for an open editor: a copy is a new client, and its source may be open beside
    // it.
    TfrmTicketsEditCustomer *form = NewEditor();
    form->DuplicateCustomer(ACustomerID);
    return ShowInMainWindow(form);
}

bool ShowFormTicketsCreateCustomerModal(qint64 &ACustomerID)
{
    TfrmTicketsEditCustomer form(CurrentContext(), OwnerWindow());
    // A widget with a parent would be placed inside the main window; the flag makes it a window of
    // its own that the main window still owns.
    form.setWindowFlag(Qt::Window);
    form.InitializeForm();
    form.LoadCustomer(0);
    form.setWindowState(Qt::WindowMaximized);
    form.ShowModal();
    // Read while the form still exists, as it is destroyed on return. The id is non-zero once a
    // save has succeeded, whatever happened in the form afterwards.
    ACustomerID = form.GetCustomerID();
    return ACustomerID != 0;
}

void ShowFormTicketsEditCustomerModal(qint64 ACustomerID)
{
    // An editor already open for the client is used instead, and the call then returns at once
    // without waiting for it to close.
    if (OpenEditorOf(ACustomerID))
        return;
    TfrmTicketsEditCustomer form(CurrentContext(), OwnerWindow());
    form.setWindowFlag(Qt::Window);
    form.InitializeForm();
    form.LoadCustomer(ACustomerID);
    form.ShowModal();
}

} // namespace bcv
