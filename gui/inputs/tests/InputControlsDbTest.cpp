// An edit form against the real server: a check box, a combo, a lookup, a text edit and a rich-text
// edit bound to one record, the lists built from a cached controller on the manager's workers; what
// the form asked during the build is applied after it, Save is enabled only when the form is ready,
// and the lists follow an insert made on another workstation.
#include "datacache/tests/DataCacheTestSupport.h"
#include "gui/ValueDescriptorCaches.h"
#include "gui/VdcActionView.h"
#include "gui/inputs/CheckBoxView.h"
#include "gui/inputs/ComboBoxView.h"
#include "gui/inputs/ExtLookupComboBoxView.h"
#include "gui/inputs/RichViewFrameView.h"
#include "gui/inputs/TextComboBoxView.h"
#include "gui/inputs/TextEditView.h"
#include "testsupport/PrintQt.h"

#include "platform/widgets/Button.h"
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

/// The notes of a workstation, by text, behind a select prompt.
class TNotesComboData : public TInputControlData
{
public:
    // Keeps a plain pointer and takes no ownership, so the notes have to stay alive as long as
    // this data can still start a load.
    explicit TNotesComboData(TDBC_Base *ANotes)
        : TInputControlData(ctSelectControl, QStringLiteral("-- SELECT NOTE --")), FNotes(ANotes)
    { }

    // Sends the build down the cache-driven path: the items come from LaunchDBCMT and
    // GetRecordItemText, so no AddListItems override is needed.
    bool LaunchBuildThread(TControlView *AControlView) override { return LaunchDBCMTBuildThread(AControlView); }
    bool LaunchDBCMT() override
    {
        // The loader needs its source before Load is called. The empty filter function adds no
        // condition of its own.
        DBC_Loader()->SetDBC(FNotes);
        DBC_Loader()->Load(TDBC_Base::TFilterFunction(), {});
        return true;
    }
    void Load(TControlBuildThread *) override
    {
        // Sorting by text has to be on before records arrive: 'apple' has id 2 and 'pear' id 1, so
        // id order would show them the other way round.
        FItemList.SetSorted(true);
        // A load that is running or done is left alone, so a repeated call does not request the
        // same records twice.
        if (!DBC_Loader()->IsLoading() && !DBC_Loader()->IsLoaded())
            LaunchDBCMT();
    }
    QString GetRecordItemText(const TSQL_Fields *ARecord) override
    {
        return ARecord->GetStringByName(QStringLiteral("NOTE_TEXT"));
    }

private:
    TDBC_Base *FNotes;
};

/// The notes in a two-column drop-down: the id and the text.
class TNotesLookupData : public TExtLookupComboBoxData
{
public:
    explicit TNotesLookupData(TDBC_Base *ANotes)
        : TExtLookupComboBoxData(ctSelectControl, QStringLiteral("-- SELECT NOTE --")), FNotes(ANotes)
    { }

    // The key field supplies what GetID returns and the list field what GetText shows: choosing
    // the row with NOTE_ID 2 gives 2 and 'apple'.
    QString GetKeyFieldName() const override { return QStringLiteral("NOTE_ID"); }
    QString GetListFieldName() const override { return QStringLiteral("NOTE_TEXT"); }
    // The column names have to agree with those used in SetRowFromRecord and with the key and list
    // field names above, since cells are addressed by name.
    void CreateFields() override
    {
        AddColumn(QStringLiteral("NOTE_ID"), ftLargeint, QStringLiteral("ID"), 40);
        AddColumn(QStringLiteral("NOTE_TEXT"), ftWideString, QStringLiteral("Text"), 160);
    }
    void SetRowFromRecord(int ARow, const TSQL_Fields *ARecord) override
    {
        SetFieldValue(ARow, QStringLiteral("NOTE_ID"), Variant(RecordID(ARecord)));
        SetFieldValue(ARow, QStringLiteral("NOTE_TEXT"), ARecord->GetValueByName(QStringLiteral("NOTE_TEXT")));
    }
    // Same order as in the combo's data: first the source, then the load. Each record then becomes
    // a row through SetRowFromRecord.
    bool LaunchDBCMT() override
    {
        DBC_Loader()->SetDBC(FNotes);
        DBC_Loader()->Load(TDBC_Base::TFilterFunction(), {});
        return true;
    }

private:
    TDBC_Base *FNotes;
};

/// The record the form edits.
struct TEdited {
    bool Active = true;
    // The two ids differ on purpose: 1 is 'pear' for the combo and 2 is 'apple' for the lookup, so
    // a value that reached the wrong control would show.
    qint64 NoteID = 1;
    qint64 LinkedNoteID = 2;
    QString Name = QStringLiteral("Smith");
    TExtRichText Notes;
};

// Two workstations share one database. FA feeds the forms, while FB makes changes that FA can
// learn of only through the server.
class InputControlsDb : public DataCacheDatabase
{
protected:
    void SetUp() override
    {
        DataCacheDatabase::SetUp();
        // A return from the base set-up does not end this one, so a skipped or failed base has to
        // be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The rows exist before either workstation connects. Note 3 is marked deleted and has to
        // stay out of lists built from the cache, though plain SQL still finds it.
        Exec(QStringLiteral("INSERT INTO TT_NOTES (NOTE_ID, NOTE_TEXT, NOTE_DELETED) VALUES "
                            "(1, 'pear', 0), (2, 'apple', 0), (3, 'gone', 1)"));
        FA = &NewWorkstation();
        FB = &NewWorkstation();
        FA->Connect();
        FB->Connect();
    }

    TDBC_Factory *FA = nullptr;
    TDBC_Factory *FB = nullptr;
};

// Returns the rows in the order shown, with the prompt or a loading placeholder included if there
// is one.
QStringList Texts(const QComboBox &ACombo)
{
    QStringList texts;
    for (int i = 0; i < ACombo.count(); ++i)
        texts << ACombo.itemText(i);
    return texts;
}

} // namespace

TEST_F(InputControlsDb, AnEditFormBuildsOnWorkersReplaysRequestsAndFollowsAnotherWorkstation)
{
    TEdited edited;
    QTextDocument document;
    document.setPlainText(QStringLiteral("first note"));
    edited.Notes.Assign(document);

    QWidget form;
    auto *check = new TCheckBox(QStringLiteral("Active"), &form);
    auto *combo = new TComboBoxEdit(&form);
    auto *lookup = new TComboBoxEdit(&form);
    auto *name = new TTextEdit(&form);
    auto *notes = new TRichTextEdit(&form);
    // A local with a parent: declared after form, it is destroyed first and leaves the parent's
    // child list, so form does not delete it a second time.
    TButton saveButton(QStringLiteral("Save"), &form);
    TVdcActionManager actions(&form);
    TVdcActionView &save = TVdcActionView::Link(&actions, {&saveButton}).SetOnExecute([] {});

    // The manager works on FA's synchronizer because both lists are filled from FA's caches.
    auto manager = std::make_unique<TInputControlManager>(FA->Synchronizer());
    int modified = 0;
    // The manager calls this when the form has to be updated. It is what enables Save after the
    // last build without a direct call from the test.
    manager->SetOwnerUAC([&] { manager->RefreshActions(); });
    manager->SetOwnerReady([] { return true; });
    manager->SetOwnerModified([&](bool) {
        ++modified;
        // True means that the owner has dealt with the change; after false the manager would ask
        // for an update of all controls.
        return true;
    });
    manager->SetSaveActions({&save}, nullptr);

    TCheckBoxView::Link(
        &form, manager.get(), check, [&] { return edited.Active; }, [&](bool AValue) { edited.Active = AValue; });
    TComboBoxView *comboView = TComboBoxView::Create(
        &form, manager.get(), combo, std::make_unique<TNotesComboData>(FA->GetDBC<TDBC_TestNotes>()))
                                   ->Link([&] { return edited.NoteID; }, [&](qint64 AID) { edited.NoteID = AID; });
    TExtLookupComboBoxView *lookupView
        = TExtLookupComboBoxView::Create(
            &form, manager.get(), lookup, std::make_unique<TNotesLookupData>(FA->GetDBC<TDBC_TestNotes>()))
              ->Link([&] { return edited.LinkedNoteID; }, [&](qint64 AID) { edited.LinkedNoteID = AID; });
    QList<qint64> lookupChanges;
    lookupView->SetOnChange([&](qint64 AID) { lookupChanges << AID; });
    // The false makes the text required, which the check with an empty name below depends on.
    TTextEditView::Link(
        &form, manager.get(), name, false, [&] { return edited.Name; },
        [&](const QString &AValue) { edited.Name = AValue; });
    TRichViewFrameView::Link(
        &form, manager.get(), notes, [&] { return edited.Notes; },
        [&](const TExtRichText &AValue) { edited.Notes = AValue; });

    // The form loads its record, then builds: the values wait for the lists.
    manager->ReadFromLinkedObjects(false);
    manager->BuildControls();
    // These checks have to come before the first wait, because WaitForControl completes the build
    // and replaces the placeholder with the real rows.
    EXPECT_TRUE(manager->NeedToWaitForControl(combo)) << "the list builds on a worker";
    EXPECT_TRUE(manager->NeedToWaitForControl(lookup));
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_EQ(Texts(*combo), QStringList {QStringLiteral("Loading, please wait...")});
    // The owner has said it is ready, so the unfinished lists alone hold saving back.
    EXPECT_FALSE(manager->IsReadyToSave());
    manager->RefreshActions();
    EXPECT_FALSE(save.Action()->isEnabled());
    EXPECT_TRUE(check->isChecked()) << "a check box needs no list and is built at once";
    EXPECT_EQ(name->EditValue(), QStringLiteral("Smith"));
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("first note"));

    // The wait ends after 15 seconds at the latest. It is an ASSERT because everything below reads
    // the finished lists.
    ASSERT_TRUE(manager->WaitForControl(combo, 15000));
    ASSERT_TRUE(manager->WaitForControl(lookup, 15000));
    EXPECT_EQ(Texts(*combo),
        (QStringList {QStringLiteral("-- SELECT NOTE --"), QStringLiteral("apple"), QStringLiteral("pear")}))
        << "sorted, without the deleted note";
    EXPECT_EQ(comboView->GetText(), QStringLiteral("pear")) << "the value read during the build";
    EXPECT_EQ(lookupView->GetID(), 2);
    EXPECT_EQ(lookupView->GetText(), QStringLiteral("apple"));
    EXPECT_EQ(lookupView->GetItemCount(), 3) << "the prompt row and two notes";
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_TRUE(lookup->isEnabled());
    EXPECT_EQ(modified, 0) << "loading a record does not modify it";
    EXPECT_EQ(lookupView->GetComboBoxFieldValue(QStringLiteral("NOTE_TEXT")).ToString(), QStringLiteral("apple"));
    // A custom text takes the place of a choice. It belongs to no record, so the id reads 0 and a
    // field of the chosen row reads Null.
    lookupView->SetCustomText(QStringLiteral("  typed  "), false);
    EXPECT_EQ(lookupView->GetText(), QStringLiteral("typed")) << "shown trimmed in the prompt row";
    EXPECT_EQ(lookupView->GetID(), 0);
    EXPECT_TRUE(lookupView->GetComboBoxFieldValue(QStringLiteral("NOTE_TEXT")).IsNull());
    // The prompt row carried the custom text, so 3 rows become 2. From here on the lookup's counts
    // are notes only, which the waits below rely on.
    lookupView->RemoveCustomText(false);
    EXPECT_EQ(lookupView->GetItemCount(), 2) << "the prompt row went with it";
    // Chooses 'apple' again without events, so that the deletion further down works on a lookup
    // with a known history.
    lookupView->SetID(2, false);

    // The last build's end updates the form, which enables Save.
    ASSERT_TRUE(RunEventLoopUntil([&] { return save.Action()->isEnabled(); }, 15000));
    EXPECT_TRUE(manager->IsReadyToSave());
    name->setText(QString());
    EXPECT_TRUE(manager->IsInputPending()) << "the name is required";
    manager->RefreshActions();
    EXPECT_FALSE(save.Action()->isEnabled());
    name->SetEditValue(QStringLiteral("Jones"));
    manager->RefreshActions();
    EXPECT_TRUE(save.Action()->isEnabled());

    // Another workstation adds a note; both lists show it, and a choice of it is written back.
    auto *notesB = FB->GetDBC<TDBC_TestNotes>();
    std::unique_ptr<TDBC_Record> note = notesB->CreateDatabaseRecord();
    SetText(*note, QStringLiteral("banana"));
    // The id of the new note is known only after the insert, so it is taken from the return value
    // to choose the note in both lists.
    const qint64 id = WriteLocally(*notesB, *note, ttInsert, this);
    // Makes FA look for changes now instead of at its next poll. The news still needs the running
    // event loop of the wait to reach the lists.
    FA->WakeUpPolling();
    // The lookup lost its prompt row, so 2 notes and the new one make 3. The combo still has its
    // prompt and is checked by text instead.
    ASSERT_TRUE(RunEventLoopUntil(
        [&] { return Texts(*combo).contains(QStringLiteral("banana")) && lookupView->GetItemCount() == 3; }, 15000));
    EXPECT_EQ(comboView->GetText(), QStringLiteral("pear")) << "the choice is kept";
    // The combo's choice fires its events and so counts as a modification. The lookup's choice is
    // silent, so a later entry in lookupChanges does not stem from it.
    comboView->SetID(id, true);
    lookupView->SetID(id, false);
    EXPECT_EQ(lookupView->GetText(), QStringLiteral("banana"));

    // Deleting the lookup's note on the other workstation clears the choice and reports 0.
    WriteLocally(*notesB, *note, ttDelete, this);
    FA->WakeUpPolling();
    ASSERT_TRUE(RunEventLoopUntil([&] { return lookupView->GetItemCount() == 2; }, 15000));
    EXPECT_EQ(lookupView->GetID(), 0);
    EXPECT_EQ(lookupChanges.last(), 0);

    check->click();
    // Pulls the current value of every linked control into edited. The box was checked, so one
    // click makes Active false.
    manager->WriteToLinkedObjects();
    EXPECT_FALSE(edited.Active);
    EXPECT_EQ(edited.NoteID, 0) << "the deleted note left the combo too";
    EXPECT_EQ(edited.LinkedNoteID, 0);
    EXPECT_EQ(edited.Name, QStringLiteral("Jones"));
    EXPECT_EQ(edited.Notes.PlainText, QStringLiteral("first note"));
    // Only a lower bound is checked, since several of the steps above can each report a change.
    EXPECT_GE(modified, 1);

    // Builds are stopped and the manager is freed while the form, the linked variables and FA
    // still exist, because views and workers refer to them.
    manager->AbortAndWaitForControls();
    manager.reset();
}

TEST_F(InputControlsDb, TextSuggestionsComeFromAQueryInItsOrder)
{
    Exec(QStringLiteral(
        "INSERT INTO TT_NOTES (NOTE_ID, NOTE_TEXT, NOTE_DELETED) VALUES (4, ' pear ', 0), (5, NULL, 0)"));
    // The query runs on a connection of its own, not through a workstation's cache, so the cache's
    // handling of deleted notes plays no part.
    TSQL_Core core(&FSettings, 205);
    core.Connect();
    // An edit target has no prompt, so the item list holds nothing but loaded texts.
    TInputControlData data(ctEditControl);
    data.SetToBeIgnoredName(QStringLiteral("gone"));
    LoadTextComboItemsFromSql(
        &data, core, QStringLiteral("SELECT NOTE_TEXT FROM TT_NOTES ORDER BY NOTE_ID"), QStringLiteral("NOTE_TEXT"));
    QStringList texts;
    for (int i = 0; i < data.ItemList().Count(); ++i)
        texts << data.ItemList().Text(i);
    // Rows 1 to 5 are 'pear', 'apple', 'gone', ' pear ' and Null. The ignored name drops row 3 and
    // Null drops row 5. The trimmed row 4 repeats row 1 and is kept, so duplicates are not merged.
    EXPECT_EQ(texts, (QStringList {QStringLiteral("pear"), QStringLiteral("apple"), QStringLiteral("pear")}))
        << "trimmed, Null and the ignored name left out";
    // An error of the query reaches the caller as an exception instead of ending in a silently
    // empty list.
    EXPECT_THROW(LoadTextComboItemsFromSql(
                     &data, core, QStringLiteral("SELECT NO_SUCH FROM TT_NOTES"), QStringLiteral("NO_SUCH")),
        Exception);
}

TEST_F(InputControlsDb, AnEvaluatedTextArrivesFromTheCacheBeforeTheFormCanSave)
{
    // This setting lives outside the fixture, so it is taken back at the end of the test, before
    // FA goes away.
    SetValueDescriptorFactory(FA);
    QWidget form;
    auto *name = new TTextEdit(&form);
    TButton saveButton(QStringLiteral("Save"), &form);
    TVdcActionManager actions(&form);
    TVdcActionView &save = TVdcActionView::Link(&actions, {&saveButton}).SetOnExecute([] {});
    auto manager = std::make_unique<TInputControlManager>(FA->Synchronizer());
    manager->SetOwnerUAC([&] { manager->RefreshActions(); });
    // Neither an owner-ready function nor a form check is given, so the state of the controls
    // alone decides whether Save is enabled.
    manager->SetSaveActions({&save}, nullptr);
    TTextEditView *view = TTextEditView::Link(&form, manager.get(), name, true, nullptr, nullptr);
    view->Build();

    // The second note is renamed behind the cache; the evaluation reads the record as it is now.
    auto *notesA = FA->GetDBC<TDBC_TestNotes>();
    Exec(QStringLiteral("UPDATE TT_NOTES SET NOTE_TEXT = 'apricot' WHERE NOTE_ID = 2"));
    // Applied to the value before it is delivered, so the edit receives 'APRICOT' for the stored
    // 'apricot'.
    const auto upper = [](const Variant &AValue) { return Variant(AValue.ToString().toUpper()); };

    // Starts the evaluation and returns before the value is there. The view shows its loading
    // state until the event loop brings the delivery.
    view->EvalText(notesA->GetEvaluator(2, notesA->IDX_NOTE_TEXT, upper));
    EXPECT_EQ(name->EditValue(), QStringLiteral("Loading..."));
    EXPECT_FALSE(name->isEnabled());
    EXPECT_FALSE(manager->IsReadyToSave());
    EXPECT_FALSE(save.Action()->isEnabled());
    ASSERT_TRUE(RunEventLoopUntil([&] { return !view->IsLoadingValueFromDBCMT(); }, 15000));
    EXPECT_EQ(name->EditValue(), QStringLiteral("APRICOT"));
    EXPECT_TRUE(name->isEnabled());
    EXPECT_TRUE(manager->IsReadyToSave());
    EXPECT_TRUE(save.Action()->isEnabled()) << "the end of loading refreshed the form's actions";

    // A reader waits for the delivery.
    view->EvalText(notesA->GetEvaluator(1, notesA->IDX_NOTE_TEXT, nullptr));
    // The test runs no event loop after EvalText, so GetText itself has to wait until the value
    // has come in.
    EXPECT_EQ(view->GetText(), QStringLiteral("pear"));
    EXPECT_TRUE(name->isEnabled());

    // Freed while loading: the form leaves its loading state and nothing stays subscribed.
    view->EvalText(notesA->GetEvaluator(1, notesA->IDX_NOTE_TEXT, nullptr));
    // An ASSERT, because deleting the view proves nothing unless the value is still on its way.
    ASSERT_TRUE(manager->IsLoadingControls());
    manager->Delete(view);
    EXPECT_FALSE(manager->IsLoadingControls());
    // A subscription left behind would deliver the value to a view that no longer exists.
    EXPECT_EQ(notesA->Subscribers()->Count(), 0);
    EXPECT_TRUE(save.Action()->isEnabled());

    manager->AbortAndWaitForControls();
    manager.reset();
    SetValueDescriptorFactory(nullptr);
}
