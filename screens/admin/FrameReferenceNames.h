// The grids of the two reference lists of names kept in the office settings: the return types the
// office services (with the two return-type options) and the services provided to clients.
#pragma once

#include "gui/grids/ClassGridViewColumnManager.h"
#include "gui/grids/FrameCheckedGridView.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"

#include <functional>
#include <memory>

namespace bcv {

class TAction;
class TDBC_CacheBase;
class TDBC_Factory;
class TGridViewColumnDependencyDictionary;
class TGridViewFrameActionManager;
class TGridViewFrameActionView;
class TGridViewFrameDBCMT;

/// What distinguishes one list of names: its column group and columns, texts, name limit, and the
/// controller operations.
struct TReferenceNamesKind {
    int ColumnGroup;
    QString IDColumn;
    QString NameColumn;
    QString StatusColumn; ///< the deleted-status column
    QString ExportName;
    QString CheckedModeCaption;
    QString Plural;
    QString Singular;
    QString InputCaption;
    QString InputPrompt;
    QString EmptyMessage;
    QString TooLongMessage;
    QString DuplicateMessage;
    int MaxLength;
};

/// Main thread. A grid of names with create, rename and delete commands, permitted only to
/// administrators; lists the rows that are not deleted unless its status filter asks otherwise.
/// Reads and writes through the administration context's workstation.
class TfraReferenceNames : public TfraCheckedGridViewFrame
{
    Q_OBJECT

public:
    TfraReferenceNames(const TReferenceNamesKind &AKind, QWidget *AOwner);
    ~TfraReferenceNames() override;

    void SetFilterValue_DeletedStatus(
        TDeletedNonDeletedStatusFilter AValue, TBarMenuFilterView::TFireChangedEvent AFire);
    TDeletedNonDeletedStatusFilter GetFilterValue_DeletedStatus() const;
    /// The first refusal of a typed name (trimmed), empty when it passes; AIgnoreID is the renamed row.
    QString CheckName(const QString &AName, qint64 AIgnoreID);
    /// Asks for a name starting from AName until one passes (true) or the user cancels (false).
    bool QueryName(QString &AName, qint64 AIgnoreID);
    qint64 RowID(int ARecordIndex) const;
    QString RowName(int ARecordIndex) const;
    bool UpdateAllControls() override;

    TGridViewFrameActionManager &GridActionManager() const { return *FActionManager; }
    TAction *a_GridViewCreate = nullptr;
    TAction *a_GridViewEdit = nullptr;
    TAction *a_GridViewDelete = nullptr;

    /// Fired when the frame's own options change (return types).
    void SetOnModified(std::function<void()> AHandler) { FOnModified = std::move(AHandler); }

protected:
    virtual bool HasDuplicate(const QString &AName, qint64 AIgnoreID) = 0;
    virtual void CreateRow(const QString &AName) = 0;
    virtual void RenameRow(qint64 AID, const QString &AName) = 0;
    virtual void SendRows(const std::function<bool(TSQL_Record *)> &AFilter) = 0;
    virtual TDBC_CacheBase *Controller() = 0;
    /// Builds the actions and the binding; called by the subclass's constructor.
    void Build();

    TDBC_Factory &FDBC_Factory;
    TReferenceNamesKind FKind;
    std::function<void()> FOnModified;
    TGridViewFrameActionView *FDeleteView = nullptr;
    std::unique_ptr<TGridViewFrameDBCMT> FDBCMT;

private:
    bool RowIsDeleted(int ARecordIndex);

    TBarMenuFilterView_DeletedNonDeletedStatus *f_DeletedStatus = nullptr;
    std::unique_ptr<TGridViewFrameActionManager> FActionManager;
    std::unique_ptr<TGridViewColumnDependencyDictionary> FDependencies;
};

/// The return types with the options "Allow Only Listed Return Types" and "Allow Also Blank Return Types".
class TfraReturnTypes : public TfraReferenceNames
{
    Q_OBJECT

public:
    explicit TfraReturnTypes(QWidget *AOwner = nullptr);

    TAction *a_AllowOnlyServicedReturnTypes = nullptr;
    TAction *a_AllowOptionalReturnTypes = nullptr;
    /// Writes the two options (administrators only); true, also when nothing changed.
    bool Save();
    /// Reads the options from the controller again.
    void ReadOptions();
    /// The listed names used in client records but not on the list.
    QStringList NonServicedReturnTypes();

protected:
    bool HasDuplicate(const QString &AName, qint64 AIgnoreID) override;
    void CreateRow(const QString &AName) override;
    void RenameRow(qint64 AID, const QString &AName) override;
    void SendRows(const std::function<bool(TSQL_Record *)> &AFilter) override;
    TDBC_CacheBase *Controller() override;

private:
    void AllowOnlyServicedChanged();
    bool DeleteReturnType(qint64 AID);
};

/// The services provided to clients.
class TfraServicesProvided : public TfraReferenceNames
{
    Q_OBJECT

public:
    explicit TfraServicesProvided(QWidget *AOwner = nullptr);

protected:
    bool HasDuplicate(const QString &AName, qint64 AIgnoreID) override;
    void CreateRow(const QString &AName) override;
    void RenameRow(qint64 AID, const QString &AName) override;
    void SendRows(const std::function<bool(TSQL_Record *)> &AFilter) override;
    TDBC_CacheBase *Controller() override;
};

} // namespace bcv
