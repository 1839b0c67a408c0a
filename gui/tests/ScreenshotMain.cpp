// Draws a question box and an information panel into PNG files for the documentation; run it under
// Xvfb: `xvfb-run -s "-screen 0 1280x1024x24" gui_screenshots docs/screenshots`.
#include "gui/GuiFoundation.h"
#include "gui/InfoPanel.h"
#include "gui/InfoPanelSentenceBuilder.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcMainForm.h"
#include "platform/widgets/FontFaces.h"
#include "platform/widgets/Skins.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <cstdio>

using namespace bcv;

namespace {

bool Save(QWidget &AWidget, const QString &AFileName)
{
    QCoreApplication::processEvents();
    if (!AWidget.grab().save(AFileName)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(AFileName));
        return false;
    }
    std::printf("%s\n", qPrintable(AFileName));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QDir target(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    RegisterGuiFoundation();
    TSkinController skin;
    skin.SetKind(TLookAndFeelKind::Standard);
    skin.Refresh();
    QApplication::setFont(ProgramFont(8));

    bool ok = true;
    TdlgMessageBox::SetHook([&](TdlgMessageBox &dialog) {
        dialog.show();
        ok = Save(dialog, target.filePath(QStringLiteral("question-box.png"))) && ok;
        dialog.PressButton(3);
    });
    AskSaveChanges(QStringLiteral("You have changed the client's address. What would you like to do?"));
    TdlgMessageBox::SetHook(nullptr);

    QWidget form;
    form.setWindowTitle(QStringLiteral("Clients"));
    auto *layout = new QVBoxLayout(&form);
    auto *frame = new QFrame(&form);
    layout->addWidget(frame);
    auto *list = new QListWidget(&form);
    list->addItems(
        {QStringLiteral("Harbour Bakery Ltd"), QStringLiteral("Jane Miller"), QStringLiteral("Oakfield Farm")});
    layout->addWidget(list);
    TInfoPanel panel(&form, frame);
    panel.BeginUpdate();
    panel.Clear(false);
    panel.SetGlyphType(TInfoPanel::gtInfo);
    panel.AddText(QStringLiteral("Harbour Bakery Ltd is a company client with 3 open tasks."));
    CreateInfoPanelSentenceBuilder(&panel, QStringLiteral("Related to"))
        .SetSeparator(QStringLiteral("and"))
        .Add([](QString &text, TReferenceToProcedure &handler) {
            text = QStringLiteral("client Jane Miller");
            handler = [] {};
        })
        .Add([](QString &text, TReferenceToProcedure &handler) {
            text = QStringLiteral("project Annual accounts 2024");
            handler = [] {};
        })
        .Add([](QString &text, TReferenceToProcedure &handler) {
            text = QStringLiteral("task Review the draft");
            handler = [] {};
        })
        .Post();
    panel.EndUpdate();
    form.resize(520, 260);
    form.show();
    ok = Save(form, target.filePath(QStringLiteral("info-panel.png"))) && ok;
    return ok ? 0 : 1;
}
