// Draws a question box, an information panel and a ribbon with a merged child bar into PNG files for
// the documentation; run it under Xvfb: `xvfb-run -s "-screen 0 1280x1024x24" gui_screenshots
// docs/screenshots`.
#include "gui/InfoPanel.h"
#include "gui/InfoPanelSentenceBuilder.h"
#include "gui/VdcActionView.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcMainForm.h"
#include "gui/frmBarManagerBase.h"
#include "gui/session/GuiFoundation.h"
#include "gui/tests/ScreenshotSupport.h"
#include "platform/widgets/BarControls.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/FontFaces.h"
#include "platform/widgets/Ribbon.h"
#include "platform/widgets/Skins.h"
#include "platform/widgets/ThemeIcons.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <cstdio>

using namespace bcv;

namespace {

// Pictures by theme name for the demonstration only; the program's own come from the icon table.
void FillFromTheme(TImageList &AImages, const QStringList &ANames)
{
    // The theme has to be installed before the lookups below. Pictures are appended in the order
    // of the names, and the callers' image indexes rely on that order.
    InstallIconTheme();
    for (const QString &name : ANames)
        AImages.Add(QIcon::fromTheme(name).pixmap(AImages.Width(), AImages.Height()));
}

// The smallest concrete main form: its loading step is empty, since the bars and the content are
// put in from outside.
class TfrmClients : public TfrmBarManagerBase
{
public:
    void LoadInternal() override { }
};

// A child window with a toolbar of its own, merged into the main window's ribbon while it is open.
class TfrmDocuments : public QWidget
{
public:
    TfrmDocuments()
    {
        setWindowTitle(QStringLiteral("Documents - Harbour Bakery Ltd"));
        // Positions in these lists are the image indexes used below: in the small list 0 is the
        // scanner, 1 open, 2 export and 3 the PDF picture; the large list has only index 0.
        FillFromTheme(Small,
            {QStringLiteral("scanner"), QStringLiteral("document-open"), QStringLiteral("document-export"),
                QStringLiteral("application-pdf")});
        FillFromTheme(Large, {QStringLiteral("document-import")});
        Bars.SetImages(&Small);
        Bars.SetLargeImages(&Large);
        Bar = Bars.AddBar(QStringLiteral("Documents"), QStringLiteral("barDocuments"));
        auto *upload = new TBarLargeButton(&Bars);
        upload->SetCaption(QStringLiteral("Upload"));
        upload->SetLargeImageIndex(0);
        Bar->ItemLinks().Add(upload);
        const char *captions[] = {"Scan", "Open"};
        // The counter picks both the caption and the picture, so the captions must keep the order
        // of the first two small images.
        for (int i = 0; i < 2; ++i) {
            auto *button = new TBarButton(&Bars);
            button->SetCaption(QString::fromLatin1(captions[i]));
            button->SetImageIndex(i);
            Bar->ItemLinks().Add(button);
        }
        auto *exportMenu = new TBarSubItem(&Bars);
        exportMenu->SetCaption(QStringLiteral("Export"));
        exportMenu->SetImageIndex(2);
        auto *pdf = new TBarButton(&Bars);
        pdf->SetCaption(QStringLiteral("As PDF"));
        pdf->SetImageIndex(3);
        // Linked into the Export menu only, so it does not appear as a button on the bar itself.
        exportMenu->ItemLinks().Add(pdf);
        Bar->ItemLinks().Add(exportMenu);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new TBarToolBar(Bar, this));
        auto *list = new QListWidget(this);
        list->addItems({QStringLiteral("2024 Accounts.pdf"), QStringLiteral("Payroll March.xlsx"),
            QStringLiteral("Letter of engagement.docx")});
        layout->addWidget(list);
    }
    // The image lists are declared before the manager that is given their addresses, so they are
    // constructed first and destroyed after it.
    TImageList Small {16, 16};
    TImageList Large {32, 32};
    TBarManager Bars;
    TBar *Bar;
};

// Builds a main window with two ribbon tabs in use, an open child window and the child's bar
// merged in, then saves it. Bars and links are complete before the form is initialized and shown.
bool SaveRibbonScreenshot(const QDir &ATarget)
{
    TfrmClients form;
    form.setWindowTitle(QStringLiteral("Brindlecove"));
    TImageList small(16, 16);
    TImageList large(32, 32);
    FillFromTheme(small,
        {QStringLiteral("document-edit"), QStringLiteral("document-print"), QStringLiteral("view-filter"),
            QStringLiteral("mail-send")});
    // The System bar's pictures first, so that its indexes keep their meaning.
    FillProgramImageList(large, TProgramImageList::SystemBarButtons);
    // The large indexes 3 and 4 used below count on the System bar's pictures taking 0 to 2; if
    // that set grows, both numbers must move with it.
    FillFromTheme(large, {QStringLiteral("list-add-user"), QStringLiteral("edit-delete")});
    TBarManager *bars = form.BarManager();
    bars->SetImages(&small);
    bars->SetLargeImages(&large);
    TBar *clients = bars->AddBar(QStringLiteral("Clients"), QStringLiteral("barClients"));
    auto *create = new TBarLargeButton(bars);
    create->SetCaption(QStringLiteral("New Client"));
    create->SetLargeImageIndex(3);
    auto *remove = new TBarLargeButton(bars);
    remove->SetLargeImageIndex(4);
    clients->ItemLinks().Add(create);
    clients->ItemLinks().Add(remove);
    const char *smallCaptions[] = {"Edit", "Print", "Send E-mail"};
    // Index 2, the filter picture, is left out here because the Status menu uses it, so Send
    // E-mail takes 3.
    const int smallImages[] = {0, 1, 3};
    for (int i = 0; i < 3; ++i) {
        auto *button = new TBarButton(bars);
        button->SetCaption(QString::fromLatin1(smallCaptions[i]));
        button->SetImageIndex(smallImages[i]);
        clients->ItemLinks().Add(button, i == 0);
    }
    auto *status = new TBarSubItem(bars);
    status->SetCaption(QStringLiteral("Status"));
    status->SetImageIndex(2);
    clients->ItemLinks().Add(status, true);
    // A radio group: one status at a time.
    const char *statuses[] = {"Active", "Inactive", "Prospect"};
    for (int i = 0; i < 3; ++i) {
        auto *button = new TBarButton(bars);
        button->SetCaption(QString::fromLatin1(statuses[i]));
        button->SetButtonStyle(bsChecked);
        // The shared group index is what ties the three buttons together; a button with another
        // number would not take part in the choice.
        button->SetGroupIndex(7);
        status->ItemLinks().Add(button);
        // The same button object is linked a second time, now on the bar itself, so the menu entry
        // and the bar button share one checked state. Only the first, Active, starts pressed.
        clients->ItemLinks().Add(button, i == 0);
        button->SetDown(i == 0);
    }
    form.RibbonTab()->AddGroup(clients);
    TBar *layoutBar = bars->AddBar(QStringLiteral("Layout"));
    auto *fit = new TBarButton(bars);
    fit->SetCaption(QStringLiteral("Fit Columns"));
    layoutBar->ItemLinks().Add(fit);
    form.Ribbon()->AddTab(QStringLiteral("View"))->AddGroup(layoutBar);

    // The delete button was given no caption of its own; its wording is supplied here as verb,
    // past form, singular and plural. The callback reports three clients and -1 in place of a
    // single item's index.
    TVdcActionView::Link(&form.ActionManager(), {remove})
        .SetActionInfo(QStringLiteral("delete"), QStringLiteral("deleted"), QStringLiteral("client"),
            QStringLiteral("clients"),
            [](int &AItemIndex, int &ACount) {
                AItemIndex = -1;
                ACount = 3;
            })
        .SetOnExecute([] {});

    auto *area = new QMdiArea(form.ContentPanel());
    auto *contentLayout = new QVBoxLayout(form.ContentPanel());
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(area);
    auto *documents = new TfrmDocuments;
    // The area wraps the widget in a subwindow and takes it over, so the child is freed together
    // with the form and needs no delete here.
    QMdiSubWindow *sub = area->addSubWindow(documents);
    sub->resize(520, 260);
    sub->move(10, 10);

    // The child's bar joins the ribbon as a group of its own while the child is open.
    TBar *merged = bars->AddBar(documents->Bar->Caption());
    // The ribbon receives a bar of the main window's manager, not the child's own; Merge brings
    // the child's items into it, and the caption is taken from the child so that both read alike.
    merged->Merge(documents->Bar);
    form.RibbonTab()->AddGroup(merged);

    form.InitializeForm();
    form.Reload();
    form.resize(760, 440);
    form.show();
    // Lets pending layout and paint events run, so that the picture is taken of a settled window.
    QCoreApplication::processEvents();
    return test::SaveScreenshot(form, ATarget.filePath(QStringLiteral("ribbon.png")));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QDir target = test::ScreenshotFolder(argc, argv);
    TSkinController skin;
    test::PrepareScreenshotLook(skin);

    bool ok = true;
    // The hook stands in for the user: it shows the box, saves it and presses button 3, which lets
    // AskSaveChanges return. The answer is not used. It captures local variables by reference, so
    // it must be removed before they go out of scope.
    TdlgMessageBox::SetHook([&](TdlgMessageBox &dialog) {
        dialog.show();
        // The save comes first in the expression, so an earlier failure is remembered without
        // skipping this picture; the later steps follow the same pattern.
        ok = test::SaveScreenshot(dialog, target.filePath(QStringLiteral("question-box.png"))) && ok;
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
    // The glyph, the text and the sentence are all set between BeginUpdate and EndUpdate, so the
    // panel is changed as one step.
    panel.BeginUpdate();
    panel.Clear(false);
    panel.SetGlyphType(TInfoPanel::gtInfo);
    panel.AddText(QStringLiteral("Harbour Bakery Ltd is a company client with 3 open tasks."));
    // Each callback fills in the text of one part and the handler that goes with it. The three
    // parts follow the words "Related to", with "and" as the separator, and Post closes the chain
    // while the update is still open.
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
    ok = test::SaveScreenshot(form, target.filePath(QStringLiteral("info-panel.png"))) && ok;
    // Runs after the hook has been removed, so a message box opened while the ribbon window is
    // built would not overwrite the question picture.
    ok = SaveRibbonScreenshot(target) && ok;
    return ok ? 0 : 1;
}
