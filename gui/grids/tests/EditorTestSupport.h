// A note editor over the data-cache test controllers and a recorder of the message boxes it asks, for
// the editor-form tests.
#pragma once

#include "datacache/tests/DataCacheTestSupport.h"
#include "gui/BarMenuFilterManager.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/grids/ClassBarManagerInputFormDBCMT.h"
#include "gui/grids/FormBarManagerInputBase.h"
#include "gui/inputs/ClassBarMenuFilterView_ID.h"
#include "gui/inputs/TextEditView.h"

#include <QCommandLinkButton>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <deque>

namespace bcv::test {

/// Edits NOTE_TEXT of a notes row; OWNER_ID links the calendar account whose login the panel shows.
/// An empty text fails validation. Save writes through the notes controller with the form as the
/// broadcaster; FailSave makes it fail without writing.
class TfrmEditTestNote : public TfrmBarManagerInputBase
{
public:
    TfrmEditTestNote(TDBC_Factory &AWorkstation, qint64 AID, QWidget *AParent = nullptr)
        : TfrmBarManagerInputBase(AParent)
    {
        SetSaveMode();
        Record = AWorkstation.GetDBC<TDBC_TestNotes>()->CreateDatabaseRecord();
        Account = AWorkstation.GetDBC<TDBC_TestCalendarAccounts>()->CreateDatabaseRecord();
        auto *layout = new QVBoxLayout(ContentPanel());
        InfoFrame = new QFrame(ContentPanel());
        layout->addWidget(InfoFrame);
        Edit = new TTextEdit(ContentPanel());
        layout->addWidget(Edit);
        ActionDescription().Init(
            QStringLiteral("edit"), QStringLiteral("edited"), QStringLiteral("note"), QStringLiteral("notes"));
        CreateInfoPanel(InfoFrame);
        TextView = TTextEditView::Link(
            this, &InputControlManager(), Edit, true,
            [this] { return Record->GetStringByName(QStringLiteral("NOTE_TEXT")); },
            [this](const QString &AText) { Record->SetStringByName(QStringLiteral("NOTE_TEXT"), AText); });
        IDFilter = TBarMenuFilterView_ID::AddHidden(&Filters);
        IDFilter->SetFilterValue(AID, TBarMenuFilterView::fceNo);
        CreateFormDBCMT()
            .SetRecord(
                Record.get(), [this](bool APartOfSentence, bool) { return Describe(APartOfSentence); }, IDFilter)
            .Link(Record.get(), Account.get(), QStringLiteral("OWNER_ID"))
            .Subscribe();
        AddDefaultEntityValueSetter([this] { Record->SetDeletedValue(false); });
        InputControlManager().BuildControls();
    }
    ~TfrmEditTestNote() override { FormDBCMT()->Unsubscribe(); }

    QString Describe(bool APartOfSentence) const
    {
        return (APartOfSentence ? QStringLiteral("note \"") : QStringLiteral("Note \""))
            + Record->GetStringByName(QStringLiteral("NOTE_TEXT")) + QLatin1Char('"');
    }

    void Validate(TFocusHandler &AFocusHandler, QString &AMessage) override
    {
        TfrmBarManagerInputBase::Validate(AFocusHandler, AMessage);
        if (TextView->GetTextEditValue().trimmed().isEmpty()) {
            AMessage = QStringLiteral("Please enter the text of the note.");
            AFocusHandler = [this] { ++FocusCalls; };
        }
    }

    bool Save() override
    {
        if (!TfrmBarManagerInputBase::Save())
            return false;
        if (FailSave)
            return false;
        if (!IsFormModified() && !IsNewEntity())
            return true;
        BeginSaving();
        try {
            WriteToLinkedObjects();
            if (Record->GetIdentityValue() == 0)
                Record->NotifyDBC_Insert(this);
            else
                Record->NotifyDBC_Update(this);
        } catch (...) {
            EndSaving();
            throw;
        }
        EndSaving();
        return true;
    }

    /// Types into the edit as a user would and posts it.
    void Type(const QString &AText)
    {
        Edit->setFocus();
        Edit->selectAll();
        QTest::keyClicks(Edit, AText);
        TextView->PostPendingEdit();
    }

    std::unique_ptr<TDBC_Record> Record;
    std::unique_ptr<TDBC_Record> Account;
    TBarMenuFilterManager Filters;
    TBarMenuFilterView_ID *IDFilter = nullptr;
    QFrame *InfoFrame = nullptr;
    TTextEdit *Edit = nullptr;
    TTextEditView *TextView = nullptr;
    bool FailSave = false;
    int FocusCalls = 0;
};

/// One message box the code under test showed.
struct TAskedBox {
    QString Caption;
    QString Question;
    QString Button1;
    QString Button3;
};

/// Answers the message boxes in turn with the given buttons (Cancel once they run out) and records
/// them; restores the previous hook when freed.
class TMessageBoxRecorder
{
public:
    explicit TMessageBoxRecorder(std::deque<int> AAnswers = {}) : FAnswers(std::move(AAnswers))
    {
        FPrevious = TdlgMessageBox::SetHook([this](TdlgMessageBox &ADialog) {
            Boxes.push_back({ADialog.windowTitle(), ADialog.QuestionLabel()->text(), ADialog.Button(1)->text(),
                ADialog.Button(3)->text()});
            int button = 3;
            if (!FAnswers.empty()) {
                button = FAnswers.front();
                FAnswers.pop_front();
            }
            for (int n = button; !ADialog.IsButtonShown(button) && n >= 1; --n)
                button = ADialog.IsButtonShown(n) ? n : button;
            ADialog.PressButton(button);
        });
    }
    ~TMessageBoxRecorder() { TdlgMessageBox::SetHook(FPrevious); }
    void Answer(std::deque<int> AAnswers) { FAnswers = std::move(AAnswers); }

    std::vector<TAskedBox> Boxes;

private:
    std::deque<int> FAnswers;
    TdlgMessageBox::THook FPrevious;
};

} // namespace bcv::test
