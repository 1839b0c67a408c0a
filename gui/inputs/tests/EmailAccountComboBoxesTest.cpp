// The combo boxes of a mail account's authentication method and connection security: captions in
// ordinal order with the ordinal as the ID, the pre-selected ordinal, and the linked value both ways.
#include "gui/inputs/ClassVDC_EmailAuthMethod.h"
#include "gui/inputs/ClassVDC_EmailConnSecurity.h"

#include "foundation/threads/StdWinSynchronizer.h"
#include "platform/widgets/InputEditors.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Puts two combo boxes through one scenario, using a case table whose Link functions create the
// matching view. Each round checks the descriptor's defaults, builds the view, reads a linked
// integer into it and writes selections back. The linked getter returns a fixed value while the
// setter only appends to a list, so reading and writing are checked apart.
QStringList Texts(const QComboBox &ACombo)
{
    QStringList texts;
    for (int i = 0; i < ACombo.count(); ++i)
        texts << ACombo.itemText(i);
    return texts;
}

} // namespace

TEST(EmailAccountComboBoxes, CaptionsByOrdinalPreSelectionAndTheLinkedValue)
{
    struct TCase {
        const char *Name;
        std::function<TComboBoxView *(QWidget &, TInputControlManager &, TComboBoxEdit *)> Link;
        QStringList Captions;
        qint64 PreSelected;
        QString AllItemsText;
    } cases[] = {
        {"authentication method",
            [](QWidget &AForm, TInputControlManager &AManager, TComboBoxEdit *ACombo) -> TComboBoxView * {
                return TInputControlData_EmailAuthMethod::Link(&AForm, &AManager, ACombo, QString());
            },
            EmailAuthMethodCaptions(), amNormalPassword, QStringLiteral("-- All Email Authentication Methods --")},
        {"connection security",
            [](QWidget &AForm, TInputControlManager &AManager, TComboBoxEdit *ACombo) -> TComboBoxView * {
                return TInputControlData_EmailConnSecurity::Link(&AForm, &AManager, ACombo, QString());
            },
            EmailConnSecurityCaptions(), csSSL_ITLS, QStringLiteral("-- All Email Connection Security Types --")},
    };
    ASSERT_EQ(cases[0].Captions.size(), 5);
    // The loop compares the box with the same caption function, so the exact texts and their order
    // are pinned here.
    ASSERT_EQ(cases[1].Captions,
        (QStringList {QStringLiteral("None"), QStringLiteral("Default"), QStringLiteral("SSL / implicit TLS"),
            QStringLiteral("SSL / explicit TLS")}));
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QWidget form;
        TInputControlManager manager;
        auto *combo = new TComboBoxEdit(&form);
        TComboBoxView *view = c.Link(form, manager, combo);
        EXPECT_EQ(view->ControlData()->UnselectedID(), -1);
        // Only the descriptor's proposal; the linked value 1, read after the build, decides the
        // selection.
        EXPECT_EQ(view->ControlData()->ToBeSelectedID(), c.PreSelected);
        EXPECT_EQ(view->ControlData()->AllItemsText(), c.AllItemsText);

        int value = 1;
        QList<int> written;
        view->LinkInteger([&] { return value; }, [&](int AValue) { written << AValue; });
        view->Build();
        manager.ReadFromLinkedObjects(false);
        EXPECT_EQ(Texts(*combo), c.Captions) << "ordinal order, not sorted";
        EXPECT_EQ(view->GetText(), c.Captions[1]);
        EXPECT_EQ(view->GetID(), 1);

        // Every ordinal, 0 included, is a value of its own.
        view->SetID(0, true);
        // The selection was set with true as its second argument, so the queue is run before the
        // result is read.
        manager.Synchronizer()->ProcessQueue(false);
        EXPECT_EQ(view->GetText(), c.Captions[0]);
        EXPECT_EQ(view->GetID(), 0);
        manager.WriteToLinkedObjects();
        // Fatal when empty, because last() needs at least one element.
        ASSERT_FALSE(written.isEmpty());
        EXPECT_EQ(written.last(), 0);
        // The highest valid ordinal is one less than the number of captions: 3 for the four
        // security types.
        view->SetID(c.Captions.size() - 1, false);
        manager.WriteToLinkedObjects();
        EXPECT_EQ(written.last(), c.Captions.size() - 1);
        // An ID outside the list clears the selection, and GetID then gives the UnselectedID
        // checked above.
        view->SetID(99, false);
        EXPECT_EQ(view->GetID(), -1) << "no selection";
    }
}
