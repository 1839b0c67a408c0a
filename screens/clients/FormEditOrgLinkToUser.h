// The modal editor of one relationship to a user: the user, the relationship type of a link kind and an
// optional validity period.
#pragma once

#include "datacache/ClassDBC_OrgEntityLinkKind.h"
#include "foundation/core/DateTime.h"

#include <QDialog>
#include <functional>

class QLabel;

namespace bcv {

class TComboBoxEdit;
class TDBC_Factory;
class TTextEdit;

/// Main thread. Lists the live users (without the one not offered) by name and the live relationship
/// types of the kind; the dates are typed as "YYYY-MM-DD" and may stay empty (an open end).
class TdlgEditOrgLinkToUser : public QDialog
{
    Q_OBJECT
public:
    TdlgEditOrgLinkToUser(TDBC_Factory *AFactory, const QString &ACaption, const QString &ADescription,
        TDBC_OrgEntityLinkKind ALinkKind, qint64 AUserIDNotOffered, QWidget *AParent = nullptr);

    /// Chooses the user and type (0: none) and fills the dates (0: empty).
    void Preset(qint64 AUserID, qint64 ALinkTypeID, TDateTime AValidityFromDate, TDateTime AValidityToDate);
    qint64 UserID() const;
    qint64 LinkTypeID() const;
    TDateTime ValidityFromDate() const;
    TDateTime ValidityToDate() const;

    TComboBoxEdit *UserCombo() const { return FUsers; }
    TComboBoxEdit *LinkTypeCombo() const { return FLinkTypes; }
    TTextEdit *FromEdit() const { return FFrom; }
    TTextEdit *ToEdit() const { return FTo; }
    QLabel *DescriptionLabel() const { return FDescription; }

    /// OK only with a user, a type and readable dates; otherwise the error box names what is missing.
    void accept() override;
    /// Runs the dialog: through the test hook when one is set, else modally.
    int Execute();

    /// Answers the dialog instead of a user (accept or reject it); returns the previous hook.
    using THook = std::function<void(TdlgEditOrgLinkToUser &ADialog)>;
    static THook SetHook(THook AHook);

private:
    QLabel *FDescription;
    TComboBoxEdit *FUsers;
    TComboBoxEdit *FLinkTypes;
    TTextEdit *FFrom;
    TTextEdit *FTo;
};

/// Shows the editor preset with the values; on OK copies the choice into them and answers true.
bool EditOrgLinkToUser(TDBC_Factory *AFactory, const QString &ACaption, const QString &ADescription,
    TDBC_OrgEntityLinkKind ALinkKind, TDateTime &AValidityToDate, TDateTime &AValidityFromDate,
    qint64 AUserIDNotOffered, qint64 &ALinkTypeID, qint64 &AUserID);

} // namespace bcv
