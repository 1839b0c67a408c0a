/*
 * Shows a print preview window and prints or exports its pages. They come from a report link,
 * whose Paint function draws straight onto the device, or from a composition, whose getter returns
 * pictures that RenderComposition stores and PaintPages scales. Preview, printer and the built-in
 * PDF export all draw through PaintPages with the page layout held by FPrinter. A source is set
 * first, then BuildPages renders and shows it, and UpdateControls brings the commands and the
 * status bar in line. FZoomUpdating marks the program's own writes to the status bar, so that
 * their signals are not taken for user input.
 */
#include "gui/grids/VdcDlgPrintPreviewBase.h"

#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcPathDialogManager.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Ribbon.h"
#include "platform/widgets/ThemeIcons.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <clocale>
#include <cmath>
#include <langinfo.h>

namespace bcv {

namespace {

// One print at a time in the whole program: a second Print while one runs does nothing.
bool GPrinting = false;

// The theme icon of each command, by caption.
QString CommandIconName(const QString &ACaption)
{
    // The caption is the key, so a command whose caption changes needs its entry changed too; an
    // unlisted caption gives an empty name and the button gets no picture.
    static const QHash<QString, QString> icons = {
        {QStringLiteral("Print"), QStringLiteral("document-print")},
        {QStringLiteral("Print Dialog"), QStringLiteral("document-print-preview")},
        {QStringLiteral("Page Setup"), QStringLiteral("document-properties")},
        {QStringLiteral("Export To PDF"), QStringLiteral("application-pdf")},
        {QStringLiteral("Percent 100"), QStringLiteral("zoom-original")},
        {QStringLiteral("Fit To Window"), QStringLiteral("zoom-fit-best")},
        {QStringLiteral("One Page"), QStringLiteral("zoom-fit-page")},
        {QStringLiteral("Two Page"), QStringLiteral("view-split-left-right")},
        {QStringLiteral("Four Page"), QStringLiteral("view-grid")},
        {QStringLiteral("Fit To Page Width"), QStringLiteral("zoom-fit-width")},
        {QStringLiteral("Fit To Page Size"), QStringLiteral("zoom-fit-height")},
        {QStringLiteral("First Page"), QStringLiteral("go-first")},
        {QStringLiteral("Previous Page"), QStringLiteral("go-previous")},
        {QStringLiteral("Next Page"), QStringLiteral("go-next")},
        {QStringLiteral("Last Page"), QStringLiteral("go-last")},
        {QStringLiteral("Background Color"), QStringLiteral("fill-color")},
        {QStringLiteral("Close Print Preview"), QStringLiteral("window-close")},
    };
    return icons.value(ACaption);
}

QPixmap CommandGlyph(const QString &ACaption, bool ALarge)
{
    InstallIconTheme();
    const int size = ALarge ? 32 : 16;
    return QIcon::fromTheme(CommandIconName(ACaption)).pixmap(size, size);
}

const QStringList &ZoomPresets()
{
    static const QStringList presets {QStringLiteral("500%"), QStringLiteral("200%"), QStringLiteral("150%"),
        QStringLiteral("100%"), QStringLiteral("75%"), QStringLiteral("50%"), QStringLiteral("25%"),
        QStringLiteral("10%")};
    return presets;
}

QPageSize PageSizeOfCode(int ACode)
{
    // Code 1 has no case of its own and ends in Letter together with every unknown code.
    switch (ACode) {
    case 5:
        return QPageSize(QPageSize::Legal);
    case 8:
        return QPageSize(QPageSize::A3);
    case 9:
        return QPageSize(QPageSize::A4);
    default:
        return QPageSize(QPageSize::Letter);
    }
}

/// The paper of the user's locale (LC_PAPER) as the code's text; empty when it cannot be read.
QString LocalePaperValue()
{
    // setlocale returns a string that a later call may overwrite, so the name is copied into the
    // byte array before the next call.
    const QByteArray previous = std::setlocale(LC_PAPER, nullptr);
    // A failed setlocale leaves the locale as it was, so this way out needs no restore.
    if (!std::setlocale(LC_PAPER, ""))
        return QString();
#ifdef _NL_PAPER_WIDTH
    const int width = int(reinterpret_cast<intptr_t>(nl_langinfo(_NL_PAPER_WIDTH)));
    const int height = int(reinterpret_cast<intptr_t>(nl_langinfo(_NL_PAPER_HEIGHT)));
#else
    // Zero by zero matches none of the papers below, so the result is the empty text and the
    // default paper ends up as Letter.
    const int width = 0;
    const int height = 0;
#endif
    // The locale belongs to the whole process, so it is put back before either of the returns
    // below.
    std::setlocale(LC_PAPER, previous.constData());
    // Sizes are whole millimetres and have to match exactly: 210 by 297 gives "9", while 297 by
    // 210 gives the empty text.
    const struct {
        int Width, Height;
        const char *Code;
    } papers[] = {{210, 297, "9"}, {216, 356, "5"}, {297, 420, "8"}, {216, 279, "1"}};
    for (const auto &paper : papers)
        if (paper.Width == width && paper.Height == height)
            return QString::fromLatin1(paper.Code);
    return QString();
}

} // namespace

// ---- Class-level routines -------------------------------------------------------------------------

int TdlgPrintPreviewBase::PaperSizeCodeFromLocaleValue(const QString &AValue)
{
    if (AValue.isEmpty())
        return 1;
    // Only the first character counts: "9" and "97" both give 9, and "1" ends in the default.
    switch (AValue.at(0).unicode()) {
    case '5':
        return 5;
    case '8':
        return 8;
    case '9':
        return 9;
    default:
        return 1;
    }
}

int TdlgPrintPreviewBase::GetDefaultDocumentPaperSizeCode()
{
    return PaperSizeCodeFromLocaleValue(LocalePaperValue());
}

void TdlgPrintPreviewBase::SetDefaultPrinterPageSettings(QPageLayout &ALayout)
{
    // Works on the caller's layout object only; the new paper takes effect when the caller hands
    // the layout to the printer, as the constructor does.
    ALayout.setPageSize(PageSizeOfCode(GetDefaultDocumentPaperSizeCode()));
    ALayout.setOrientation(QPageLayout::Portrait);
}

void TdlgPrintPreviewBase::SetPdfExportOptions(QPdfWriter &AWriter, const QString &ATitle, const QString &ACreator)
{
    AWriter.setTitle(ATitle);
    AWriter.setCreator(ACreator);
}

// Reads a zoom as whole percent in three attempts: a plain integer, a number in the default
// locale, a number with a decimal point. "150 %" loses its sign and the space and gives 150. Where
// the comma is the decimal sign, "87,5" fails the first attempt and the second rounds it to 88.
// Text that none of them can read, the empty text included, gives 100.
int TdlgPrintPreviewBase::ParseZoomText(const QString &AText)
{
    QString text = AText.trimmed();
    if (text.endsWith(QLatin1Char('%')))
        text.chop(1);
    bool ok = false;
    const int whole = text.trimmed().toInt(&ok);
    if (ok)
        return whole;
    const double number = QLocale().toDouble(text.trimmed(), &ok);
    if (ok)
        return int(std::lround(number));
    const double c = text.trimmed().toDouble(&ok);
    return ok ? int(std::lround(c)) : 100;
}

const QList<TBackgroundColor> &TdlgPrintPreviewBase::BackgroundColors()
{
    // Built at the first call and kept for the life of the program, so callers may hold the
    // reference. The order here is the order of the menu entries that BuildCommands makes.
    static const QList<TBackgroundColor> colors {{"Black", QColor(0, 0, 0)}, {"Dark Red", QColor(132, 4, 0)},
        {"Red", QColor(255, 4, 0)}, {"Pink", QColor(255, 4, 255)}, {"Rose", QColor(255, 158, 206)},
        {"Brown", QColor(152, 52, 0)}, {"Orange", QColor(255, 106, 0)}, {"Light Orange", QColor(255, 154, 0)},
        {"Gold", QColor(255, 203, 0)}, {"Tan", QColor(255, 207, 152)}, {"Olive Green", QColor(57, 60, 0)},
        {"Drak Yellow", QColor(123, 125, 0)}, {"Lime", QColor(156, 207, 0)}, {"Yellow", QColor(255, 255, 0)},
        {"Light Yellow", QColor(255, 255, 152)}, {"Dark Green", QColor(0, 52, 0)}, {"Green", QColor(0, 130, 0)},
        {"Sea Green", QColor(66, 162, 132)}, {"Brighth Green", QColor(0, 255, 0)},
        {"Light Green", QColor(206, 255, 206)}, {"Dark Teal", QColor(0, 52, 99)}, {"Teal", QColor(0, 134, 132)},
        {"Aqua", QColor(57, 207, 206)}, {"Turquoise", QColor(0, 255, 255)}, {"Light Turquoise", QColor(206, 255, 255)},
        {"Dark Blue", QColor(0, 4, 132)}, {"Blue", QColor(0, 4, 255)}, {"Light Blue", QColor(49, 101, 255)},
        {"Sky Blue", QColor(0, 207, 255)}, {"Pale Blue", QColor(156, 207, 255)}, {"Indigo", QColor(49, 52, 148)},
        {"Blue Gray", QColor(99, 101, 156)}, {"Violet", QColor(132, 4, 132)}, {"Plum", QColor(156, 52, 107)},
        {"Lavender", QColor(206, 158, 255)}, {"Gray 80%", QColor(49, 52, 49)}, {"Gray 50%", QColor(123, 125, 123)},
        {"Gray 40%", QColor(148, 150, 148)}, {"Gray 25%", QColor(199, 198, 198)}, {"White", QColor(255, 255, 255)}};
    return colors;
}

// ---- The window -----------------------------------------------------------------------------------

TdlgPrintPreviewBase::TdlgPrintPreviewBase(QWidget *AOwner) : QDialog(AOwner)
{
    setWindowTitle(QStringLiteral("Print Preview"));
    // Pages are drawn in 96-dpi units, the unit of the rendered pictures, whose fonts keep their
    // point sizes; the output stays vector graphics at any resolution.
    FPrinter = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    QPageLayout layout = FPrinter->pageLayout();
    SetDefaultPrinterPageSettings(layout);
    FPrinter->setPageLayout(layout);
    FSynchronizer = std::make_unique<TStdWinSynchronizer>(QStringLiteral("PrintPreview"));
    // FPrinter has to exist by now, as the preview widget is built on it, and BuildCommands needs
    // the bar manager and the ribbon from BuildWindow.
    BuildWindow();
    BuildCommands();
    setWindowState(Qt::WindowMaximized);
    FEmptyPage->setText(QStringLiteral("Please wait while print preview is loading..."));
    // UpdateControls returns at once until this is set. The preview's signals are connected in
    // BuildWindow, before the actions exist, and must not lead to them.
    FInitialized = true;
    // SetReportLink and SetCompositionPrinter only store their source, so one called after this
    // BuildPages has run needs another BuildPages to show its pages.
    FSynchronizer->Idle([this] { BuildPages(); });
    UpdateControls();
}

// Deleting the printer and the synchronizer through unique_ptr needs their complete types, which
// the includes above supply.
TdlgPrintPreviewBase::~TdlgPrintPreviewBase() = default;

void TdlgPrintPreviewBase::BuildWindow()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    FBarManager = new TBarManager(this);
    FRibbon = new TRibbon(FBarManager, this);
    root->addWidget(FRibbon);

    FPages = new QStackedWidget(this);
    FEmptyPage = new QLabel(FPages);
    FEmptyPage->setAlignment(Qt::AlignCenter);
    FPreview = new QPrintPreviewWidget(FPrinter.get(), FPages);
    FPages->addWidget(FEmptyPage);
    FPages->addWidget(FPreview);
    root->addWidget(FPages, 1);
    // Runs for the preview and for printing alike. HasPages is asked rather than PageCount, which
    // for a report link takes its answer from the preview, and the preview knows the count only
    // once this painting is done.
    connect(FPreview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *APrinter) {
        QPainter painter;
        if (!HasPages() || !painter.begin(APrinter))
            return;
        PaintPages(painter, *APrinter);
    });
    // Also after a resize in a fit mode, which changes the zoom without a command.
    connect(FPreview, &QPrintPreviewWidget::previewChanged, this, [this] {
        UpdateControls();
        if (!FZoomUpdating)
            UpdateZoomTexts();
    });

    auto *status = new QWidget(this);
    auto *bar = new QHBoxLayout(status);
    bar->setContentsMargins(6, 2, 6, 2);
    bar->addWidget(new QLabel(QStringLiteral("Page"), status));
    FActivePage = new QSpinBox(status);
    FActivePage->setMinimum(1);
    bar->addWidget(FActivePage);
    FPageCounter = new QLabel(QStringLiteral("of 1"), status);
    bar->addWidget(FPageCounter);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("Paper Size:"), status));
    FPaperSizePanel = new QLabel(status);
    FPaperSizePanel->setMinimumWidth(150);
    bar->addWidget(FPaperSizePanel);
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("Actual Size:"), status));
    FActualSize = new QLineEdit(status);
    FActualSize->setFixedWidth(60);
    bar->addWidget(FActualSize);
    FZoomCombo = new QComboBox(status);
    FZoomCombo->setEditable(true);
    FZoomCombo->addItems(ZoomPresets());
    // The drop-down is as long as the preset list, so a new preset also shows without scrolling.
    FZoomCombo->setMaxVisibleItems(ZoomPresets().size());
    bar->addWidget(FZoomCombo);
    FZoomSlider = new QSlider(Qt::Horizontal, status);
    // The same limits as the smallest and the largest preset. The preview's zoom can still lie
    // outside them; the slider then rests at its nearer end.
    FZoomSlider->setRange(10, 500);
    FZoomSlider->setFixedWidth(160);
    bar->addWidget(FZoomSlider);
    root->addWidget(status);

    // UpdateControls writes the current page into this box. The flag keeps that write from coming
    // back as a page change and, through GoToPage, into UpdateControls again.
    connect(FActivePage, &QSpinBox::valueChanged, this, [this](int AValue) {
        if (!FZoomUpdating)
            GoToPage(AValue);
    });
    connect(FActualSize, &QLineEdit::editingFinished, this, [this] { SetZoomText(FActualSize->text()); });
    connect(FZoomCombo, &QComboBox::textActivated, this, [this](const QString &AText) {
        SetZoomText(AText);
        // Moves the focus off the combo box, so the next arrow key goes to the pages instead of
        // picking another preset.
        FPreview->setFocus();
    });
    // Queued, so that dragging does not re-enter the zoom update.
    connect(FZoomSlider, &QSlider::valueChanged, this, [this](int AValue) {
        if (FZoomUpdating)
            return;
        QMetaObject::invokeMethod(
            this, [this, AValue] { SetZoomText(QString::number(AValue)); }, Qt::QueuedConnection);
    });
}

TAction *TdlgPrintPreviewBase::AddCommand(
    TBar *ABar, const QString &ACaption, std::function<void()> AHandler, bool ALarge)
{
    auto *action = new TAction(this);
    action->SetCaption(ACaption);
    action->SetOnExecute(std::move(AHandler), this);
    TBarButton *button = ALarge ? new TBarLargeButton(FBarManager) : new TBarButton(FBarManager);
    button->SetAction(action);
    button->SetGlyph(CommandGlyph(ACaption, ALarge));
    ABar->ItemLinks().Add(button);
    return action;
}

void TdlgPrintPreviewBase::BuildCommands()
{
    TRibbonTab *tab = FRibbon->AddTab(QStringLiteral("Print Preview"));
    TBar *print = FBarManager->AddBar(QStringLiteral("Print"), QStringLiteral("barPrint"));
    actPrint = AddCommand(print, QStringLiteral("Print"), [this] { Print(false); });
    actPrintDialog = AddCommand(print, QStringLiteral("Print Dialog"), [this] { Print(true); });
    actPageSetup = AddCommand(print, QStringLiteral("Page Setup"), [this] {
        QPageSetupDialog dialog(FPrinter.get(), this);
        const QPageLayout before = FPrinter->pageLayout();
        if (dialog.exec() == QDialog::Accepted) {
            const QPageLayout after = FPrinter->pageLayout();
            // The accepted dialog has already changed FPrinter. The old layout goes back first
            // because SetPageLayout compares the printable size before and after; with the new
            // layout in place both sizes would be equal, and a composition would keep pages
            // rendered for the old paper.
            FPrinter->setPageLayout(before);
            SetPageLayout(after);
        }
    });
    tab->AddGroup(print);

    TBar *exportBar = FBarManager->AddBar(QStringLiteral("Export"), QStringLiteral("barExport"));
    actExportToPdf = AddCommand(exportBar, QStringLiteral("Export To PDF"), [this] { ExportToPdf(); });
    tab->AddGroup(exportBar);

    TBar *zoom = FBarManager->AddBar(QStringLiteral("Zoom"), QStringLiteral("barZoom"));
    AddCommand(
        zoom, QStringLiteral("Percent 100"), [this] { SetZoomText(QStringLiteral("100")); }, false);
    AddCommand(
        zoom, QStringLiteral("Fit To Window"),
        [this] {
            FPreview->fitToWidth();
            UpdateZoomTexts();
        },
        false);
    AddCommand(
        zoom, QStringLiteral("One Page"),
        [this] {
            // The view mode is set before the fit, so that the zoom is computed for the new
            // arrangement of pages. The texts come last, since they read the resulting zoom.
            FPreview->setSinglePageViewMode();
            FPreview->fitInView();
            UpdateZoomTexts();
        },
        false);
    actTwoPage = AddCommand(
        zoom, QStringLiteral("Two Page"),
        [this] {
            FPreview->setFacingPagesViewMode();
            FPreview->fitInView();
            UpdateZoomTexts();
        },
        false);
    actFourPage = AddCommand(
        zoom, QStringLiteral("Four Page"),
        [this] {
            FPreview->setAllPagesViewMode();
            FPreview->fitInView();
            UpdateZoomTexts();
        },
        false);
    actFitToPageWidth = AddCommand(
        zoom, QStringLiteral("Fit To Page Width"), [this] { SetFitToPageWidth(!actFitToPageWidth->isChecked()); },
        false);
    actFitToPageSize = AddCommand(
        zoom, QStringLiteral("Fit To Page Size"), [this] { SetFitToPageSize(!actFitToPageSize->isChecked()); }, false);
    actFitToPageWidth->setCheckable(true);
    actFitToPageSize->setCheckable(true);
    tab->AddGroup(zoom);

    TBar *navigation = FBarManager->AddBar(QStringLiteral("Navigation"), QStringLiteral("barNavigation"));
    actFirstPage = AddCommand(
        navigation, QStringLiteral("First Page"), [this] { GoToPage(1); }, false);
    // GoToPage clamps the number, so a step back from page 1 stays on page 1.
    actPreviousPage = AddCommand(
        navigation, QStringLiteral("Previous Page"), [this] { GoToPage(CurrentPage() - 1); }, false);
    actNextPage = AddCommand(
        navigation, QStringLiteral("Next Page"), [this] { GoToPage(CurrentPage() + 1); }, false);
    actLastPage = AddCommand(
        navigation, QStringLiteral("Last Page"), [this] { GoToPage(PageCount()); }, false);
    tab->AddGroup(navigation);

    TBar *background = FBarManager->AddBar(QStringLiteral("Page Background"), QStringLiteral("barBackground"));
    auto *colors = new TBarSubItem(FBarManager);
    colors->SetCaption(QStringLiteral("Background Color"));
    colors->SetGlyph(CommandGlyph(QStringLiteral("Background Color"), false));
    auto addEntry = [this, colors](const QString &ACaption, std::function<void()> AHandler, bool ABeginGroup) {
        auto *action = new TAction(this);
        action->SetCaption(ACaption);
        action->SetOnExecute(std::move(AHandler), this);
        auto *button = new TBarButton(FBarManager);
        button->SetAction(action);
        colors->ItemLinks().Add(button, ABeginGroup);
    };
    // The invalid colour stands for no fill: PaintPages tests isValid before it paints the
    // background.
    addEntry(
        QStringLiteral("No Fill"), [this] { SetBackgroundColor(QColor()); }, false);
    // Only the first colour begins a group, which sets the colours apart from "No Fill".
    bool first = true;
    for (const TBackgroundColor &color : BackgroundColors()) {
        const QColor value = color.Color;
        addEntry(
            QString::fromLatin1(color.Name), [this, value] { SetBackgroundColor(value); }, first);
        first = false;
    }
    background->ItemLinks().Add(colors);
    tab->AddGroup(background);

    TBar *closeBar = FBarManager->AddBar(QStringLiteral("Close"), QStringLiteral("barClose"));
    AddCommand(closeBar, QStringLiteral("Close Print Preview"), [this] { close(); });
    tab->AddGroup(closeBar);
}

// ---- Pages ----------------------------------------------------------------------------------------

bool TdlgPrintPreviewBase::HasPages() const
{
    // A composition has pages once they are rendered; a report link counts as having them as soon
    // as it has a Paint function, before anything is drawn.
    return FCompositionMode ? !FCompositionPages.isEmpty() : static_cast<bool>(FReportLink.Paint);
}

void TdlgPrintPreviewBase::SetReportLink(TPrintReportLink AReportLink)
{
    FCompositionMode = false;
    FReportLink = std::move(AReportLink);
    // The link's layout replaces the default paper set in the constructor, and its caption becomes
    // the document name, from which ExportToPdf proposes a file name.
    FPrinter->setPageLayout(FReportLink.PageLayout);
    FPrinter->setDocName(FReportLink.Caption);
}

void TdlgPrintPreviewBase::SetCompositionPrinter(TMetaFilesListGetterEx AMetaFilesListGetterEx, const QString &ACaption)
{
    FCompositionMode = true;
    // While this is false, UpdateControls disables print, page setup and export; RenderComposition
    // sets it once the getter has delivered the pages.
    FCompositionReportLinkPopulated = false;
    FMetaFilesListGetterEx = std::move(AMetaFilesListGetterEx);
    FPrinter->setDocName(ACaption);
    FPrinter->setCreator(QStringLiteral("Brindlecove"));
}

void TdlgPrintPreviewBase::SetCanFitToPageWidth(bool AValue)
{
    FCanFitToPageWidth = AValue;
    UpdateControls();
}

void TdlgPrintPreviewBase::SetCanFitToPageSize(bool AValue)
{
    FCanFitToPageSize = AValue;
    UpdateControls();
}

QSize TdlgPrintPreviewBase::PrintableSize96() const
{
    // Converts points, 72 to the inch, to the 96-dpi units of the pictures: 540 by 720 points give
    // 720 by 960.
    const QRectF points = FPrinter->pageLayout().paintRect(QPageLayout::Point);
    return QSize(int(std::lround(points.width() * 96 / 72)), int(std::lround(points.height() * 96 / 72)));
}

int TdlgPrintPreviewBase::FitMode() const
{
    // Fit to page size wins when both buttons are pressed. RenderComposition passes the number on
    // to the getter.
    if (actFitToPageSize->isChecked())
        return 2;
    return actFitToPageWidth->isChecked() ? 1 : 0;
}

void TdlgPrintPreviewBase::RenderComposition()
{
    if (!FMetaFilesListGetterEx) {
        FCompositionPages.clear();
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Kept for PaintPages, which scales from this size to the device, so it has to be the same
    // size the getter is given.
    FCompositionPageSize = PrintableSize96();
    try {
        FCompositionPages
            = FMetaFilesListGetterEx(FCompositionPageSize.width(), FCompositionPageSize.height(), FitMode());
    } catch (...) {
        // Override cursors stack, so the one set above needs its restore on this path too. When
        // the getter throws, the assignment has not happened and the earlier pages stay.
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    FCompositionReportLinkPopulated = true;
    QGuiApplication::restoreOverrideCursor();
}

void TdlgPrintPreviewBase::BuildPages()
{
    // Remembered before the update and restored if the page still exists: with 5 pages after
    // rendering, page 4 is shown again, while for page 7 the preview's own choice stays.
    const int page = FPreview->currentPage();
    if (FCompositionMode)
        RenderComposition();
    // Painting reads FCompositionPages, so the rendering comes first. ShowPages comes after,
    // because a report link's page count is known only from the painted preview.
    FPreview->updatePreview();
    FEmptyPage->setText(QStringLiteral("There are no pages to display."));
    ShowPages();
    if (page >= 1 && page <= PageCount())
        FPreview->setCurrentPage(page);
    UpdateControls();
}

void TdlgPrintPreviewBase::ShowPages()
{
    // The label takes the preview's place while there are no pages, with the waiting text before
    // the first BuildPages and the "no pages" text after it.
    FPages->setCurrentWidget(PageCount() > 0 ? static_cast<QWidget *>(FPreview) : FEmptyPage);
}

void TdlgPrintPreviewBase::PaintPages(QPainter &APainter, QPagedPaintDevice &ADevice)
{
    if (!FCompositionMode) {
        FReportLink.Paint(APainter, ADevice);
        return;
    }
    // Maps the size the pictures were composed for onto the printable area in device pixels:
    // pictures made for 720 by 960 are scaled by 2 both ways on an area of 1440 by 1920. qMax
    // keeps an empty size from causing a division by zero.
    const QRect page = ADevice.pageLayout().paintRectPixels(ADevice.logicalDpiX());
    const double scaleX = double(page.width()) / qMax(1, FCompositionPageSize.width());
    const double scaleY = double(page.height()) / qMax(1, FCompositionPageSize.height());
    for (int i = 0; i < FCompositionPages.size(); ++i) {
        // The device already stands on its first page, so newPage goes between pages only; a call
        // before the first would put out a blank sheet.
        if (i > 0)
            ADevice.newPage();
        // Painted before the scaling, in device pixels, so that it covers the printable area and
        // lies under the picture.
        if (FBackgroundColor.isValid())
            APainter.fillRect(QRect(QPoint(0, 0), page.size()), FBackgroundColor);
        APainter.save();
        APainter.scale(scaleX, scaleY);
        APainter.drawPicture(0, 0, FCompositionPages.at(i));
        APainter.restore();
    }
}

int TdlgPrintPreviewBase::PageCount() const
{
    if (FCompositionMode)
        return int(FCompositionPages.size());
    return FReportLink.Paint ? FPreview->pageCount() : 0;
}

int TdlgPrintPreviewBase::CurrentPage() const
{
    return FPreview->currentPage();
}

void TdlgPrintPreviewBase::GoToPage(int APage)
{
    const int count = PageCount();
    if (count == 0)
        return;
    // Numbers out of range are clamped: with 5 pages, 0 goes to page 1 and 9 to page 5. The empty
    // case has to leave above, since no page number would be valid then.
    FPreview->setCurrentPage(qMin(qMax(APage, 1), count));
    UpdateControls();
}

QPageLayout TdlgPrintPreviewBase::PageLayout() const
{
    return FPrinter->pageLayout();
}

void TdlgPrintPreviewBase::SetPageLayout(const QPageLayout &ALayout)
{
    const QSize before = PrintableSize96();
    FPrinter->setPageLayout(ALayout);
    FReportLink.PageLayout = ALayout;
    // Pictures are composed for one printable size, so a change of it needs a new run of the
    // getter. With an equal size, or with a report link, which draws on the device itself,
    // repainting is enough.
    if (FCompositionMode && PrintableSize96() != before)
        BuildPages();
    else
        FPreview->updatePreview();
    UpdateControls();
}

void TdlgPrintPreviewBase::SetBackgroundColor(const QColor &AColor)
{
    FBackgroundColor = AColor;
    BuildPages();
}

void TdlgPrintPreviewBase::SetFitToPageWidth(bool APressed)
{
    // With a getter the fit is part of the rendering, and the button is set before BuildPages
    // because RenderComposition reads it through FitMode. Otherwise the fit is a flag in the
    // report link and a repaint follows.
    if (FMetaFilesListGetterEx && FCanFitToPageWidth) {
        actFitToPageWidth->setChecked(APressed);
        BuildPages();
        return;
    }
    FReportLink.ShrinkToPageWidth = APressed;
    actFitToPageWidth->setChecked(APressed);
    FPreview->updatePreview();
}

void TdlgPrintPreviewBase::SetFitToPageSize(bool APressed)
{
    // Has to come before BuildPages, as FitMode reads the button's state during the rendering.
    actFitToPageSize->setChecked(APressed);
    BuildPages();
}

// ---- Zoom -----------------------------------------------------------------------------------------

void TdlgPrintPreviewBase::SetZoomText(const QString &AText)
{
    // Custom mode ends a fit mode, which would otherwise change the zoom again at the next resize.
    // A text of "150%" gives a factor of 1.5.
    FPreview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    FPreview->setZoomFactor(ParseZoomText(AText) / 100.0);
    UpdateZoomTexts();
}

int TdlgPrintPreviewBase::ZoomPercent() const
{
    return int(std::lround(FPreview->zoomFactor() * 100));
}

void TdlgPrintPreviewBase::UpdateZoomTexts()
{
    // Writing these fields fires their signals. Without the flag the slider would feed its own
    // value back: at a zoom of 5 it stops at its minimum of 10, and that 10 would become the new
    // zoom.
    FZoomUpdating = true;
    const QString text = QString::number(ZoomPercent()) + QLatin1Char('%');
    FZoomCombo->setEditText(text);
    FActualSize->setText(text);
    FZoomSlider->setValue(ZoomPercent());
    FZoomUpdating = false;
}

// ---- Commands -------------------------------------------------------------------------------------

void TdlgPrintPreviewBase::UpdateControls()
{
    if (!FInitialized)
        return;
    const int count = PageCount();
    const int current = CurrentPage();
    const bool pages = count > 0;
    // GPrinting covers the whole program, so a print started from another preview window counts
    // here as well. A composition must also have been rendered; a report link has no such step.
    const bool ready = !GPrinting && (!FCompositionMode || FCompositionReportLinkPopulated);
    for (TAction *action : {actPrint, actPrintDialog, actPageSetup, actExportToPdf})
        action->setEnabled(ready && pages);
    actTwoPage->setEnabled(count > 1);
    actFourPage->setEnabled(count > 3);
    // On page 1 of 3 the two forward commands are enabled and the two backward ones are not; on
    // page 1 of 1 all four are disabled.
    actFirstPage->setEnabled(pages && current > 1);
    actPreviousPage->setEnabled(pages && current > 1);
    actNextPage->setEnabled(pages && current < count);
    actLastPage->setEnabled(pages && current < count);
    actFitToPageWidth->setVisible(true);
    actFitToPageWidth->setEnabled(FCanFitToPageWidth && pages && !GPrinting);
    actFitToPageSize->setVisible(FCanFitToPageSize);
    actFitToPageSize->setEnabled(FCanFitToPageSize && pages && !GPrinting);
    FZoomUpdating = true;
    FActivePage->setEnabled(count > 1);
    // The range is set before the value, because the box clamps a value to its range: when 3 pages
    // grow to 10 and page 8 is current, the other order would show 3. With no pages the range is 1
    // to 1.
    FActivePage->setRange(1, qMax(1, count));
    FActivePage->setValue(qMax(1, current));
    FZoomUpdating = false;
    if (pages)
        FPageCounter->setText(QStringLiteral("of ") + QString::number(count));
    FPaperSizePanel->setText(PaperSizeText());
    actPrint->setToolTip(QStringLiteral("Print") + QStringLiteral(" (") + FPrinter->printerName() + QLatin1Char(')'));
}

bool TdlgPrintPreviewBase::Print(bool AShowDialog)
{
    if (GPrinting)
        return false;
    // Set before the print dialog opens, whose own event loop could otherwise let a second print
    // start. The UpdateControls after each change disables the commands and enables them again.
    GPrinting = true;
    UpdateControls();
    bool printed = false;
    if (!AShowDialog || QPrintDialog(FPrinter.get(), this).exec() == QDialog::Accepted) {
        // Makes the preview emit paintRequested for FPrinter, so the paper gets its pages from
        // PaintPages, as the screen does. A cancelled dialog skips this and returns false without
        // a message.
        FPreview->print();
        printed = FPrinter->printerState() != QPrinter::Error;
        if (!printed)
            ShowErrorMessage(QStringLiteral("Printer has encountered an error."));
    }
    GPrinting = false;
    UpdateControls();
    return printed;
}

bool TdlgPrintPreviewBase::ExportToPdf()
{
    const auto target = [this](const QString &AFileName) {
        return TVdcPathDialogManager::Instance().ExecuteCustomSaveDialog(dtLocDocuments, AFileName,
            QStringLiteral("Export To PDF"), QStringLiteral(".pdf"), QStringLiteral("PDF files (*.pdf)|*.pdf"));
    };
    // A set exporter replaces PaintPages: it fills the memory buffer and can propose a file name,
    // and only then is the user asked for the path. A false answer or an empty path ends the
    // export without a message.
    if (FPdfExporter) {
        QString fileName;
        QBuffer stream;
        stream.open(QIODevice::ReadWrite);
        if (!FPdfExporter(fileName, stream))
            return false;
        const QString chosen = target(fileName);
        if (chosen.isEmpty())
            return false;
        QFile file(chosen);
        // A partial write counts as a failure too: the number of bytes written has to equal the
        // size of the buffer.
        if (!file.open(QIODevice::WriteOnly) || file.write(stream.data()) != stream.data().size()) {
            ShowErrorMessage(
                QStringLiteral("Failed to write the PDF file ") + chosen + QStringLiteral(": ") + file.errorString());
            return false;
        }
        return true;
    }
    // The document name proposes the file name: "Clients" becomes "Clients.pdf", and a document
    // without a name becomes "Print Preview.pdf".
    const QString caption = FPrinter->docName().isEmpty() ? QStringLiteral("Print Preview") : FPrinter->docName();
    const QString chosen = target(caption + QStringLiteral(".pdf"));
    return !chosen.isEmpty() && ExportToPdfFile(chosen);
}

bool TdlgPrintPreviewBase::ExportToPdfFile(const QString &AFileName)
{
    if (!HasPages())
        return false;
    QPdfWriter writer(AFileName);
    SetPdfExportOptions(writer, FPrinter->docName(), QStringLiteral("Brindlecove"));
    writer.setPageLayout(FPrinter->pageLayout());
    // Gives PaintPages and a report link's Paint the same device units as on the printer.
    // QPdfWriter starts at 1200 dpi, where a drawing measured in device pixels would come out far
    // smaller. Layout and resolution are set before begin, which starts the first page.
    writer.setResolution(FPrinter->resolution());
    QPainter painter;
    // begin fails when the file cannot be opened for writing, so a bad path shows up here and not
    // in the constructor of the writer.
    if (!painter.begin(&writer)) {
        ShowErrorMessage(QStringLiteral("Failed to write the PDF file ") + AFileName
            + QStringLiteral(". Check that the folder exists and that the file is not open in another program."));
        return false;
    }
    PaintPages(painter, writer);
    // Ending the painter completes the PDF, so it comes before success is reported.
    painter.end();
    return true;
}

QString TdlgPrintPreviewBase::EmptyPageText() const
{
    return FEmptyPage->text();
}

QString TdlgPrintPreviewBase::PageCounterText() const
{
    return FPageCounter->text();
}

QString TdlgPrintPreviewBase::PaperSizeText() const
{
    // Read from the printer's layout at each call; the status bar follows a new paper only when
    // UpdateControls runs after the change.
    return FPrinter->pageLayout().pageSize().name();
}

} // namespace bcv
