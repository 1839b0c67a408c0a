// The modal office picker and the routines other screens ask for an office with.
#pragma once

#include "gui/frmBarManagerModalBase.h"
#include "screens/admin/FrameOffices.h"

class QFrame;

namespace bcv {

/// Main thread. Created and freed by the routines below.
class TfrmSelectOffice : public TfrmBarManagerModalBase
{
    Q_OBJECT

public:
    explicit TfrmSelectOffice(QWidget *AParent = nullptr);
    ~TfrmSelectOffice() override;

    TfraOffices *fraOffices() const { return FFrame; }
    void SetDescription(const QString &ADescription) { FDescription = ADescription.trimmed(); }
    /// Import mode: the office name an imported row named and no office matched; shows the import bar.
    void SetImport(const QString &AOfficeName);
    qint64 SelectedOfficeID() const { return FSelectedOfficeID; }
    bool ReplaceAll() const { return FReplaceAll; }

    void LoadInternal() override;
    bool IsLoading() const override;
    bool IsFormLoaded() const override;
    bool UpdateAllControls() override;
    void SaveLayout() override;

    TBarLargeButton *lbSelectOffice = nullptr;
    TBarLargeButton *lbCreateOffice = nullptr;
    TBarLargeButton *lbEditOffice = nullptr;
    TBarLargeButton *lbSkipOffice = nullptr;
    TBarLargeButton *lbAbortValidation = nullptr;
    TBarLargeButton *lbReplaceAll = nullptr;
    TBar *barImportActions = nullptr;
    TAction *actSelectOffice = nullptr;

protected:
    bool CloseQuery() override;

private:
    void Choose(qint64 AOfficeID);

    TfraOffices *FFrame;
    QFrame *lgDescription;
    QString FDescription;
    QString FOfficeNameImport;
    qint64 FSelectedOfficeID = 0;
    bool FCalledFromImport = false;
    bool FCloseWOConfirm = false;
    bool FReplaceAll = false;
};

/// The chosen office's id; 0 when the picker closed without a choice.
qint64 SelectOffice(const QString &ADescription);
/// Import mode. Answers 1 (OK), 14 (yes to all: the choice replaces the name from now on), 5 (ignore:
/// AOfficeID 0) or 3 (abort: AOfficeID -1).
int SelectOfficeForImport(const QString &ADescription, const QString &AOfficeName, qint64 &AOfficeID);
/// True when the caller must stop: no office exists and the user chose Cancel.
bool CheckOfficesBeforeSelect();

} // namespace bcv
