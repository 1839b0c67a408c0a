// Draws a wizard on its second page into docs/screenshots/wizard.png; run it under Xvfb:
// `xvfb-run -a -s "-screen 0 1280x1024x24" gui_wizard_screenshot docs/screenshots`.
#include "gui/ClassWizardPageManager.h"
#include "gui/FormWizardBase.h"
#include "gui/IntegerSpinEditView.h"
#include "gui/RadioButtonView.h"
#include "gui/session/GuiFoundation.h"
#include "gui/tests/ScreenshotSupport.h"
#include "platform/widgets/RadioButton.h"
#include "platform/widgets/SpinEdit.h"

#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cstdio>

using namespace bcv;

namespace {

// A wizard of three pages with fixed texts and values, of which only the second page is meant to
// be seen. The empty third one gives that page a successor.
class TfrmDemoWizard : public TfrmWizardPageManagerBase
{
public:
    TfrmDemoWizard()
    {
        setWindowTitle(QStringLiteral("Reassign Clients"));
        // The pages are children of the page control from the start, but they are added to it only
        // once the second one has its contents.
        auto *first = new QWidget(PageControl());
        new QLabel(QStringLiteral("This wizard moves the clients of one user to another."), first);
        auto *second = new QWidget(PageControl());
        auto *layout = new QVBoxLayout(second);
        // The group is made before the buttons, as each button is linked to it in the loop; it
        // makes them one choice.
        auto *group = TInputControlGroup_RadioButtons::Create(this, &InputControlManager(), second);
        for (const QString &caption : {QStringLiteral("Reassign all clients"),
                 QStringLiteral("Reassign only active clients"), QStringLiteral("Reassign clients of one office")}) {
            auto *button = new TRadioButton(caption, second);
            layout->addWidget(button);
            // Supplies the button's state: only the caption ending in "active clients" gives true,
            // so the second of the three options is the selected one.
            group->Link(TRadioButtonView::Link(
                this, &InputControlManager(), button, second,
                [this, caption] { return caption.endsWith(QStringLiteral("active clients")); }, nullptr));
        }
        auto *form = new QFormLayout();
        auto *spin = new TSpinEdit(second);
        // The value shown is the constant 30, as there is no data behind the wizard.
        TIntegerSpinEditView::Link(
            this, &InputControlManager(), spin, [] { return 30; }, nullptr);
        form->addRow(QStringLiteral("Days to keep the old assignment:"), spin);
        layout->addLayout(form);
        layout->addStretch(1);
        auto *third = new QWidget(PageControl());
        PageControl()->addWidget(first);
        PageControl()->addWidget(second);
        PageControl()->addWidget(third);
        // AddPage returns the new page, which is passed as the last argument of the next call.
        // This chains the pages in order; the first has none before it and gets null.
        TWizardPage *page = PageManager().AddPage(
            QStringLiteral("Welcome. Click Next to choose which clients to reassign."), first, [] { return true; },
            nullptr);
        page = PageManager().AddPage(
            QStringLiteral("Choose which clients of the user are reassigned and how long the old assignment is kept."),
            second, [] { return true; }, page);
        PageManager().AddPage(
            QStringLiteral("Ready to reassign."), third, [] { return true; }, page);
        // Reading comes after the last control is linked, since a control linked later would miss
        // its value. The pages are started last, when the controls are built.
        InputControlManager().ReadFromLinkedObjects(false);
        InputControlManager().BuildControls();
        SetHelpContext(704);
        StartPages();
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Qt needs the application object before any widget is made, and the foundation is registered
    // before the wizard is built.
    QApplication app(argc, argv);
    RegisterGuiFoundation();
    const QDir folder = test::ScreenshotFolder(argc, argv);
    auto *wizard = new TfrmDemoWizard();
    wizard->show();
    // Calls the Next handler directly, which moves from the welcome page to the second one. No
    // event loop is started, so no click could do it.
    wizard->btnBaseNextClick();
    const bool ok = test::SaveScreenshot(*wizard, folder.filePath(QStringLiteral("wizard.png")));
    wizard->close();
    // The exit code tells a calling script whether the picture was written.
    return ok ? 0 : 1;
}
