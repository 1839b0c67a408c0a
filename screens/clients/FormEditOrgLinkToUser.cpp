/*
 * Lets the user pick a user, a relationship type and optional dates, and gives the choice back
 * through reference parameters. EditOrgLinkToUser builds the dialog, presets it, runs it and reads
 * the values after OK. Internally an ID of 0 means nothing chosen, a date of 0 means an empty
 * field and a date of -1 means unreadable text. The accept step checks these values before it lets
 * the dialog close, so the getters deliver usable values after OK.
 */
#include "screens/clients/FormEditOrgLinkToUser.h"

#include "datacache/DBC_Factory.h"
#include "foundation/text/TextRoutines.h"
#include "gui/VdcDlgMessageBox.h"
#include "platform/widgets/InputEditors.h"
#include "security/ClassDBC_OrgEntityLinkTypes.h"
#include "security/ClassDBC_UserRecord.h"
#include "security/ClassDBC_Users.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace bcv {

namespace {

// Used for reading and for writing, so a preset date that is not touched parses back to the same
// day.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// One hook for the whole process, created on first use; an empty one means the dialog runs
// normally.
TdlgEditOrgLinkToUser::THook &Hook()
{
    static TdlgEditOrgLinkToUser::THook hook;
    return hook;
}

qint64 SelectedID(const QComboBox *ACombo)
{
    return ACombo->currentIndex() < 0 ? 0 : ACombo->currentData().toLongLong();
}

// An ID that is not in the list, such as a deleted user, gives -1 from findData and so leaves the
// box without a choice.
void SelectID(QComboBox *ACombo, qint64 AID)
{
    ACombo->setCurrentIndex(AID == 0 ? -1 : ACombo->findData(QVariant(AID)));
}

/// 0 for an empty text; -1 for a text that is no date.
TDateTime DateOf(const TTextEdit *AEdit)
{
    const QString text = Trim(AEdit->text());
    if (text.isEmpty())
        return 0;
    const QDate date = QDate::fromString(text, kDateFormat);
    // "2024-02-30" has the right form but is no real day, so it yields -1, just as "abc" does. The
    // caller can tell this from 0, the empty field.
    return date.isValid() ? QDateToDateTime(date) : -1;
}

QString TextOf(TDateTime ADate)
{
    // The time of day is dropped, and 0 becomes an empty field rather than the day that 0 stands
    // for.
    return ADate == 0 ? QString() : DateTimeToQDate(ADate).toString(kDateFormat);
}

} // namespace

TdlgEditOrgLinkToUser::TdlgEditOrgLinkToUser(TDBC_Factory *AFactory, const QString &ACaption,
    const QString &ADescription, TDBC_OrgEntityLinkKind ALinkKind, qint64 AUserIDNotOffered, QWidget *AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("dlgEditOrgLinkToUser"));
    setWindowTitle(ACaption);
    auto *root = new QVBoxLayout(this);
    FDescription = new QLabel(ADescription, this);
    FDescription->setWordWrap(true);
    root->addWidget(FDescription);
    auto *form = new QFormLayout;
    root->addLayout(form);
    FUsers = new TComboBoxEdit(this);
    FUsers->setObjectName(QStringLiteral("cbxUser"));
    FLinkTypes = new TComboBoxEdit(this);
    FLinkTypes->setObjectName(QStringLiteral("cbxLinkType"));
    FFrom = new TTextEdit(this);
    FFrom->setObjectName(QStringLiteral("edtValidityFrom"));
    FFrom->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    FTo = new TTextEdit(this);
    FTo->setObjectName(QStringLiteral("edtValidityTo"));
    FTo->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    form->addRow(QStringLiteral("User:"), FUsers);
    form->addRow(QStringLiteral("Relationship type:"), FLinkTypes);
    form->addRow(QStringLiteral("Relationship since:"), FFrom);
    form->addRow(QStringLiteral("Relationship until:"), FTo);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgEditOrgLinkToUser::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TdlgEditOrgLinkToUser::reject);
    root->addWidget(buttons);

    QList<QPair<QString, qint64>> users;
    // The names are gathered in a list first, so that they can be sorted before they go into the
    // box.
    AFactory->GetDBC<TDBC_Users>()->Iterate([&](TDBC_UserRecord *AUser) {
        if (!AUser->GetDeletedValue() && AUser->GetIdentityValue() != AUserIDNotOffered)
            users.append({AUser->GetName(), AUser->GetIdentityValue()});
    });
    std::sort(users.begin(), users.end(),
        [](const auto &a, const auto &b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
    for (const auto &[name, id] : users)
        FUsers->addItem(name, QVariant(id));
    TStringObjectList types;
    AFactory->GetDBC<TDBC_OrgEntityLinkTypes>()->Populate(types, ALinkKind);
    for (const auto &[name, id] : types)
        FLinkTypes->addItem(name, QVariant(id));
    // A combo box selects its first entry by itself when it is filled. Clearing both here makes
    // sure that a user or type is never taken without being chosen.
    FUsers->setCurrentIndex(-1);
    FLinkTypes->setCurrentIndex(-1);
}

// Needs the filled lists, since the IDs are looked up among their entries; the constructor has
// done that.
void TdlgEditOrgLinkToUser::Preset(
    qint64 AUserID, qint64 ALinkTypeID, TDateTime AValidityFromDate, TDateTime AValidityToDate)
{
    SelectID(FUsers, AUserID);
    SelectID(FLinkTypes, ALinkTypeID);
    FFrom->setText(TextOf(AValidityFromDate));
    FTo->setText(TextOf(AValidityToDate));
}

qint64 TdlgEditOrgLinkToUser::UserID() const
{
    return SelectedID(FUsers);
}

qint64 TdlgEditOrgLinkToUser::LinkTypeID() const
{
    return SelectedID(FLinkTypes);
}

TDateTime TdlgEditOrgLinkToUser::ValidityFromDate() const
{
    // Turns the -1 of an unreadable text into 0, so a caller never sees the marker; accept has to
    // use DateOf itself to notice bad input.
    return std::max<TDateTime>(DateOf(FFrom), 0);
}

TDateTime TdlgEditOrgLinkToUser::ValidityToDate() const
{
    return std::max<TDateTime>(DateOf(FTo), 0);
}

// The checks run in the order of the fields and stop at the first failure, so one message is shown
// and the focus goes to the field it speaks of. The date comparison comes last because it relies
// on both texts being readable.
void TdlgEditOrgLinkToUser::accept()
{
    QString error;
    QWidget *focus = nullptr;
    if (UserID() == 0) {
        error = QStringLiteral("Please choose the user.");
        focus = FUsers;
    } else if (LinkTypeID() == 0) {
        error = QStringLiteral("Please choose the relationship type.");
        focus = FLinkTypes;
    } else if (DateOf(FFrom) < 0 || DateOf(FTo) < 0) {
        error = QStringLiteral("Please enter the dates as YYYY-MM-DD or leave them empty.");
        // If both dates are unreadable, the first one gets the focus.
        focus = DateOf(FFrom) < 0 ? FFrom : FTo;
    } else if (DateOf(FFrom) > 0 && DateOf(FTo) > 0 && DateOf(FTo) < DateOf(FFrom)) {
        // Compared only when both dates are filled. From 2024-05-10 until 2024-05-09 is refused,
        // while the same day in both fields passes, as does an open end on either side.
        error = QStringLiteral("The relationship cannot end before it begins.");
        focus = FTo;
    }
    if (!error.isEmpty()) {
        ShowErrorMessage(error);
        focus->setFocus();
        // Returning without the base call keeps the dialog open with the input intact.
        return;
    }
    QDialog::accept();
}

int TdlgEditOrgLinkToUser::Execute()
{
    if (Hook()) {
        Hook()(*this);
        // A hook that neither accepts nor rejects leaves the initial result, which is Rejected. A
        // hook calling accept goes through the same checks as a user.
        return result();
    }
    return exec();
}

TdlgEditOrgLinkToUser::THook TdlgEditOrgLinkToUser::SetHook(THook AHook)
{
    // The old hook is handed back so that the caller can restore it afterwards.
    THook previous = std::move(Hook());
    Hook() = std::move(AHook);
    return previous;
}

// The until date comes before the since date here, the reverse of Preset. Both have the same type,
// so the compiler will not notice swapped arguments.
bool EditOrgLinkToUser(TDBC_Factory *AFactory, const QString &ACaption, const QString &ADescription,
    TDBC_OrgEntityLinkKind ALinkKind, TDateTime &AValidityToDate, TDateTime &AValidityFromDate,
    qint64 AUserIDNotOffered, qint64 &ALinkTypeID, qint64 &AUserID)
{
    TdlgEditOrgLinkToUser dialog(AFactory, ACaption, ADescription, ALinkKind, AUserIDNotOffered);
    dialog.Preset(AUserID, ALinkTypeID, AValidityFromDate, AValidityToDate);
    if (dialog.Execute() != QDialog::Accepted)
        return false;
    // The references are written only after OK; a cancel leaves all four as they were.
    AUserID = dialog.UserID();
    ALinkTypeID = dialog.LinkTypeID();
    AValidityFromDate = dialog.ValidityFromDate();
    AValidityToDate = dialog.ValidityToDate();
    return true;
}

} // namespace bcv
