// The office editor: name, postal address, contact person and contact data, location, the read-only
// QuickBooks link, and the command that makes the office the default for invoicing.
#pragma once

#include "gui/frmBarManagerModalBase.h"

#include <QHash>
#include <functional>
#include <memory>

class QLineEdit;
class QComboBox;
class QPlainTextEdit;

namespace bcv {

class TDBC_Factory;
class TDBC_OfficeRecord;
class TInfoPanel;

/// Main thread. Made and freed by the routines below; writes through the administration context's
/// workstation. Save raises what the office write raises.
class TfrmEditOffice : public TfrmBarManagerModalBase
{
    Q_OBJECT

public:
    /// AOfficeID 0: a new office, whose row first takes the defaults of ADefaults when given.
    explicit TfrmEditOffice(
        qint64 AOfficeID, std::function<void(TDBC_OfficeRecord &)> ADefaults = {}, QWidget *AParent = nullptr);
    ~TfrmEditOffice() override;

    qint64 OfficeID() const { return FOfficeID; }
    /// The first input error and the control to focus; empty when the input is good.
    QString GetFirstInputError(QWidget *&AFocus);
    /// The named edit ("edtDetailOfficeName", "edtDetailAddressCity", …).
    QLineEdit *Edit(const QString &AName) const { return FEdits.value(AName); }
    QComboBox *cbxDetailAddressState = nullptr;
    QComboBox *cbxDetailAddressCountry = nullptr;
    QPlainTextEdit *memAccessDetail = nullptr;
    TAction *actMakeDefaultForInvoicing = nullptr;

    TSaveDialogMessage GetSaveDialogMessage() override;
    void LoadInternal() override;
    bool UpdateAllControls() override;

protected:
    bool SaveData() override;

private:
    void ReadRecord();
    void WriteRecord(TDBC_OfficeRecord &ARecord) const;
    void MakeDefaultForInvoicing();
    void UpdateCaption();

    TDBC_Factory &FDBC_Factory;
    qint64 FOfficeID;
    std::unique_ptr<TDBC_OfficeRecord> FRecord;
    QHash<QString, QLineEdit *> FEdits;
    std::unique_ptr<TInfoPanel> FInfoPanel;
    bool FSettingControls = false;
};

/// Shows the editor of the office (0: a new one); true when it closed with OK.
bool ShowFormEditOffice(qint64 AOfficeID);
/// A new office with the contact, address and location data of the cached office (not its name, its
/// invoicing mark or its QuickBooks link); nothing when the office is not cached.
bool ShowFormDuplicateOffice(qint64 AOfficeID);

} // namespace bcv
