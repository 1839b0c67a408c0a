// "Edit Custom Field" on workstation B while workstation A writes: the default of a new value, the
// Replace/Keep question, a template that stops applying, and a write that fails.
#include "gui/InfoPanel.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/customfields/ClassCustomFieldEditor.h"
#include "gui/customfields/FormCustomFieldEditInstance.h"
#include "platform/widgets/Action.h"
#include "records/customfields/ClassDBC_CustomFieldInstances.h"
#include "records/customfields/ClassDBC_CustomFieldTemplates.h"
#include "records/customfields/CustomFieldsRegistration.h"
#include "records/tests/RecordsDbTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QCommandLinkButton>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Edits a value of client 5 in a window built on workstation B's factory while workstation A
// writes to the same template and client. SetUp installs a message box hook that records a
// question and presses button FAnswer, so no dialog waits for a user. A test stores the new
// template's id in FTemplateId, calls Open, and then polls until the other workstation's change
// shows. Open and the editor helpers look at B, StoredValues at A, so an edit is checked from both
// ends.
class CustomFieldEditInstance : public RecordsDatabase
{
protected:
    void RegisterRecords() override { RegisterCustomFieldRecords(); }
    QStringList Tables() const override { return {QStringLiteral("CF_TEMPLATES"), QStringLiteral("CF_INSTANCES")}; }
    void SetUp() override
    {
        RecordsDatabase::SetUp();
        FPreviousHook = TdlgMessageBox::SetHook([this](TdlgMessageBox &ADialog) {
            // Title and question are joined with a bar so one comparison covers both. FAnswer is
            // read when the dialog comes up, so a test can change it between two questions.
            FQuestions << ADialog.windowTitle() + QLatin1Char('|') + ADialog.QuestionLabel()->text();
            ADialog.PressButton(FAnswer);
        });
    }
    void TearDown() override
    {
        // The window was built on *FB, so it goes before the base class tears down, and while the
        // hook can still answer a question.
        FForm.reset();
        TdlgMessageBox::SetHook(FPreviousHook);
        RecordsDatabase::TearDown();
    }

    TDBC_CustomFieldInstances &Instances(TDBC_Factory *AWorkstation) const
    {
        return *AWorkstation->GetDBC<TDBC_CustomFieldInstances>();
    }
    // AMask selects the entity kinds by bit: 2 takes in clients, 4 does not. The template is
    // created on A, and the poll holds the test back until B has it too, because Open works on B.
    qint64 AddTemplate(qint64 AMask, TCustomFieldType AType, const Variant &ADefault)
    {
        const qint64 id = FA->GetDBC<TDBC_CustomFieldTemplates>()->AddTemplateIfNotExists(
            QStringLiteral("Referral"), AMask, AType, ADefault, QString());
        EXPECT_TRUE(PollUntil(*FB, [&] { return bool(FB->GetDBC<TDBC_CustomFieldTemplates>()->GetRecordIntf(id)); }));
        return id;
    }
    /// Opens the window on B for client 5 and waits until it has loaded.
    void Open(qint64 ATemplateId, qint64 AInstanceId)
    {
        FForm = std::make_unique<TfrmCustomFieldEditInstance>(*FB);
        // An instance id of 0 opens the window for a client that has no value yet.
        FForm->SetParameters(AInstanceId, enClients, 5, ATemplateId);
        FForm->InitializeForm();
        FForm->Reload();
        ASSERT_TRUE(FForm->IsFormLoaded());
    }
    // Works for cftText templates: the cast is unchecked, and a money or date editor has a
    // QLineEdit as its control instead.
    QString EditorText() const { return static_cast<QTextEdit *>(FForm->Editor()->GetEditorControl())->toPlainText(); }
    void Type(const QString &AText) const
    {
        static_cast<QTextEdit *>(FForm->Editor()->GetEditorControl())->setPlainText(AText);
    }
    /// The texts of the window's labels.
    QString PanelText() const
    {
        QStringList texts;
        for (const QLabel *label : FForm->findChildren<QLabel *>())
            texts << label->text();
        return texts.join(QLatin1Char(' '));
    }
    QStringList StoredValues() const
    {
        // Takes A's records for the template without looking at their entity, so a list of one
        // value also shows that no second row was added.
        QStringList values;
        Instances(FA).IterateByTemplateId(
            FTemplateId, [&](TDBC_CustomFieldInstanceRecord *ARecord) { values << ARecord->GetValue().ToString(); });
        return values;
    }

    std::unique_ptr<TfrmCustomFieldEditInstance> FForm;
    TdlgMessageBox::THook FPreviousHook;
    QStringList FQuestions;
    // The button pressed for a question. When the field was updated outside, 1 replaces the user's
    // text and 3 keeps it.
    int FAnswer = 1;
    qint64 FTemplateId = 0;
};

TEST_F(CustomFieldEditInstance, NewValueStartsFromTheDefaultAndOutsideUpdatesAskReplaceOrKeep)
{
    FTemplateId = AddTemplate(2, cftText, Variant(QStringLiteral("none")));
    Open(FTemplateId, 0);
    EXPECT_EQ(EditorText(), QStringLiteral("none"));
    EXPECT_TRUE(PanelText().contains(QStringLiteral("You are editing the custom field instance: \"Referral\"")))
        << qPrintable(PanelText());
    // No value of its own yet: saving at once stores the default; Delete Value is not offered.
    EXPECT_TRUE(FForm->SaveAction()->isEnabled());
    EXPECT_FALSE(FForm->DeleteValueAction()->isEnabled());
    FForm->SaveAction()->trigger();
    ASSERT_NE(FForm->InstanceId(), 0);
    EXPECT_TRUE(FForm->DeleteValueAction()->isEnabled());
    // The window's own save must not be mistaken for an outside update, which would have asked a
    // question.
    EXPECT_TRUE(FQuestions.isEmpty()) << qPrintable(FQuestions.join(QLatin1Char('\n')));
    const qint64 instanceId = FForm->InstanceId();

    // Keep: A's value arrives, the user's edit stays and is saved as an update of the same row.
    Type(QStringLiteral("mine"));
    // Set before A writes, because the question comes up while the poll below is running.
    FAnswer = 3;
    Instances(FA).WriteInstanceValue(enClients, 5, FTemplateId, Variant(QStringLiteral("theirs")), nullptr);
    ASSERT_TRUE(PollUntil(*FB, [&] { return !FQuestions.isEmpty(); }));
    // takeFirst also empties the list, so the count of 1 further down belongs to the Replace
    // question alone.
    EXPECT_EQ(FQuestions.takeFirst(),
        QStringLiteral("The field was updated while you were still editing it|"
                       "What would you like to do with your changes?"));
    EXPECT_EQ(EditorText(), QStringLiteral("mine"));
    FForm->SaveAction()->trigger();
    EXPECT_EQ(FForm->InstanceId(), instanceId);
    ASSERT_TRUE(PollUntil(*FA, [&] { return StoredValues() == QStringList {QStringLiteral("mine")}; }));

    // Replace: the editor shows A's value.
    FAnswer = 1;
    Instances(FA).WriteInstanceValue(enClients, 5, FTemplateId, Variant(QStringLiteral("theirs")), nullptr);
    ASSERT_TRUE(PollUntil(*FB, [&] { return EditorText() == QStringLiteral("theirs"); }));
    // The question came although "mine" was already saved, so it does not depend on unsaved
    // typing.
    EXPECT_EQ(FQuestions.size(), 1);

    // Deleted on A and replaced: the default comes back and the window has no row any more.
    FQuestions.clear();
    // Writing Null removes the stored value. FAnswer is still 1, so the window takes over the
    // removal.
    Instances(FA).WriteInstanceValue(enClients, 5, FTemplateId, Variant::Null(), nullptr);
    ASSERT_TRUE(PollUntil(*FB, [&] { return FForm->InstanceId() == 0 && EditorText() == QStringLiteral("none"); }));
}

TEST_F(CustomFieldEditInstance, TemplateThatStopsApplyingClosesTheWindow)
{
    FTemplateId = AddTemplate(2, cftText, Variant::Null());
    Open(FTemplateId, 0);
    // Shown so that the isVisible check at the end means something; a window that was never shown
    // would pass it anyway.
    FForm->show();
    {
        auto row = FA->GetDBC<TDBC_CustomFieldTemplates>()->GetRecordIntf(FTemplateId);
        // The change is made on a copy and the cached record is let go before the update.
        // ResetModified comes before the setter, so that the mask is the one field marked as
        // changed.
        std::unique_ptr<TSQL_Record> copy = row->GetCopy();
        row = {};
        auto &changed = static_cast<TDBC_CustomFieldTemplateRecord &>(*copy);
        changed.ResetModified();
        // Mask 4 lacks the client bit (4 & 2 is 0), so the template still exists but no longer
        // applies to client 5.
        changed.SetEntityTypeBitMask(4);
        changed.NotifyDBC_Update(nullptr);
    }
    ASSERT_TRUE(PollUntil(*FB, [&] { return !FQuestions.isEmpty(); }));
    EXPECT_TRUE(FQuestions.first().endsWith(QStringLiteral("|This field's  template has been deleted.\r\n"
                                                           "You will not be able to edit this field now.")))
        << qPrintable(FQuestions.first());
    EXPECT_EQ(FForm->TemplateId(), 0);
    EXPECT_FALSE(FForm->isVisible());
}

TEST_F(CustomFieldEditInstance, FailedWriteIsReportedAndKeepsTheEdit)
{
    FTemplateId = AddTemplate(2, cftText, Variant::Null());
    Open(FTemplateId, 0);
    // The template row goes behind the caches' back, so the write cannot lock it.
    Exec(QStringLiteral("DELETE FROM CF_TEMPLATES"));
    Type(QStringLiteral("lost?"));
    FForm->SaveAction()->trigger();
    // Fatal on a mismatch, because first() needs a non-empty list.
    ASSERT_EQ(FQuestions.size(), 1);
    EXPECT_TRUE(FQuestions.first().contains(QStringLiteral("could not be saved"))) << qPrintable(FQuestions.first());
    EXPECT_EQ(FForm->InstanceId(), 0);
    EXPECT_EQ(EditorText(), QStringLiteral("lost?"));
    EXPECT_TRUE(FForm->SaveAction()->isEnabled());
    // Counted in the table itself, so the result does not rest on what either cache believes.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM CF_INSTANCES")), QStringList {QStringLiteral("0")});
}

} // namespace
