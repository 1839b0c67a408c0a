// A drop-down that shows the rows of an entity controller in a small grid (several columns) and is
// bound to the ID of the chosen row; the rows are kept current from the controller's changes.
#pragma once

#include "foundation/core/Variant.h"
#include "gui/InputControlManager.h"
#include "platform/dataaccess/FieldType.h"
#include "platform/widgets/InputEditors.h"

#include <QPointer>
#include <QStandardItemModel>

namespace bcv {

class TBarMenuFilterView_ID;
class TExtLookupComboBoxView;

/// The rows of a lookup: one per entity, a column per declared field, and the prompt row (key 0,
/// the select text in the list field) first. Owned by its view; main thread (the controller's rows
/// arrive there). Descendants name the key and list fields, declare the fields in CreateFields and
/// fill a row from a record; they bind the loader to their controller in LaunchDBCMT.
class TExtLookupComboBoxData : public TInputControlData
{
public:
    explicit TExtLookupComboBoxData(
        TControlTarget AControlTarget = ctSelectControl, const QString &ASelectText = QString());

    /// The rows; column i holds field i (Qt::EditRole the value, Qt::DisplayRole its text).
    QStandardItemModel *DataSet() { return &FDataSet; }
    int FieldIndex(const QString &AName) const { return FFieldNames.indexOf(AName); }
    /// Declares a field and its grid column; a currency field shows "0.00", right-aligned. Returns the
    /// field's index.
    int AddColumn(const QString &AName, TFieldType ADataType, const QString &ACaption, int AWidth);
    int ColumnWidth(int AField) const { return FColumnWidths.value(AField); }
    /// Sets the value when the field exists.
    void SetFieldValue(int ARow, const QString &AFieldName, const Variant &AValue);
    Variant FieldValue(int ARow, const QString &AFieldName) const;
    /// The row's key; 0 for Null or a missing key field.
    qint64 RowKey(int ARow) const;
    /// The first row with the key, or -1.
    int FindKey(qint64 AKey) const;

    virtual QString GetKeyFieldName() const = 0;
    virtual QString GetListFieldName() const = 0;
    /// Declares the fields through AddColumn; called once.
    virtual void CreateFields() = 0;
    virtual void SetRowFromRecord(int ARow, const TSQL_Fields *ARecord) = 0;

    bool LaunchBuildThread(TControlView *AControlView) override { return LaunchDBCMTBuildThread(AControlView); }
    /// Starts the loader unless it is loading or loaded.
    void Load(TControlBuildThread *AControlBuildThread = nullptr) override;
    void LoadStarted() override;
    void LoadRecordItem(const TSQL_Fields *ARecord) override;
    void LoadFinished() override { }
    /// A record arriving after the load: its row is added, or updated when present.
    void InsertRecordItem(const TSQL_Fields *ARecord) override;
    void UpdateRecordItem(const TSQL_Fields *ARecord) override;
    void DeleteRecordItem(const TSQL_Fields *ARecord) override;
    void DeleteMissingRecordItem(qint64 AID) override;

private:
    TExtLookupComboBoxView *LookupView() const;
    void AddSelectPromptRow();
    void EnsureFields();

    QStandardItemModel FDataSet;
    QStringList FFieldNames;
    QVector<TFieldType> FFieldTypes;
    QVector<int> FColumnWidths;
    bool FFieldsCreated = false;
};

/// Owned by its manager; main thread. The edit box shows the chosen row's list field. Requests made
/// while it builds are queued; an ID whose row is not there yet is kept and selected once the row
/// arrives (by a row update or the next build). Deleting the chosen row in the cache clears the
/// choice and fires the change event with 0. Exceptions of the getter, setter and handlers pass to
/// the caller.
class TExtLookupComboBoxView : public TListInputControlView
{
public:
    TExtLookupComboBoxView(QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox,
        std::unique_ptr<TExtLookupComboBoxData> AControlData);

    /// Creates the view and adds it to the manager, which owns it.
    static TExtLookupComboBoxView *Create(QWidget *AForm, TInputControlManager *AInputControlManager,
        TComboBoxEdit *AComboBox, std::unique_ptr<TExtLookupComboBoxData> AControlData);
    TExtLookupComboBoxView *Link(TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter);

    TComboBoxEdit *ComboBox() const { return FComboBox; }
    TExtLookupComboBoxData *LookupData() const;
    void SyncWithFilter(TBarMenuFilterView_ID *AFilter_EntityID) { f_EntityID = AFilter_EntityID; }

    void SetID(qint64 AID, bool ATriggerEvents);
    void UnselectComboBox(bool ATriggerEvents);
    /// Shows the trimmed text in the key-0 row (made at the top when missing) and selects it.
    void SetCustomText(const QString &AText, bool ATriggerEvents);
    /// Deletes the key-0 row, the prompt with it.
    void RemoveCustomText(bool ATriggerEvents);
    void SetItemIndex(int AItemIndex, bool ATriggerEvents);
    void SetEnabled(bool AEnabled) override;
    /// Calls AEnabled once and uses its answer as SetEnabled does.
    void EvalComboBoxEnabled(const std::function<bool()> &AEnabled, bool ATriggerEvents);
    void SetReadOnly(bool AReadOnly) override;

    /// -1 takes the chosen row; 0 before the rows are attached.
    qint64 GetID(int AItemIndex = -1);
    QString GetText();
    /// The rows, the prompt row included; 0 before they are attached.
    int GetItemCount();
    bool IsBuilt();
    /// The chosen row's value of the field; Null for the prompt row, before the build or without it.
    Variant GetComboBoxFieldValue(const QString &AFieldName);
    /// Adds the row of an ID through the data; true when it did.
    bool AddMissingItem(qint64 AID);

    void BeforeBuild() override;
    void PostDataToControl() override;
    /// Once the rows are attached, the data's row handlers keep the list and the choice current.
    bool TryPostDataToControl() override;
    void ReadFromLinkedObject(bool ATriggerEvents) override;
    /// Writes 0 while the lookup is still being built.
    void WriteToLinkedObject() override;

protected:
    QWidget *FocusWidget() const override;

private:
    friend class TExtLookupComboBoxData;

    bool IsAttached() const;
    bool LocateKey(qint64 AID);
    void InternalSetID(qint64 AID, bool ATriggerEvents);
    void InternalUnselect(bool ATriggerEvents, bool AAlways);
    void SyncFilter(qint64 AValue, bool ANotify);
    /// After a row of the data changed or went: the choice follows.
    void RowUpdated();
    void RowDeleted(qint64 AKey);
    void ComboBoxChange();

    QPointer<TComboBoxEdit> FComboBox;
    TBarMenuFilterView_ID *f_EntityID = nullptr;
};

} // namespace bcv
