// The organisation frame on workstation B follows the rows workstation A writes, through its own
// subscription to B's change log.
#include "gui/grids/FrameOrgDBCSingleGridView.h"

#include "datacache/tests/DataCacheTestSupport.h"
#include "gui/grids/tests/GridTestSupport.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// FA and FB are the two workstations of the base class: the test writes through FA, while the
// frame and the polling use FB.
class FrameOrgDBCSingleGridViewDb : public TwoWorkstations
{
};

TEST_F(FrameOrgDBCSingleGridViewDb, AnotherWorkstationsWritesShowWithoutAReload)
{
    // Both managers are declared before the frame, which is handed pointers to them. Locals are
    // destroyed in reverse order, so the frame goes first.
    TGridViewColumnBehaviorManager behaviors {4};
    TGridViewColumnGroupManager groups {&behaviors, 1};
    behaviors.AddColumnBehavior(QStringLiteral("NOTE_ID"))
        ->Init(TGridValueType::LargeInt, QStringLiteral("ID"), 50, false);
    behaviors.AddColumnBehavior(QStringLiteral("NOTE_TEXT"))
        ->Init(TGridValueType::String, QStringLiteral("Text"), 100, true);
    TGridViewColumnGroup *group = groups.CreateGroup(1, 2);
    group->AddColumn(QStringLiteral("NOTE_ID"), gvcvSystem);
    group->AddColumn(QStringLiteral("NOTE_TEXT"), gvcvVisible);
    TfraOrgDBCSingleGridView frame(nullptr, FB, etNote);
    frame.SetFrameOwnerAlwaysReady();
    // The order matters: columns can be created and looked up only once the column manager exists,
    // and CreateColumns(1) takes the same code as the group created above. SetInitialized comes
    // last, when the ID column is known.
    frame.CreateColumnManager(&behaviors, &groups, 2);
    frame.CreateColumns(1);
    frame.SetColumnID(frame.GetColumn(QStringLiteral("NOTE_ID")));
    frame.SetInitialized(true);
    // Each call builds the list anew as "id:text" in record order, so the comparisons below check
    // the order of the rows too.
    auto rows = [&] {
        QStringList result;
        const TGridDataController *data = frame.GetDataController();
        for (int r = 0; r < data->RecordCount(); ++r)
            result << data->GetValue(r, frame.ColumnID()->ItemIndex).ToString() + QLatin1Char(':')
                    + data->GetValue(r, frame.GetColumn(QStringLiteral("NOTE_TEXT"))->ItemIndex).ToString();
        return result;
    };

    TDBC_TestNotes &notes = *FA->GetDBC<TDBC_TestNotes>();
    auto first = NewNote(*FA, QStringLiteral("first"));
    const qint64 firstId = WriteLocally(notes, *first, ttInsert, this);
    auto second = NewNote(*FA, QStringLiteral("second"));
    const qint64 secondId = WriteLocally(notes, *second, ttInsert, this);
    // The IDs are known only after the writes, so the expected rows are put together from the
    // returned values.
    const QStringList inserted {QStringLiteral("%1:first").arg(firstId), QStringLiteral("%1:second").arg(secondId)};
    ASSERT_TRUE(PollUntil(*FB, [&] { return rows() == inserted; })) << rows().join(QLatin1Char('|')).toStdString();

    first->SetStringByName(QStringLiteral("NOTE_TEXT"), QStringLiteral("first, changed"));
    WriteLocally(notes, *first, ttUpdate, this);
    // Update and delete are both written before the next poll. Only the final state is compared,
    // so it doesn't matter whether the frame shows one change before the other.
    WriteLocally(notes, *second, ttDelete, this);
    const QStringList changed {QStringLiteral("%1:first, changed").arg(firstId)};
    ASSERT_TRUE(PollUntil(*FB, [&] { return rows() == changed; })) << rows().join(QLatin1Char('|')).toStdString();
}

} // namespace
