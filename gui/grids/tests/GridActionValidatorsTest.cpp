// The ready-made validators of grid commands: each form's reason per row, Null handling, the missing
// column, the selection validator.
#include "gui/grids/ClassGridViewFrameActionViewValidators.h"

#include "gui/VdcDlgMessageBox.h"
#include "gui/grids/tests/GridTestSupport.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;
namespace V = bcv::TGridViewFrameActionViewValidators;

namespace {

/// A checked grid whose rows are all checked; CITY holds the raw test values of each row.
struct TValidated {
    // Manager is built from the window and frame of Grid, and View is a reference obtained through
    // Manager, so these three must stay in this order.
    TGridFixture Grid {true};
    TGridViewFrameActionManager Manager {Grid.Window.get(), Grid.Frame};
    TGridViewFrameActionView &View = TGridViewFrameActionView::Link(&Manager, {});
    TdlgMessageBox::THook FPrevious;

    // AAmounts may be shorter than ACityValues; rows beyond its end get 0. Row i gets the ID i +
    // 1, which the status test relies on.
    TValidated(const QList<Variant> &ACityValues, const QList<double> &AAmounts = {})
    {
        // Answers No to each message box, so a validation that asks something cannot leave the
        // test waiting for a user.
        FPrevious = TdlgMessageBox::SetHook([](TdlgMessageBox &ADialog) { ADialog.PressButton(mrNo); });
        auto *checked = static_cast<TfraCheckedGridViewFrame *>(Grid.Frame);
        checked->SetCheckedMode(true, false);
        for (int i = 0; i < ACityValues.size(); ++i) {
            Grid.Add(i + 1, QStringLiteral("Row %1").arg(i + 1), QString(), i < AAmounts.size() ? AAmounts[i] : 0);
            TGridDataController *data = Grid.Frame->GetDataController();
            // Replaces the empty text stored by Add, whose string parameter could not carry a
            // boolean, an integer or Null.
            data->SetValue(i, Grid.Column("CITY")->ItemIndex, ACityValues[i]);
            // Checked rows are the selection of the commands, so a row left unchecked would not
            // take part in the validation.
            data->SetValue(i, checked->GetCheckedColumn()->ItemIndex, Variant(true));
        }
        View.SetActionInfo(QStringLiteral("delete"), QStringLiteral("deleted"), QStringLiteral("templates"),
            QStringLiteral("template"));
    }
    // Puts back the hook found at construction. With several fixtures in one scope this works
    // because they are destroyed in reverse order, each restoring the one before it.
    ~TValidated() { TdlgMessageBox::SetHook(FPrevious); }

    /// The reason of each row after a validation ("" for valid rows).
    QStringList Reasons()
    {
        // The result is ignored; the call is made for the reasons it leaves as strike-out texts on
        // the rows.
        View.IsValid();
        QStringList reasons;
        for (int i = 0; i < Grid.Frame->GetDataController()->RecordCount(); ++i)
            reasons << Grid.Frame->StrikeOutText(i);
        return reasons;
    }
};

TEST(GridActionValidators, GridColumnFormsReadNullAsFalseOrZero)
{
    const QList<Variant> values {Variant(true), Variant(false), Variant(), Variant(qint64(-1)), Variant(qint64(5))};
    // The boolean forms take a single word and build the clause around it, whereas the ID forms
    // take the whole clause, as in "it has no owner".
    const QString already = QStringLiteral("This template cannot be deleted because it is already deleted");
    const QString itIs = QStringLiteral("This template cannot be deleted because it is disabled");
    const QString because = QStringLiteral("This template cannot be deleted because it has no owner");
    struct TCase {
        const char *Name;
        // The signature fixes the column type as TGridColumn *, so the generic lambdas below call
        // the overloads for grid columns.
        std::function<void(TGridViewFrameActionView &, TGridColumn *)> Add;
        QStringList Expected;
    };
    // Each expected list follows the order of values: true, false, Null, -1, 5. Null falls in with
    // false and zero, so the "true" form marks rows 1, 4 and 5 and the "false" form rows 2 and 3.
    const TCase cases[] = {
        {"true", [](auto &Vw, auto *C) { V::InvalidateIfTrue(Vw, C, QStringLiteral("deleted")); },
            {already, "", "", already, already}},
        {"false", [](auto &Vw, auto *C) { V::InvalidateIfFalse(Vw, C, QStringLiteral("disabled")); },
            {"", itIs, itIs, "", ""}},
        {"zero", [](auto &Vw, auto *C) { V::InvalidateIfZeroID(Vw, C, QStringLiteral("it has no owner")); },
            {"", because, because, "", ""}},
        {"non-zero", [](auto &Vw, auto *C) { V::InvalidateIfNonZeroID(Vw, C, QStringLiteral("it has no owner")); },
            {because, "", "", because, because}},
        {"negative", [](auto &Vw, auto *C) { V::InvalidateIfNegativeID(Vw, C, QStringLiteral("it has no owner")); },
            {because, "", "", because, ""}}, // True reads as the integer -1
    };
    for (const TCase &c : cases) {
        // A fresh grid for each case keeps the condition and texts of one form out of the next.
        TValidated t(values);
        c.Add(t.View, t.Grid.Column("CITY"));
        EXPECT_EQ(t.Reasons(), c.Expected) << c.Name;
    }
}

TEST(GridActionValidators, MissingColumnMakesEveryRowInvalid)
{
    TValidated t({Variant(true), Variant(false)});
    // The cast gives the null pointer a type, which selects the TGridColumn overload.
    V::InvalidateIfTrue(t.View, static_cast<TGridColumn *>(nullptr), QStringLiteral("deleted"));
    const QString outdated = QStringLiteral("This template cannot be deleted because of the outdated database version");
    EXPECT_EQ(t.Reasons(), (QStringList {outdated, outdated}));
}

TEST(GridActionValidators, CurrencyAndSelectionForms)
{
    TValidated t({Variant(), Variant(), Variant()}, {0.0, -0.01, 3.5});
    PGVCColumn amount = t.Grid.Frame->GetColumnBehavior(QStringLiteral("AMOUNT"));
    // Zero passes: of 0.0, -0.01 and 3.5 only -0.01 gets the reason.
    V::InvalidateIfNotPositiveCurrency(t.View, amount, QStringLiteral("The amount is negative"));
    EXPECT_EQ(t.Reasons(), (QStringList {"", "The amount is negative", ""}));

    // This form judges the checked rows together. 2.0 and 2.0 agree, 2.0 and 3.0 do not, and a
    // single row has nothing to differ from.
    TValidated same({Variant(), Variant()}, {2.0, 2.0});
    TValidated different({Variant(), Variant()}, {2.0, 3.0});
    TValidated one({Variant()}, {2.0});
    for (TValidated *v : {&same, &different, &one})
        V::InvalidateIfDifferentIDs(v->View, v->Grid.Frame->GetColumnBehavior(QStringLiteral("AMOUNT")),
            QStringLiteral("Select rows of one office"));
    EXPECT_TRUE(same.View.IsValid());
    EXPECT_TRUE(one.View.IsValid());
    EXPECT_FALSE(different.View.IsValid());
}

TEST(GridActionValidators, StatusFormsNameTheStatusTheRowHolds)
{
    // The ID column stands in for a status column: rows 1, 2 and 3 hold the codes 1, 2 and 3.
    const auto reasons = [](const std::function<void(TGridViewFrameActionView &, PGVCColumn)> &AAdd) {
        TValidated t({Variant(), Variant(), Variant()});
        AAdd(t.View, t.Grid.Frame->GetColumnBehavior(QStringLiteral("ID")));
        return t.Reasons();
    };
    const QString prefix = QStringLiteral("This template cannot be deleted because it has the status of ");
    EXPECT_EQ(reasons([](auto &Vw, PGVCColumn C) {
        // The list names the statuses in the reverse of the row order, so the expected texts show
        // that a row is described by its own code: 2 is issued and 3 is paid in part.
        V::InvalidateIf(Vw, C, QList<TGlInvoiceStatus> {isPaidInPart, isIssued});
    }),
        (QStringList {"", prefix + "\"issued invoice\"", prefix + "\"paid in part\""}))
        << "the first matching status of the list names the row";
    TValidated billing({Variant(), Variant(), Variant()});
    V::InvalidateIfNot(billing.View, billing.Grid.Frame->GetColumnBehavior(QStringLiteral("ID")), bsBilled);
    EXPECT_EQ(
        ErrorMessage([&] { billing.View.IsValid(); }), QStringLiteral("Invalid work time billing status value: 3"))
        << "a code outside the statuses ends the validation with the helper's error";
    // Removes the third row, whose code 3 raised the error. Of the remaining two, code 1 is
    // reported as non-billable and code 2 is the expected billed status.
    billing.Grid.Frame->DeleteRecord(2, true);
    EXPECT_EQ(
        billing.Reasons(), (QStringList {prefix + "\"non-billable\" while the status of \"billed\" was expected", ""}));
}

} // namespace
