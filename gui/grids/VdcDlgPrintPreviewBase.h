// The program's print preview window: pages of a report, or pages a document editor renders, shown
// in a preview with commands to print, set up the page, zoom, navigate, colour the page background
// and export to PDF; and the routines that prepare new reports' page settings and PDF output.
#pragma once

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPageLayout>
#include <QPicture>
#include <QString>
#include <functional>
#include <memory>

class QComboBox;
class QIODevice;
class QLabel;
class QLineEdit;
class QPagedPaintDevice;
class QPainter;
class QPdfWriter;
class QPrintPreviewWidget;
class QPrinter;
class QSlider;
class QSpinBox;
class QStackedWidget;

namespace bcv {

class TAction;
class TBarManager;
class TRibbon;
class TStdWinSynchronizer;

/// A report shown in the preview: its caption, its page settings and the routine that paints its
/// pages into a paged device (calling newPage between pages).
struct TPrintReportLink {
    QString Caption;
    QPageLayout PageLayout;
    std::function<void(QPainter &APainter, QPagedPaintDevice &ADevice)> Paint;
    /// The report shrinks to the page width (the Fit To Page Width switch of a report).
    bool ShrinkToPageWidth = false;
};

/// One named colour of the page background gallery.
struct TBackgroundColor {
    const char *Name;
    QColor Color;
};

/// Main thread. Created by a caller that owns it (or by a view), filled with SetReportLink or
/// SetCompositionPrinter, shown modally; the first page build runs when the window is idle. Print
/// errors show "Printer has encountered an error."; nothing here throws to the caller.
class TdlgPrintPreviewBase : public QDialog
{
    Q_OBJECT

public:
    /// The caller's page renderer: one picture per page at the printable size (in 96-dpi pixels) and
    /// the fit mode (0 none, 1 page width, 2 page size).
    using TMetaFilesListGetterEx = std::function<QList<QPicture>(int AWidth, int AHeight, int AFitMode)>;
    /// Writes the PDF bytes itself; AFileName may be changed to the default file name offered.
    using TPdfExporter = std::function<bool(QString &AFileName, QIODevice &AStream)>;

    explicit TdlgPrintPreviewBase(QWidget *AOwner = nullptr);
    ~TdlgPrintPreviewBase() override;

    /// Report-link mode.
    void SetReportLink(TPrintReportLink AReportLink);
    /// Composition mode: the renderer gives the pages; changing page settings, fit mode or background
    /// renders them again. The page settings start as SetDefaultPrinterPageSettings gives them.
    void SetCompositionPrinter(TMetaFilesListGetterEx AMetaFilesListGetterEx, const QString &ACaption = QString());
    void SetPdfExporter(TPdfExporter APdfExporter) { FPdfExporter = std::move(APdfExporter); }
    void SetCanFitToPageWidth(bool AValue);
    void SetCanFitToPageSize(bool AValue);

    /// Builds the pages now (otherwise at the first idle moment).
    void BuildPages();
    int PageCount() const;
    /// 1-based.
    int CurrentPage() const;
    void GoToPage(int APage);
    QPageLayout PageLayout() const;
    /// New page settings: the composition is rendered again when the printable size changed.
    void SetPageLayout(const QPageLayout &ALayout);
    /// The page background: a solid colour, or none (invalid colour).
    void SetBackgroundColor(const QColor &AColor);
    QColor BackgroundColor() const { return FBackgroundColor; }
    /// Fit To Page Width / Fit To Page Size (composition mode renders again).
    void SetFitToPageWidth(bool APressed);
    void SetFitToPageSize(bool APressed);
    /// The zoom from a text such as "150", "150%" or "149.6"; anything else zooms to 100 %.
    void SetZoomText(const QString &AText);
    int ZoomPercent() const;

    /// Prints the pages, with the print dialog when AShowDialog; false while another print runs or
    /// when the dialog was cancelled.
    bool Print(bool AShowDialog);
    /// Export To PDF: asks for the target file ("Export To PDF", documents folder, ".pdf") and writes it.
    bool ExportToPdf();
    /// Writes the pages to a PDF file; false (after the error box) when the file cannot be written.
    bool ExportToPdfFile(const QString &AFileName);

    QPrintPreviewWidget *Preview() const { return FPreview; }
    /// The printer the preview and Print use (owned by the window).
    QPrinter *Printer() const { return FPrinter.get(); }
    TRibbon *Ribbon() const { return FRibbon; }
    /// The text shown where there are no pages.
    QString EmptyPageText() const;
    QString PageCounterText() const;
    QString PaperSizeText() const;
    TAction *TwoPageAction() const { return actTwoPage; }
    TAction *FourPageAction() const { return actFourPage; }
    TAction *FirstPageAction() const { return actFirstPage; }
    TAction *NextPageAction() const { return actNextPage; }
    TAction *FitToPageWidthAction() const { return actFitToPageWidth; }
    TAction *FitToPageSizeAction() const { return actFitToPageSize; }
    QSpinBox *ActivePageEdit() const { return FActivePage; }

    /// The zoom percent of an "Actual Size:" text: a whole number with or without "%", else a decimal
    /// number rounded, else 100.
    static int ParseZoomText(const QString &AText);
    /// The paper code of the user's locale: 5 legal, 8 A3, 9 A4, else 1 letter.
    static int GetDefaultDocumentPaperSizeCode();
    /// The code of a locale's paper value (its first character decides).
    static int PaperSizeCodeFromLocaleValue(const QString &AValue);
    /// Paper of GetDefaultDocumentPaperSizeCode, portrait.
    static void SetDefaultPrinterPageSettings(QPageLayout &ALayout);
    /// Title and creator; the writer compresses and embeds fonts itself.
    static void SetPdfExportOptions(QPdfWriter &AWriter, const QString &ATitle, const QString &ACreator);
    /// The 40 colours of the background gallery in table order.
    static const QList<TBackgroundColor> &BackgroundColors();

private:
    void BuildWindow();
    void BuildCommands();
    TAction *AddCommand(class TBar *ABar, const QString &ACaption, std::function<void()> AHandler, bool ALarge = true);
    /// Paints every page into the device, with the background.
    void PaintPages(QPainter &APainter, QPagedPaintDevice &ADevice);
    void RenderComposition();
    bool HasPages() const;
    int FitMode() const;
    QSize PrintableSize96() const;
    void UpdateControls();
    void ShowPages();
    void UpdateZoomTexts();

    QStackedWidget *FPages = nullptr;
    QLabel *FEmptyPage = nullptr;
    QPrintPreviewWidget *FPreview = nullptr;
    std::unique_ptr<QPrinter> FPrinter;
    TBarManager *FBarManager = nullptr;
    TRibbon *FRibbon = nullptr;
    QSpinBox *FActivePage = nullptr;
    QLabel *FPageCounter = nullptr;
    QComboBox *FZoomCombo = nullptr;
    QLineEdit *FActualSize = nullptr;
    QSlider *FZoomSlider = nullptr;
    QLabel *FPaperSizePanel = nullptr;
    TAction *actPrint = nullptr;
    TAction *actPrintDialog = nullptr;
    TAction *actPageSetup = nullptr;
    TAction *actExportToPdf = nullptr;
    TAction *actTwoPage = nullptr;
    TAction *actFourPage = nullptr;
    TAction *actFirstPage = nullptr;
    TAction *actPreviousPage = nullptr;
    TAction *actNextPage = nullptr;
    TAction *actLastPage = nullptr;
    TAction *actFitToPageWidth = nullptr;
    TAction *actFitToPageSize = nullptr;
    std::unique_ptr<TStdWinSynchronizer> FSynchronizer;

    TPrintReportLink FReportLink;
    TMetaFilesListGetterEx FMetaFilesListGetterEx;
    QList<QPicture> FCompositionPages;
    QSize FCompositionPageSize;
    bool FCompositionMode = false;
    bool FCompositionReportLinkPopulated = false;
    TPdfExporter FPdfExporter;
    QColor FBackgroundColor;
    bool FCanFitToPageWidth = false;
    bool FCanFitToPageSize = false;
    bool FZoomUpdating = false;
    bool FInitialized = false;
};

} // namespace bcv
