// A row of named fields and a frame with four catalogued columns, for the grid framework's tests.
#pragma once

#include "gui/grids/ClassGridViewColumnGroupManager.h"
#include "gui/grids/FrameCheckedGridView.h"
#include "gui/grids/FrameGridView.h"
#include "gui/grids/frmLongOperation.h"
#include "platform/widgets/Grid.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/GridTableView.h"
#include "platform/widgets/GridViewData.h"

#include <QApplication>
#include <QHash>
#include <QPushButton>
#include <QTimer>
#include <memory>

namespace bcv::test {

// Stands in for a database row. The typed getters treat a missing field and a Null one alike and
// return the default, while TryValueByName tells them apart.
class TFieldRow : public IGridViewColumnRow
{
public:
    TFieldRow(std::initializer_list<std::pair<QString, Variant>> AFields)
    {
        // A name listed twice keeps its last value, because inserting into the hash replaces the
        // earlier one.
        for (const auto &[name, value] : AFields)
            FFields.insert(name, value);
    }
    QString TryStringByName(const QString &AName, const QString &ADefault) const override
    {
        return Has(AName) ? FFields.value(AName).ToString() : ADefault;
    }
    qint64 TryIdByName(const QString &AName, qint64 ADefault) const override
    {
        return Has(AName) ? FFields.value(AName).ToInt64() : ADefault;
    }
    qint32 TryIntegerByName(const QString &AName, qint32 ADefault) const override
    {
        return Has(AName) ? FFields.value(AName).ToInt32() : ADefault;
    }
    bool TryBoolByName(const QString &AName, bool ADefault) const override
    {
        return Has(AName) ? FFields.value(AName).ToBool() : ADefault;
    }
    Currency TryMoneyByName(const QString &AName, Currency ADefault) const override
    {
        return Has(AName) ? FFields.value(AName).ToCurrency() : ADefault;
    }
    double TryDoubleByName(const QString &AName, double ADefault) const override
    {
        return Has(AName) ? FFields.value(AName).ToDouble() : ADefault;
    }
    TDateTime TryDateTimeByName(const QString &AName, TDateTime ADefault) const override
    {
        return Has(AName) ? FFields.value(AName).ToDateTime() : ADefault;
    }
    Variant TryValueByName(const QString &AName, const Variant &ADefault) const override
    {
        // Asks for presence only and not through Has, so a field stored as Null comes back as Null
        // and the default is used just for unknown names.
        return FFields.contains(AName) ? FFields.value(AName) : ADefault;
    }

private:
    // The typed getters go through this check first, so a Null is never converted to 0, false or
    // an empty text in place of the caller's default.
    bool Has(const QString &AName) const { return FFields.contains(AName) && !FFields.value(AName).IsNull(); }
    QHash<QString, Variant> FFields;
};

/// The message of the bcv::Exception the work raises; empty when it raises none.
inline QString ErrorMessage(const std::function<void()> &AWork)
{
    // Exceptions of other types pass through and fail the test. One raised with an empty message
    // looks the same as no exception.
    try {
        AWork();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

/// ID (system), NAME and CITY (searchable), AMOUNT (footer sum), SECRET (system) in a catalogue;
/// a frame over them with ID as its ID column.
struct TGridFixture {
    // Groups and the frame are given pointers to this catalogue, so it must be declared first and
    // thereby outlive them.
    TGridViewColumnBehaviorManager Behaviors {16};
    TGridViewColumnGroupManager Groups {&Behaviors, 4};
    // Owns the frame as its child widget. As it is declared after the catalogue, it is destroyed
    // before it and takes the frame along.
    std::unique_ptr<QWidget> Window;
    // Not to be deleted by a test, since it belongs to Window. It may be cast to
    // TfraCheckedGridViewFrame only if the fixture was made with AChecked true.
    TfraGridViewFrame *Frame = nullptr;

    static constexpr int GroupCode = 7;

    /// AChecked: a checked grid frame, whose checked rows are the selection of grid commands.
    explicit TGridFixture(bool AChecked = false)
    {
        // The fields are described here before the group below refers to them by name.
        Behaviors.AddColumnBehavior(QStringLiteral("ID"))
            ->Init(TGridValueType::LargeInt, QStringLiteral("ID"), 50, false);
        Behaviors.AddColumnBehavior(QStringLiteral("NAME"))
            ->Init(TGridValueType::String, QStringLiteral("Name"), 120, true);
        Behaviors.AddColumnBehavior(QStringLiteral("CITY"))
            ->Init(TGridValueType::String, QStringLiteral("City"), 100, true);
        Behaviors.AddColumnBehavior(QStringLiteral("AMOUNT"))
            ->Init(TGridValueType::Currency, QStringLiteral("Amount"), 80, false)
            ->InitFooter(TGridSummaryKind::Sum, QStringLiteral("#,##0.00"), QString());
        // Gets the same last argument as NAME and CITY but joins the group as a system column,
        // which lets a test tell the two settings apart.
        Behaviors.AddColumnBehavior(QStringLiteral("SECRET"))
            ->Init(TGridValueType::String, QStringLiteral("Secret"), 80, true);
        TGridViewColumnGroup *group = Groups.CreateGroup(GroupCode, 5);
        group->AddColumn(QStringLiteral("ID"), gvcvSystem);
        group->AddColumn(QStringLiteral("NAME"), gvcvVisible);
        group->AddColumn(QStringLiteral("CITY"), gvcvVisible);
        group->AddColumn(QStringLiteral("AMOUNT"), gvcvVisible);
        group->AddColumn(QStringLiteral("SECRET"), gvcvSystem);

        Window = std::make_unique<QWidget>();
        Frame = AChecked ? new TfraCheckedGridViewFrame(Window.get()) : new TfraGridViewFrame(Window.get());
        // The fixture has no owner form and some tests never show Window, so both states are
        // declared by hand before the columns are made.
        Frame->SetFrameOwnerAlwaysReady();
        Frame->SetFrameAlwaysVisible();
        // The order is fixed: the column manager comes first, then the columns of the group, and
        // only then can the ID column be found by name.
        Frame->CreateColumnManager(&Behaviors, &Groups, 5);
        Frame->CreateColumns(GroupCode);
        Frame->SetColumnID(Frame->GetColumn(QStringLiteral("ID")));
    }

    /// Loads rows of (id, name, city, amount) in one loading bracket.
    void Load(const std::vector<std::tuple<qint64, QString, QString, double>> &ARows)
    {
        // The begin and end calls must stay paired and take the same argument.
        Frame->BeginLoadingFrame(false);
        for (const auto &[id, name, city, amount] : ARows)
            Add(id, name, city, amount);
        Frame->EndLoadingFrame(false);
    }

    // Can also be called without a loading bracket, as the validator tests do. Returns what
    // InsertRecord returns.
    int Add(qint64 AID, const QString &AName, const QString &ACity, double AAmount = 0)
    {
        // SECRET is left out on purpose of the row, so reading it yields the caller's default. The
        // ID travels twice, as a field and as an argument of InsertRecord.
        const TFieldRow row {{QStringLiteral("ID"), Variant(AID)}, {QStringLiteral("NAME"), Variant(AName)},
            {QStringLiteral("CITY"), Variant(ACity)}, {QStringLiteral("AMOUNT"), Variant(AAmount)}};
        return Frame->InsertRecord(row, false, {}, AID);
    }

    // The tests use the result without a null check, so the name must be one of the group's
    // columns.
    TGridColumn *Column(const char *AName) const { return Frame->GetColumn(QString::fromLatin1(AName)); }

    /// The NAME texts of the data rows in view order.
    QStringList Names() const
    {
        QStringList names;
        const TGridDataController *controller = Frame->GetDataController();
        // The view supplies record indexes in its own order, and the controller is then asked by
        // record. Counting records from 0 up would give the loading order instead and hide the
        // effect of sorting or filtering.
        for (int record : Frame->GetViewData()->Rows())
            names.append(controller->GetDisplayText(record, Column("NAME")->ItemIndex));
        return names;
    }
};

/// Presses the Close button of a shown long-operation window once its run has ended, as the user
/// would; runs while the returned timer lives.
inline std::unique_ptr<QTimer> CloseLongOperationsWhenDone()
{
    // The caller must keep the result in a variable: a discarded one is destroyed at once and no
    // window gets closed.
    auto timer = std::make_unique<QTimer>();
    // The long-operation window may appear after this call, so the open windows are searched anew
    // at each tick. Checking the button's text as well keeps the click away while the button
    // offers something other than Close.
    QObject::connect(timer.get(), &QTimer::timeout, [] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TfrmLongOperation *>(widget))
                if (form->isVisible() && form->LogFrame()->CanCloseForm()
                    && form->LogFrame()->Button()->text() == QStringLiteral("Close"))
                    form->LogFrame()->Button()->click();
    });
    // Polls every 10 milliseconds, so a finished window is closed with little delay; the ticks
    // need a running event loop.
    timer->start(10);
    return timer;
}

} // namespace bcv::test
