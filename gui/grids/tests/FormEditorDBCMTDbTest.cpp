// A note editor on workstation A against the real database: it saves new and existing notes, follows
// what workstation B writes to the note and its linked account, and asks its questions.
#include "gui/grids/tests/EditorTestSupport.h"

#include "platform/widgets/Action.h"
#include "platform/widgets/AlertWindow.h"
#include "testsupport/PrintQt.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Runs the note editor on workstation A while workstation B writes the same rows, and checks the
// fields, the panel, the alerts and the message boxes. A test usually stores a note with
// InsertNote, starts the editor with Open and waits with Loaded. PollUntil then lets A pick up
// what B wrote, and RunEventLoopUntil waits for work the form itself has put off.
// TMessageBoxRecorder answers the boxes, so it must exist, with its answers set, before the step
// that asks. The last test skips the database round trip and hands transactions directly to the
// form.
class FormEditorDBCMTDb : public TwoWorkstations
{
protected:
    void TearDown() override
    {
        // Alerts are top-level windows and do not go away with the form. Left open, they would
        // turn up in Alerts() of the next test.
        CloseAlerts();
        TwoWorkstations::TearDown();
    }

    /// Written on B and polled by A, so that B's later changes reach A as updates rather than
    /// merged into the insert of the same polling cycle.
    qint64 InsertNote(const QString &AText, qint64 AOwner = 0)
    {
        auto note = NewNote(*FB, AText);
        note->SetDeletedValue(false);
        // An owner of 0 means none: OWNER_ID is then left unset.
        if (AOwner != 0)
            note->SetValueByName(QStringLiteral("OWNER_ID"), Variant(AOwner));
        const qint64 id = WriteLocally(*FB->GetDBC<TDBC_TestNotes>(), *note, ttInsert, this);
        FA->Subscribe(FOnA.Listener(), Mask({etNote}));
        const QString line = QStringLiteral("insert Note ") + QString::number(id);
        // EXPECT instead of ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns the id.
        EXPECT_TRUE(PollUntil(*FA, [&] {
            const QStringList lines = FOnA.Lines();
            return std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(line); });
        }));
        return id;
    }

    /// Workstation B writes the note: a new text, or the deleted mark.
    void WriteOnB(qint64 AID, const QString &AText, bool ADeleted = false)
    {
        // The record is not loaded first. It starts empty and gets just the id, the text and, if
        // asked, the deleted mark.
        auto note = FB->GetDBC<TDBC_TestNotes>()->CreateDatabaseRecord();
        note->SetIdentityValue(AID);
        SetText(*note, AText);
        if (ADeleted)
            note->SetDeletedValue(true);
        // Marking a note as deleted is sent as an update too. The row stays in the table, so the
        // editor can still reload it.
        WriteLocally(*FB->GetDBC<TDBC_TestNotes>(), *note, ttUpdate, this);
    }

    // Load only starts the loading, so callers must wait with Loaded before they look at the
    // fields.
    static std::unique_ptr<TfrmEditTestNote> Open(TDBC_Factory &AWorkstation, qint64 AID)
    {
        auto form = std::make_unique<TfrmEditTestNote>(AWorkstation, AID);
        form->InitializeForm();
        form->Load();
        return form;
    }

    // Checks both flags so that it also works after a Reload, when the form may still count as
    // loaded from before.
    static bool Loaded(TfrmEditTestNote &AForm)
    {
        return RunEventLoopUntil([&] { return AForm.IsFormLoaded() && !AForm.IsLoading(); });
    }

    /// Caption and text of every alert shown and not yet closed.
    static QStringList Alerts()
    {
        // Looks through the top-level windows of the whole application, so alerts of an earlier
        // step are included until they are closed.
        QStringList alerts;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *alert = qobject_cast<TAlertWindow *>(widget); alert && alert->isVisible())
                alerts << alert->Caption() + QStringLiteral(": ") + alert->Text();
        return alerts;
    }
    static void CloseAlerts()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *alert = qobject_cast<TAlertWindow *>(widget))
                alert->close();
    }

    // Puts the sentence together from separate labels. Joining them with spaces leaves a gap
    // before the full stop, as in: note "x" . and the replace closes it.
    static QString PanelText(TfrmEditTestNote &AForm)
    {
        QStringList words;
        for (QLabel *label : AForm.InfoPanel()->Labels())
            words << label->text();
        return words.join(QLatin1Char(' ')).simplified().replace(QStringLiteral(" ."), QStringLiteral("."));
    }
};

TEST_F(FormEditorDBCMTDb, ANewNoteGetsItsDefaultsSavesAndIsAnnouncedAsCreated)
{
    // An id of 0 opens the editor on a new record instead of loading one.
    auto form = std::make_unique<TfrmEditTestNote>(*FA, 0);
    int setterCalls = 0;
    // Kept in a variable so that the very same setter can be registered twice. It counts its runs
    // and supplies a text, without which the new note would not pass validation.
    const TfrmBarManagerInputBase::TDefaultEntityValueSetter setter([&] {
        ++setterCalls;
        form->Record->SetStringByName(QStringLiteral("NOTE_TEXT"), QStringLiteral("Call the client"));
    });
    form->AddDefaultEntityValueSetter(setter);
    form->AddDefaultEntityValueSetter(setter);
    form->InitializeForm();
    form->Load();
    ASSERT_TRUE(Loaded(*form));

    EXPECT_EQ(setterCalls, 1) << "a setter registered twice runs once";
    EXPECT_TRUE(form->IsNewEntity());
    EXPECT_EQ(form->Edit->text(), QStringLiteral("Call the client"));
    EXPECT_TRUE(form->SaveAction()->isEnabled()) << "a valid new record saves without edits";
    EXPECT_FALSE(form->SystemReloadAction()->isEnabled());

    ASSERT_TRUE(form->Save());
    const qint64 id = form->Record->GetIdentityValue();
    ASSERT_GT(id, 0);
    // The record has its id as soon as Save returns, but the filter follows later, when the form
    // handles the announcement in the event loop.
    ASSERT_TRUE(RunEventLoopUntil([&] { return form->IDFilter->GetFilterValue() == id; }));
    EXPECT_TRUE(RunEventLoopUntil([&] { return !Alerts().isEmpty(); }));
    EXPECT_EQ(Alerts(), QStringList {QStringLiteral("Create Note: Created note \"Call the client\"")});
    EXPECT_FALSE(form->IsNewEntity());
    EXPECT_FALSE(form->SaveAction()->isEnabled()) << "an existing record without edits cannot be saved";
    EXPECT_TRUE(RunEventLoopUntil([&] {
        return PanelText(*form) == QStringLiteral("You are editing the note \"Call the client\".");
    })) << PanelText(*form).toStdString();

    // Save And New: a fresh record with its defaults; the saved one stays saved.
    form->Type(QStringLiteral("Second"));
    // Saves the edit and then starts over with id 0. The setter runs a second time, so the default
    // text replaces "Second" in the field.
    ASSERT_TRUE(form->SaveAndNew());
    EXPECT_TRUE(form->IsNewEntity());
    EXPECT_EQ(form->Edit->text(), QStringLiteral("Call the client"));
    EXPECT_EQ(setterCalls, 2);
    EXPECT_EQ(form->IDFilter->GetFilterValue(), 0);
}

TEST_F(FormEditorDBCMTDb, AnotherWorkstationsChangeRefreshesAnUneditedEditorAndOverEditsAsksToReloadOrKeep)
{
    const qint64 id = InsertNote(QStringLiteral("first"));
    auto form = Open(*FA, id);
    ASSERT_TRUE(Loaded(*form));
    EXPECT_EQ(form->Edit->text(), QStringLiteral("first"));
    EXPECT_FALSE(form->IsNewEntity());

    // The answer 3 is not used by the first change, which asks nothing. It is still waiting when
    // the change over edits brings up its box.
    TMessageBoxRecorder boxes({3});
    WriteOnB(id, QStringLiteral("second"));
    ASSERT_TRUE(PollUntil(*FA, [&] { return form->Edit->text() == QStringLiteral("second"); }));
    EXPECT_TRUE(boxes.Boxes.empty()) << "no edits: refreshed silently";
    EXPECT_FALSE(form->FormDBCMT()->ModifiedOutsideEditor());

    // Over edits: the edits stay and the user is asked; Keep leaves them.
    form->Type(QStringLiteral("mine"));
    ASSERT_TRUE(form->IsFormModified());
    WriteOnB(id, QStringLiteral("third"));
    ASSERT_TRUE(PollUntil(*FA, [&] { return boxes.Boxes.size() == 1u; }));
    EXPECT_EQ(boxes.Boxes[0].Caption, QStringLiteral("External Update"));
    // The question names the note by its unsaved text, because the form describes itself from its
    // own record and not from the row in the database.
    EXPECT_EQ(boxes.Boxes[0].Question,
        QStringLiteral("Note \"mine\" was updated outside of the editor form. Do you want to reload it and lose your "
                       "unsaved changes, or keep your changes? Saving them replaces the outside change."));
    EXPECT_EQ(boxes.Boxes[0].Button1, QStringLiteral("Reload"));
    EXPECT_EQ(boxes.Boxes[0].Button3, QStringLiteral("Keep my changes"));
    EXPECT_EQ(form->Edit->text(), QStringLiteral("mine"));
    EXPECT_TRUE(form->IsFormModified());
    // An outside change to the open note is reported through the box alone, with no alert beside
    // it.
    EXPECT_TRUE(Alerts().isEmpty());

    // Reload: the record as saved outside, and the panel says why.
    boxes.Answer({1});
    WriteOnB(id, QStringLiteral("fourth"));
    ASSERT_TRUE(PollUntil(*FA, [&] { return form->Edit->text() == QStringLiteral("fourth"); }));
    EXPECT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_FALSE(form->IsFormModified());
    EXPECT_TRUE(form->FormDBCMT()->ModifiedOutsideEditor());
    // The panel is rebuilt after the reload in the event loop, so its glyph and text are waited
    // for instead of read at once.
    EXPECT_TRUE(RunEventLoopUntil([&] { return form->InfoPanel()->GetGlyphType() == TInfoPanel::gtWarning; }));
    EXPECT_TRUE(RunEventLoopUntil([&] {
        return PanelText(*form).endsWith(
            QStringLiteral("Your editor form was refreshed because the note was modified from outside."));
    })) << PanelText(*form).toStdString();

    form->Type(QStringLiteral("again"));
    EXPECT_FALSE(form->FormDBCMT()->ModifiedOutsideEditor()) << "editing again clears the mark";
    boxes.Answer({1});
    // The text stays "fourth" and just the deleted mark is new. After the reload the field must
    // therefore go from "again" back to "fourth".
    WriteOnB(id, QStringLiteral("fourth"), true);
    ASSERT_TRUE(PollUntil(*FA, [&] { return form->Record->GetDeletedValue(); }));
    ASSERT_EQ(boxes.Boxes.size(), 3u);
    EXPECT_EQ(boxes.Boxes[2].Caption, QStringLiteral("External Delete"));
    EXPECT_TRUE(
        boxes.Boxes[2].Question.startsWith(QStringLiteral("Note \"again\" was deleted outside of the editor form.")));
    EXPECT_EQ(form->Edit->text(), QStringLiteral("fourth"));
    EXPECT_TRUE(RunEventLoopUntil([&] {
        return PanelText(*form).contains(QStringLiteral("This note is marked as deleted."));
    })) << PanelText(*form).toStdString();
}

TEST_F(FormEditorDBCMTDb, TheLinkedAccountLoadsWithTheNoteAndFollowsItsChanges)
{
    auto account = FA->GetDBC<TDBC_TestCalendarAccounts>()->CreateDatabaseRecord();
    SetText(*account, QStringLiteral("alice"));
    // The account is written before the note, because its new id is what the note stores in
    // OWNER_ID.
    const qint64 accountID = WriteLocally(*FA->GetDBC<TDBC_TestCalendarAccounts>(), *account, ttInsert, this);
    const qint64 id = InsertNote(QStringLiteral("with owner"), accountID);
    auto form = Open(*FA, id);
    ASSERT_TRUE(Loaded(*form));
    // The account arrives by a load of its own, so a loaded note does not mean that its login is
    // there yet. Until then TryStringByName gives the empty default.
    ASSERT_TRUE(RunEventLoopUntil(
        [&] { return form->Account->TryStringByName(QStringLiteral("CA_LOGIN"), {}) == QStringLiteral("alice"); }));
    EXPECT_EQ(form->Account->GetIdentityValue(), accountID);

    auto onB = FB->GetDBC<TDBC_TestCalendarAccounts>()->CreateDatabaseRecord();
    onB->SetIdentityValue(accountID);
    SetText(*onB, QStringLiteral("bob"));
    // The note itself is not touched here. The editor has to recognise the change by the id of the
    // linked account.
    WriteLocally(*FB->GetDBC<TDBC_TestCalendarAccounts>(), *onB, ttUpdate, this);
    EXPECT_TRUE(PollUntil(
        *FA, [&] { return form->Account->TryStringByName(QStringLiteral("CA_LOGIN"), {}) == QStringLiteral("bob"); }));
}

TEST_F(FormEditorDBCMTDb, ARecordThatDoesNotExistIsReportedAndTheEditorCloses)
{
    // Without prepared answers the recorder tries button 3 and steps down to a button that is
    // shown, so it can also dismiss a box with fewer buttons. It is set up before the form is
    // opened so that it catches the error box.
    TMessageBoxRecorder boxes;
    auto form = Open(*FA, 4242);
    form->show();
    // Nobody closes the form here: it hides itself once the failed load has been reported.
    ASSERT_TRUE(RunEventLoopUntil([&] { return !form->isVisible(); }));
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes.Boxes[0].Question, QStringLiteral("Failed to load note #4242"));
}

TEST_F(FormEditorDBCMTDb, ClosingReloadingAndActionsAskTheirQuestions)
{
    const qint64 id = InsertNote(QStringLiteral("draft"));
    auto form = Open(*FA, id);
    ASSERT_TRUE(Loaded(*form));
    form->show();
    // Has no answers, so closing and reloading below are both met with button 3, which is Cancel
    // in those boxes.
    TMessageBoxRecorder boxes;

    // For an unmodified note both checks return true straight away, which tells the caller to go
    // on with the action.
    EXPECT_TRUE(form->ConfirmSave(QStringLiteral("reassign note"))) << "not modified: no question";
    EXPECT_TRUE(form->CheckIfReadyToBeSaved(QStringLiteral("Save and delete"), QStringLiteral("Save and delete it")));
    EXPECT_TRUE(boxes.Boxes.empty());

    form->Type(QStringLiteral("changed"));
    EXPECT_FALSE(form->close()) << "Cancel keeps the editor open";
    EXPECT_FALSE(form->IsClosing());
    EXPECT_TRUE(form->isVisible());

    form->Reload(); // Cancel: the edits stay
    EXPECT_EQ(form->Edit->text(), QStringLiteral("changed"));

    boxes.Answer({3});
    // The argument becomes the end of the sentence "must be saved before you can ...", so it has
    // to be worded as an action.
    EXPECT_FALSE(form->ConfirmSave(QStringLiteral("reassign note")));
    boxes.Answer({3});
    EXPECT_FALSE(form->CheckIfReadyToBeSaved(QStringLiteral("Save and delete"), QStringLiteral("Save and delete it")));

    // One box each, in this order: close, Reload, ConfirmSave and CheckIfReadyToBeSaved. The
    // expected entries below follow the same order.
    ASSERT_EQ(boxes.Boxes.size(), 4u);
    const TAskedBox expected[] = {
        {QStringLiteral("Unsaved changes"),
            QStringLiteral("You have made changes to this note. What do you want to do?"),
            QStringLiteral("Save the changes"), QStringLiteral("Cancel")},
        {QStringLiteral("Unsaved changes"),
            QStringLiteral(
                "You have made changes to this note. If you reload this window you will lose all the unsaved "
                "changes. Are you sure to reload?"),
            QStringLiteral("Reload"), QStringLiteral("Cancel")},
        {QStringLiteral("Confirmation"), QStringLiteral("This note must be saved before you can reassign note."),
            QStringLiteral("Save"), QStringLiteral("Cancel")},
        {QStringLiteral("Confirmation"), QStringLiteral("This note must be saved first. Would you like to continue?"),
            QStringLiteral("Save and delete"), QStringLiteral("Cancel")},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(boxes.Boxes[i].Caption, expected[i].Caption) << i;
        EXPECT_EQ(boxes.Boxes[i].Question, expected[i].Question) << i;
        // Compared by its start, so a button may carry further text after its caption.
        EXPECT_TRUE(boxes.Boxes[i].Button1.startsWith(expected[i].Button1)) << boxes.Boxes[i].Button1.toStdString();
        EXPECT_TRUE(boxes.Boxes[i].Button3.startsWith(expected[i].Button3)) << boxes.Boxes[i].Button3.toStdString();
    }

    // Yes to the unsaved-changes question saves and closes with OK.
    boxes.Answer({1});
    EXPECT_TRUE(form->close());
    EXPECT_EQ(form->ModalResult(), mrOk);
    // A second editor loads the note afresh, which proves that the text reached the database and
    // not just the first form.
    auto reread = Open(*FA, id);
    ASSERT_TRUE(Loaded(*reread));
    EXPECT_EQ(reread->Edit->text(), QStringLiteral("changed"));
}

TEST_F(FormEditorDBCMTDb, SavingValidatesAndSaveAndCloseGivesTheModalResult)
{
    const qint64 id = InsertNote(QStringLiteral("one"));
    TMessageBoxRecorder boxes;

    // No edits: Cancel. Edits: OK.
    for (const bool edit : {false, true}) {
        auto form = Open(*FA, id);
        ASSERT_TRUE(Loaded(*form));
        form->show();
        if (edit)
            form->Type(QStringLiteral("two"));
        EXPECT_TRUE(form->SaveAndClose());
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->ModalResult(), edit ? mrOk : mrCancel) << edit;
    }
    EXPECT_TRUE(boxes.Boxes.empty());

    auto form = Open(*FA, id);
    ASSERT_TRUE(Loaded(*form));
    form->show();
    EXPECT_EQ(form->Edit->text(), QStringLiteral("two"));

    // Invalid input: the error box, the focus on the control, nothing saved, the form open.
    form->Type(QStringLiteral(" "));
    EXPECT_FALSE(form->SaveAndClose());
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Question, QStringLiteral("Please enter the text of the note."));
    EXPECT_EQ(form->FocusCalls, 1);
    EXPECT_FALSE(form->IsClosing());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->SaveAction()->isEnabled());

    // A failing save keeps the record and its edits.
    form->Type(QStringLiteral("three"));
    // Makes Save return false after validation has passed and before anything is written.
    // SaveAndNew must then stop instead of clearing the form for a new record.
    form->FailSave = true;
    EXPECT_FALSE(form->SaveAndNew());
    EXPECT_EQ(form->Edit->text(), QStringLiteral("three"));
    EXPECT_TRUE(form->IsFormModified());
    EXPECT_EQ(form->Record->GetIdentityValue(), id);
    form->FailSave = false;

    // CTRL+ENTER posts the typed value first, then saves and closes.
    form->Edit->setFocus();
    form->Edit->selectAll();
    QTest::keyClicks(form->Edit, QStringLiteral("four"));
    QTest::keyClick(form.get(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->ModalResult(), mrOk);
    auto reread = Open(*FA, id);
    ASSERT_TRUE(Loaded(*reread));
    EXPECT_EQ(reread->Edit->text(), QStringLiteral("four"));

    // A read-only form reloads without asking, even when marked modified.
    reread->show();
    // Posted, so the form is modified when it becomes read-only. Otherwise the reload would have
    // had no reason to ask in the first place.
    reread->Type(QStringLiteral("five"));
    reread->SetFormReadOnly(true);
    // The invalid input above has already left a box in the list, so the number is compared before
    // and after instead of testing for empty.
    const size_t asked = boxes.Boxes.size();
    reread->Reload();
    ASSERT_TRUE(Loaded(*reread));
    EXPECT_EQ(boxes.Boxes.size(), asked);
    EXPECT_EQ(reread->Edit->text(), QStringLiteral("four"));
}

} // namespace

namespace {

// Messages go straight into HandleTransaction, which lets the test bring about a load error and a
// delete without a row at will.
TEST_F(FormEditorDBCMTDb, AFailedLoadSaysWhatFailedAndALinkedRecordDeletedWithoutARowKeepsItsID)
{
    TMessageBoxRecorder boxes;
    TfrmEditTestNote form(*FA, 77);
    form.InitializeForm();
    form.show();
    TDBC_MonitorTransaction mt;
    mt.EntityType = etNote;
    // The form's own object is named as the broadcaster, so the start and finish messages are
    // about its own load.
    mt.Broadcaster = form.FormDBCMT();
    mt.TransactionType = ttLoadStart;
    form.FormDBCMT()->HandleTransaction(mt);
    EXPECT_TRUE(form.IsLoading());
    // The same message is reused for the finish, now with an error text. That text follows "note
    // #77" after a colon, whereas a record that was merely not found gets no such addition.
    mt.TransactionType = ttLoadFinish;
    mt.LoadError = QStringLiteral("Lost connection to the server during query");
    form.FormDBCMT()->HandleTransaction(mt);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(
        boxes.Boxes[0].Question, QStringLiteral("Failed to load note #77: Lost connection to the server during query"));
    EXPECT_TRUE(RunEventLoopUntil([&] { return !form.isVisible(); }));

    // The note points to account 12, which is deleted without a row: reset, id kept.
    TfrmEditTestNote other(*FA, 0);
    other.Record->SetValueByName(QStringLiteral("OWNER_ID"), Variant(qint64(12)));
    other.Account->SetIdentityValue(12);
    SetText(*other.Account, QStringLiteral("alice"));
    // Carries the type and the id but no row, so the form can match the account only by its id of
    // 12.
    TDBC_MonitorTransaction gone;
    gone.EntityType = etCalendarAccount;
    gone.EntityID = 12;
    gone.TransactionType = ttDelete;
    other.FormDBCMT()->HandleTransaction(gone);
    // OWNER_ID still points to 12, so the account keeps that id while its other data is cleared
    // and the login reads Null.
    EXPECT_EQ(other.Account->GetIdentityValue(), 12);
    EXPECT_TRUE(other.Account->GetValueByName(QStringLiteral("CA_LOGIN")).IsNull());
}

} // namespace
