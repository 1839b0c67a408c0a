// The print preview over pages a renderer draws and over a report: page counts, the commands that
// follow them, zoom texts, page settings, and PDF export read back with Qt PDF.
#include "gui/grids/VdcDlgPrintPreviewBase.h"

#include "gui/VdcPathDialogManager.h"
#include "platform/widgets/Action.h"

#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

/// Draws "Page n" on each of ACount pages and records the sizes it was asked for.
struct TRenderer {
    int Count;
    // Each call adds one entry here and one to FitModes, so the length of either list is the
    // number of renderings.
    QList<QSize> Sizes;
    QList<int> FitModes;

    QList<QPicture> operator()(int AWidth, int AHeight, int AFitMode)
    {
        Sizes << QSize(AWidth, AHeight);
        FitModes << AFitMode;
        QList<QPicture> pages;
        for (int i = 0; i < Count; ++i) {
            QPicture picture;
            QPainter painter(&picture);
            // An outline drawn with the full width and height would lie one unit outside the page,
            // hence the minus one.
            painter.drawRect(0, 0, AWidth - 1, AHeight - 1);
            painter.drawText(40, 60, QStringLiteral("Page %1").arg(i + 1));
            // The painter has to finish recording before the picture is copied into the list.
            painter.end();
            pages << picture;
        }
        return pages;
    }
};

int PdfPageCount(const QString &AFileName)
{
    QPdfDocument document;
    // -1 keeps an unreadable file apart from a document with no pages.
    if (document.load(AFileName) != QPdfDocument::Error::None)
        return -1;
    return document.pageCount();
}

QSizeF PdfPageSize(const QString &AFileName)
{
    QPdfDocument document;
    document.load(AFileName);
    // The size of the first page in points, the same unit the test asks of QPageSize.
    return document.pagePointSize(0);
}

/// Answers the file dialogs with a file name and keeps their titles while it lives.
struct TFileDialogAnswer {
    QString FileName;
    QStringList Titles;
    TVdcFileDialog::THook Previous;
    explicit TFileDialogAnswer(QString AFileName) : FileName(std::move(AFileName))
    {
        // The hook keeps a pointer to this object, so the object must stay where it is until its
        // destructor puts the previous hook back. Answering true accepts the dialog.
        Previous = TVdcFileDialog::SetHook([this](TVdcFileDialog &ADialog) {
            Titles << ADialog.Title;
            ADialog.FileName = FileName;
            return true;
        });
    }
    ~TFileDialogAnswer() { TVdcFileDialog::SetHook(Previous); }
};

} // namespace

TEST(PrintPreviewTest, RenderedPagesAreShownAndExportedToAPdfOfThatManyPages)
{
    QTemporaryDir dir;
    TRenderer renderer {3};
    TdlgPrintPreviewBase window;
    EXPECT_EQ(window.EmptyPageText(), QStringLiteral("Please wait while print preview is loading..."));
    // std::ref lets the window call this very renderer; a copy would record the sizes where the
    // test cannot see them.
    window.SetCompositionPrinter(std::ref(renderer), QStringLiteral("Invoice"));
    window.BuildPages();
    EXPECT_EQ(window.PageCount(), 3);
    EXPECT_EQ(window.Preview()->pageCount(), 3);
    EXPECT_EQ(window.PageCounterText(), QStringLiteral("of 3"));
    // One call delivers the three pages together, so a single size is recorded.
    ASSERT_EQ(renderer.Sizes.size(), 1);

    const QString file = dir.filePath(QStringLiteral("invoice.pdf"));
    TFileDialogAnswer answer(file);
    ASSERT_TRUE(window.ExportToPdf());
    EXPECT_EQ(answer.Titles, QStringList {QStringLiteral("Export To PDF")});
    EXPECT_EQ(PdfPageCount(file), 3);
    const QPageSize paper(window.PageLayout().pageSize());
    // Paper code 9 means A4 here and any other default is taken as Letter, so the test follows the
    // machine's locale.
    const QSizeF expected
        = QPageSize(TdlgPrintPreviewBase::GetDefaultDocumentPaperSizeCode() == 9 ? QPageSize::A4 : QPageSize::Letter)
              .size(QPageSize::Point);
    // The tolerance allows for rounding in the file and still tells the papers apart: A4 is about
    // 595 points wide and Letter 612.
    EXPECT_NEAR(PdfPageSize(file).width(), expected.width(), 1.5);
    EXPECT_NEAR(PdfPageSize(file).height(), expected.height(), 1.5);
    EXPECT_EQ(paper.size(QPageSize::Point), expected);
}

TEST(PrintPreviewTest, AReportLinkPrintsItsOwnPagesAndAnExporterItsOwnBytes)
{
    QTemporaryDir dir;
    QPageLayout layout;
    TdlgPrintPreviewBase::SetDefaultPrinterPageSettings(layout);
    EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
    TdlgPrintPreviewBase window;
    int reentered = 0;
    bool printing = false;
    // The report draws on the painter and starts its second page itself, so one newPage call makes
    // two pages.
    window.SetReportLink({QStringLiteral("Clients"), layout, [&](QPainter &APainter, QPagedPaintDevice &ADevice) {
                              APainter.drawText(50, 50, QStringLiteral("first"));
                              ADevice.newPage();
                              APainter.drawText(50, 50, QStringLiteral("second"));
                              // Asks for another print from inside the running one and counts the
                              // refusal.
                              if (printing && !window.Print(false))
                                  ++reentered;
                          }});
    window.BuildPages();
    EXPECT_EQ(window.PageCount(), 2);
    EXPECT_TRUE(window.ExportToPdfFile(dir.filePath(QStringLiteral("clients.pdf"))));
    EXPECT_EQ(PdfPageCount(dir.filePath(QStringLiteral("clients.pdf"))), 2);

    // Print: a second print while one runs does nothing.
    window.Printer()->setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    // The flag is raised just around this call, because the same callback also draws when the
    // preview is built.
    printing = true;
    EXPECT_TRUE(window.Print(false));
    printing = false;
    // One refusal: the callback ran once for the outer print, and the inner print returned false
    // without calling it again.
    EXPECT_EQ(reentered, 1);
    EXPECT_EQ(PdfPageCount(dir.filePath(QStringLiteral("printed.pdf"))), 2);

    // With an exporter set, the export writes the exporter's bytes instead of the report's pages.
    // They are no complete PDF, so the file is compared byte by byte and not by page count.
    window.SetPdfExporter([](QString &AFileName, QIODevice &AStream) {
        AFileName = QStringLiteral("viewer.pdf");
        AStream.write("%PDF-1.4 own bytes");
        return true;
    });
    TFileDialogAnswer answer(dir.filePath(QStringLiteral("viewer.pdf")));
    ASSERT_TRUE(window.ExportToPdf());
    QFile written(dir.filePath(QStringLiteral("viewer.pdf")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("%PDF-1.4 own bytes"));
}

TEST(PrintPreviewTest, CommandsFollowThePageCount)
{
    // The page counts lie on both sides of each limit: one page offers neither layout, three offer
    // two pages at a time, and five offer four as well.
    const struct {
        int Pages;
        bool TwoPage, FourPage, ActivePage;
    } cases[] = {{0, false, false, false}, {1, false, false, false}, {3, true, false, true}, {5, true, true, true}};
    for (const auto &c : cases) {
        TRenderer renderer {c.Pages};
        TdlgPrintPreviewBase window;
        window.SetCompositionPrinter(std::ref(renderer));
        window.BuildPages();
        EXPECT_EQ(window.TwoPageAction()->isEnabled(), c.TwoPage) << c.Pages;
        EXPECT_EQ(window.FourPageAction()->isEnabled(), c.FourPage) << c.Pages;
        EXPECT_EQ(window.ActivePageEdit()->isEnabled(), c.ActivePage) << c.Pages;
        EXPECT_FALSE(window.FirstPageAction()->isEnabled()) << "on the first page";
        EXPECT_EQ(window.NextPageAction()->isEnabled(), c.Pages > 1);
        // Once an empty result has been built, the text for an empty page must no longer be the
        // loading message.
        if (c.Pages == 0)
            EXPECT_EQ(window.EmptyPageText(), QStringLiteral("There are no pages to display."));
    }
}

TEST(PrintPreviewTest, NewPageSettingsRenderAgainAndKeepTheCurrentPage)
{
    TRenderer renderer {3};
    TdlgPrintPreviewBase window;
    // Fitting is allowed before the first rendering, so the later switches to page width and page
    // size can take effect.
    window.SetCanFitToPageWidth(true);
    window.SetCompositionPrinter(std::ref(renderer));
    window.BuildPages();
    window.GoToPage(2);
    ASSERT_EQ(window.CurrentPage(), 2);

    QPageLayout landscape = window.PageLayout();
    landscape.setOrientation(QPageLayout::Landscape);
    window.SetPageLayout(landscape);
    ASSERT_EQ(renderer.Sizes.size(), 2);
    // Landscape swaps the printable width and height, so the second rendering gets the first size
    // transposed.
    EXPECT_EQ(renderer.Sizes[1], renderer.Sizes[0].transposed());
    EXPECT_EQ(window.CurrentPage(), 2);

    window.SetPageLayout(landscape);
    EXPECT_EQ(renderer.Sizes.size(), 2) << "the same printable size renders nothing";

    window.SetFitToPageWidth(true);
    window.SetFitToPageSize(true);
    // The first two renderings, the build and the landscape change, are skipped. Fitting to the
    // width then asks for mode 1 and fitting to the page for mode 2.
    EXPECT_EQ(renderer.FitModes.mid(2), (QList<int> {1, 2}));
    window.SetBackgroundColor(TdlgPrintPreviewBase::BackgroundColors().at(13).Color);
    // Five renderings so far: the build, landscape, the two fit modes and the background. The
    // repeated landscape layout added none.
    EXPECT_EQ(renderer.Sizes.size(), 5) << "a new background renders again";
    EXPECT_EQ(TdlgPrintPreviewBase::BackgroundColors().size(), 40);
    EXPECT_STREQ(TdlgPrintPreviewBase::BackgroundColors().at(13).Name, "Yellow");
}

TEST(PrintPreviewTest, ZoomTextsAndLocalePaperValues)
{
    // Blanks and a percent sign are dropped and fractions rounded, so "149.6" gives 150. Text
    // without a number, or no text, falls back to 100.
    const struct {
        const char *Text;
        int Percent;
    } zooms[] = {{"150", 150}, {"150%", 150}, {" 75 % ", 75}, {"149.6", 150}, {"abc", 100}, {"", 100}};
    for (const auto &z : zooms)
        EXPECT_EQ(TdlgPrintPreviewBase::ParseZoomText(QString::fromLatin1(z.Text)), z.Percent) << z.Text;
    TRenderer renderer {1};
    TdlgPrintPreviewBase window;
    window.SetCompositionPrinter(std::ref(renderer));
    window.BuildPages();
    // The text typed into the window follows the same rounding as the parser.
    window.SetZoomText(QStringLiteral("149.6"));
    EXPECT_EQ(window.ZoomPercent(), 150);

    // A longer value such as "90" still gives 9, while an empty or non-numeric value falls back to
    // 1.
    const struct {
        const char *Value;
        int Code;
    } papers[] = {{"9", 9}, {"5", 5}, {"8", 8}, {"1", 1}, {"90", 9}, {"", 1}, {"x", 1}};
    for (const auto &p : papers)
        EXPECT_EQ(TdlgPrintPreviewBase::PaperSizeCodeFromLocaleValue(QString::fromLatin1(p.Value)), p.Code) << p.Value;
}
