/*
 * Lists offices by name in a combo box and in a filter menu, and keeps the office of an edited
 * record in step with its client. Both lists take their item text from one shared function. The
 * sync looks up the client's office in the client cache, reads its description from the office
 * cache, and then compares it with the office chosen in the box. Depending on that comparison it
 * does nothing, sets the office at once or asks the user first.
 */
#include "gui/inputs/ClassVDC_Office.h"

#include "gui/VdcDlgMessageBox.h"
#include "records/clients/ClassDBC_Customers.h"

namespace bcv {

namespace {

using TOfficeOf = TCachedRecordOf<TDBC_OfficeRecord, TDBC_Offices>;

QString OfficeName(const TSQL_Fields *ARecord)
{
    // The wrapper tests false when it holds no office record, and the name is then empty.
    const TOfficeOf office(ARecord);
    return office ? office->GetOfficeName() : QString();
}

} // namespace

TComboBoxView_Office *TInputControlData_Office::Link(QWidget *AForm, TInputControlManager *AInputControlManager,
    TComboBoxEdit *AComboBox, TControlTarget AControlTarget, const QString &ASelectText)
{
    return AInputControlManager->Add(std::make_unique<TComboBoxView_Office>(AForm, AInputControlManager, AComboBox,
        std::make_unique<TInputControlData_Office>(AControlTarget, ASelectText)));
}

QString TInputControlData_Office::GetRecordItemText(const TSQL_Fields *ARecord)
{
    return OfficeName(ARecord);
}

QString TControlData_Office::GetRecordItemText(const TSQL_Fields *ARecord)
{
    return OfficeName(ARecord);
}

void TComboBoxView_Office::SyncWithCustomerOffice(const QString &AEntityName, qint64 ACustomerID)
{
    if (ACustomerID == 0)
        return;
    const qint64 officeID = ValueDescriptorCache<TDBC_Customers>()->GetCustomerOfficeID(ACustomerID);
    if (officeID == 0)
        return;
    TDBC_Offices *offices = ValueDescriptorCache<TDBC_Offices>();
    QString clientOffice;
    {
        // The block drops the cache record before the question is shown; the description outlives
        // it as a string of its own.
        IDBC_CacheRecord<TDBC_OfficeRecord> office = offices->GetRecordIntf(officeID);
        // The test for a missing record must come first, since the second test reads the record.
        if (!office || TControlData::RecordDeleted(office.GetRecord()))
            return;
        clientOffice = office->GetOfficeDescription(true, false);
    }
    const qint64 currentID = GetID();
    if (currentID == officeID)
        return;
    // With no office chosen there is nothing to overwrite, so the client's office is set without
    // asking. For a client of office 7, a current ID of 0 becomes 7 here, 7 has already returned
    // above, and 3 goes on to the question.
    if (currentID == 0) {
        SetID(officeID, true);
        return;
    }
    QString currentOffice;
    {
        IDBC_CacheRecord<TDBC_OfficeRecord> current = offices->GetRecordIntf(currentID);
        // The current office may be absent from the cache; its description is then made from the
        // ID, so the question can still be asked.
        currentOffice = current
            ? current->GetOfficeDescription(true, false)
            : TDBC_OfficeRecord::GetOfficeDescription(ValueDescriptorFactory(), currentID, true, false);
    }
    // For an "invoice" this reads: "The client you selected is assigned to the A, however, the
    // invoice is currently assigned to the B. Do you want to assign the invoice to the A?", with A
    // the client's office and B the current one.
    const QString question = QStringLiteral("The client you selected is assigned to the ") + clientOffice
        + QStringLiteral(", ") + QStringLiteral("however, the ") + AEntityName
        + QStringLiteral(" is currently assigned to the ") + currentOffice + QStringLiteral(". ")
        + QStringLiteral("Do you want to assign the ") + AEntityName + QStringLiteral(" to the ") + clientOffice
        + QStringLiteral("?");
    // Any answer other than mrYes leaves the current office as it is.
    if (ShowTwoButtonQuestion(QStringLiteral("Confirmation"), question, QStringLiteral("Yes"),
            QStringLiteral("Assign ") + AEntityName + QStringLiteral(" to the ") + clientOffice,
            QStringLiteral("Cancel"), QStringLiteral("Keep the current office"), KeepDesignImage, KeepDesignImage)
        == mrYes)
        SetID(officeID, true);
}

TBarMenuFilterView_Office::TBarMenuFilterView_Office(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
    TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
    TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView_OfficeID(
        AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn, AGridFilterCriteria)
{
    if (!IsHidden())
        SetControlData(std::make_unique<TControlData_Office>());
    FMenuCaption = QStringLiteral("Office");
}

TBarMenuFilterViewClass TBarMenuFilterView_Office::ViewClass()
{
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_Office>(
        QStringLiteral("TBarMenuFilterView_Office"), TBarMenuFilterView_OfficeID::ViewClass());
    return info.get();
}

TBarMenuFilterView_Office *TBarMenuFilterView_Office::AddVisible(TBarMenuFilterManager *ABarFilterManager,
    qint64 AFilterID, const QString &ANameFilter, TGridColumn *AColumn, qint64 AValueDefault, qint64 AValue,
    const QString &AAllItemsText)
{
    // The flag is true where the caller supplies a value and a default; the overload without them
    // passes false and two zeros.
    return AddEntityFilterView<TBarMenuFilterView_Office>(
        ABarFilterManager, tbgmfOfficeID, ANameFilter, AFilterID, AColumn, true, AValueDefault, AValue, AAllItemsText);
}

TBarMenuFilterView_Office *TBarMenuFilterView_Office::AddVisible(TBarMenuFilterManager *ABarFilterManager,
    qint64 AFilterID, const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText)
{
    return AddEntityFilterView<TBarMenuFilterView_Office>(
        ABarFilterManager, tbgmfOfficeID, ANameFilter, AFilterID, AColumn, false, 0, 0, AAllItemsText);
}

TBarMenuFilterView_Office *TBarMenuFilterView_Office::AddHidden(TBarMenuFilterManager *ABarManager)
{
    return ABarManager->Add(
        std::make_unique<TBarMenuFilterView_Office>(0, tbgmfOfficeID, ABarManager, nullptr, 0, nullptr, nullptr));
}

} // namespace bcv
