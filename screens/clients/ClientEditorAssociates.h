// The "Associates" page of the client editor: the client's associates (or its deleted ones) in a grid,
// with the commands that create, edit and delete them.
#pragma once

#include "datacache/DBC_MonitorTypes.h"
#include "gui/grids/FrameGridView.h"

#include <functional>

class QCheckBox;
class QPushButton;

namespace bcv {

class TDBC_Factory;
struct TGridColumn;

/// Main thread. The factory is borrowed and must outlive the frame. Rows are keyed by associate id
/// and reload when an associate changes on this workstation or the client changes.
class TfraClientEditorAssociates : public TfraGridViewFrame
{
    Q_OBJECT

public:
    /// Answers whether the client may get new associates (it has an id and is not deleted).
    using TCanCreate = std::function<bool()>;

    TfraClientEditorAssociates(TDBC_Factory &AFactory, QWidget *AOwner = nullptr);
    ~TfraClientEditorAssociates() override;

    /// 0: no client, no rows.
    void SetCustomerID(qint64 ACustomerID);
    qint64 CustomerID() const { return FCustomerID; }
    void SetCanCreate(TCanCreate ACanCreate) { FCanCreate = std::move(ACanCreate); }
    /// Called with the row count after every load.
    void SetOnCount(std::function<void(int ACount, bool AShowDeleted)> AHandler) { FOnCount = std::move(AHandler); }
    bool ShowDeleted() const;
    void SetShowDeleted(bool AShowDeleted);

    /// The commands (enabled only while deleted associates are not shown).
    void CreateAssociate();
    void EditAssociate();
    /// Marks the focused associate deleted after the question and reloads.
    void DeleteAssociate();
    void UpdateCommands();

    QPushButton *NewButton() const { return btnNew; }
    QPushButton *EditButton() const { return btnEdit; }
    QPushButton *DeleteButton() const { return btnDelete; }
    QCheckBox *ShowDeletedBox() const { return chkShowDeleted; }
    TGridColumn *Column(const QString &ACaption) const;

    /// The caption of the tab for the count.
    static QString TabCaption(int ACount, bool AShowDeleted);

private:
    void LoadAssociates();
    void HandleTransaction(const TDBC_MonitorTransaction &AMt);

    TDBC_Factory &FFactory;
    qint64 FCustomerID = 0;
    TCanCreate FCanCreate;
    std::function<void(int, bool)> FOnCount;
    QList<TGridColumn *> FColumns;
    QPushButton *btnNew;
    QPushButton *btnEdit;
    QPushButton *btnDelete;
    QCheckBox *chkShowDeleted;
};

} // namespace bcv
