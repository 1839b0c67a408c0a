/*
 * Renders a record summary into a text view from a list of sections, each a state getter, a
 * renderer and an optional condition. Build joins the section states, compares them with the last
 * rendering and, when they differ, stops the loaders, clears the view and runs the renderers in
 * order. Column tables first appear as a placeholder under a unique name; when their rows arrive,
 * FillTable looks that name up and does nothing if the view has been cleared since.
 * FReuseLastBlock runs through all paragraph and table insertion and decides whether the empty
 * last block is taken over or a new one is added.
 */
#include "gui/SummaryReport.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QUuid>

namespace bcv {

namespace {

// Offsets 1 and 2 of the user properties already carry the style numbers, so the table name takes
// the next one.
constexpr int NameProperty = QTextFormat::UserProperty + 3; // a column or name/value table's name
const char *const ReportFontFace = "Tahoma";
constexpr int CellPaddingH = 8;
constexpr int CellPaddingV = 4;

// Block margins are in pixels while the styles are given in points, taken here at 96 pixels per
// inch: 16 points become about 21.3 pixels.
double PointsToPixels(double APoints)
{
    return APoints * 96.0 / 72.0;
}

// A fresh name for each insertion keeps rows loaded for an earlier rendering from landing in the
// table of a later one.
QString NewTableName()
{
    return QUuid::createUuid().toString();
}

} // namespace

// ---- Styles ----------------------------------------------------------------------------------------

TdmSummaryReport &TdmSummaryReport::Instance()
{
    static TdmSummaryReport instance;
    return instance;
}

TdmSummaryReport::TdmSummaryReport()
{
    // The array index is the style number, so the order must match TTextStyle. An invalid colour
    // leaves the foreground unset, and the text then takes the view's own text colour.
    const struct {
        double Size;
        bool Bold;
        QColor Color;
    } texts[TextStyleCount] = {
        {10, false, QColor()},
        {14, true, QColor(Qt::black)},
        {12, true, QColor(Qt::black)},
        {10, true, QColor(Qt::black)},
        {10, true, QColor(0x80, 0, 0)},
        {8, false, QColor()},
        {10, true, QColor(0, 0x80, 0)},
    };
    for (int i = 0; i < TextStyleCount; ++i) {
        QTextCharFormat f;
        f.setFontFamilies(QStringList {QString::fromLatin1(ReportFontFace)});
        f.setFontPointSize(texts[i].Size);
        f.setFontWeight(texts[i].Bold ? QFont::Bold : QFont::Normal);
        if (texts[i].Color.isValid())
            f.setForeground(texts[i].Color);
        f.setProperty(TextStyleProperty, i);
        FTextStyles.append(f);
    }
    // Qt draws no paragraph borders; a trailing ruler stands for the bottom border lines.
    const struct {
        double Before;
        double After;
        bool Ruler;
    } paras[ParaStyleCount] = {{0, 0, false}, {0, 16, true}, {16, 8, true}, {0, 4, true}};
    for (int i = 0; i < ParaStyleCount; ++i) {
        QTextBlockFormat f;
        f.setTopMargin(PointsToPixels(paras[i].Before));
        f.setBottomMargin(PointsToPixels(paras[i].After));
        if (paras[i].Ruler)
            f.setProperty(
                QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
        f.setProperty(ParaStyleProperty, i);
        FParaStyles.append(f);
    }
}

QTextCharFormat TdmSummaryReport::TextStyle(int AStyle) const
{
    // Numbers out of range are clamped rather than refused: -1 gives style 0 and 9 gives style 6.
    return FTextStyles.value(qBound(0, AStyle, TextStyleCount - 1));
}

QTextBlockFormat TdmSummaryReport::ParaStyle(int AStyle) const
{
    return FParaStyles.value(qBound(0, AStyle, ParaStyleCount - 1));
}

// ---- Section list ----------------------------------------------------------------------------------

TInfoPanelState TSummaryReport::TSummaryReportBuilderList::GetState() const
{
    QStringList parts;
    // The condition's result is part of the state, so a section that appears or disappears forces
    // a new rendering even if its content is unchanged. Under a false condition the state getter
    // is not called, so it may rely on what the condition checks.
    for (const TSummaryReportBuilderInfo &info : *this) {
        if (!info.IfCondition)
            parts.append(info.StateBuilder().FStateString);
        else if (info.IfCondition())
            parts.append(QStringLiteral("True\r\n") + info.StateBuilder().FStateString);
        else
            parts.append(QStringLiteral("False"));
    }
    TInfoPanelState state;
    state.FStateString = parts.join(QStringLiteral("\r\n"));
    return state;
}

// Conditions are evaluated again here, independently of GetState. The count covers renderers that
// ran, not text produced: a name/value table whose values are all empty still counts.
int TSummaryReport::TSummaryReportBuilderList::Build() const
{
    int count = 0;
    for (const TSummaryReportBuilderInfo &info : *this) {
        if (info.IfCondition && !info.IfCondition())
            continue;
        info.Builder();
        ++count;
    }
    return count;
}

// ---- Name/value tables -----------------------------------------------------------------------------

TSummaryReport::TSummaryReportNameValueTable::TSummaryReportNameValueTable(
    TSummaryReport *ASummaryReport, int ANameWidth)
    : FSummaryReport(ASummaryReport), FNameWidth(ANameWidth)
{ }

TSummaryReport::TSummaryReportNameValueTable &TSummaryReport::TSummaryReportNameValueTable::AddName(
    TStringGetter AStringGetter)
{
    FNames.append(std::move(AStringGetter));
    // The pointer is taken after the new row exists, because inserting into a QHash can move its
    // values. It stays good until the next AddName, which replaces it; AddValue itself adds no
    // hash entry.
    FValues = &FRows[int(FNames.size()) - 1];
    return *this;
}

TSummaryReport::TSummaryReportNameValueTable &TSummaryReport::TSummaryReportNameValueTable::AddName(
    const QString &AString)
{
    return AddName([AString] { return AString; });
}

TSummaryReport::TSummaryReportNameValueTable &TSummaryReport::TSummaryReportNameValueTable::AddValue(
    TStyleStringGetter AStyleStringGetter)
{
    // FValues stays null until the first AddName, so this catches a value that has no row to go
    // to.
    if (!FValues)
        throw Exception(QStringLiteral("A value of a summary table must follow a name."));
    FValues->append(std::move(AStyleStringGetter));
    return *this;
}

TSummaryReport::TSummaryReportNameValueTable &TSummaryReport::TSummaryReportNameValueTable::AddValue(
    TStringGetter AStringGetter)
{
    // Wraps the plain getter so that both kinds of value share one list; the wrapper fills in the
    // style number the getter cannot give.
    return AddValue([AStringGetter](int &AStyleNo) {
        AStyleNo = TdmSummaryReport::tsBold;
        return AStringGetter();
    });
}

TSummaryReport &TSummaryReport::TSummaryReportNameValueTable::CloseTable()
{
    // The table becomes a section only here, so its place in the report and its condition are
    // those in force at this call, not at AddNameValueTable. The lambdas hold this table's
    // address, which lasts because the report owns the table.
    FSummaryReport->AddSection([this] { return GetState(); }, [this] { Build(); });
    return *FSummaryReport;
}

TInfoPanelState TSummaryReport::TSummaryReportNameValueTable::GetState() const
{
    TInfoPanelState state;
    for (int row = 0; row < FNames.size(); ++row) {
        state.Add(FNames.at(row)());
        for (const TStyleStringGetter &value : FRows.value(row)) {
            // Reset for each value, so a getter that leaves the style alone gets normal text. The
            // style goes into the state too: a value turning from green to red with the same text
            // is rendered again.
            int style = TdmSummaryReport::tsNormal;
            const QString text = value(style);
            state.Add(text, style);
        }
    }
    return state;
}

void TSummaryReport::TSummaryReportNameValueTable::Build() const
{
    struct TRow {
        QString Name;
        QVector<QPair<QString, int>> Values;
    };
    // The getters run first and the texts are kept, since the number of table rows must be known
    // before the table is inserted. Empty values are dropped, and so is a name left without
    // values: values "" and "x" show as "x", while "" alone removes the row.
    QVector<TRow> rows;
    for (int row = 0; row < FNames.size(); ++row) {
        TRow r {FNames.at(row)(), {}};
        for (const TStyleStringGetter &value : FRows.value(row)) {
            int style = TdmSummaryReport::tsNormal;
            const QString text = value(style);
            if (!text.isEmpty())
                r.Values.append({text, style});
        }
        if (!r.Values.isEmpty())
            rows.append(r);
    }
    // Leaving before InsertTable also avoids an empty paragraph, and QTextCursor::insertTable
    // answers null for zero rows.
    if (rows.isEmpty())
        return; // a table needs a row
    QTextTable *table = FSummaryReport->InsertTable(int(rows.size()), 2, NewTableName());
    // Changes start from the table's current format, so the width and the name property set by
    // InsertTable are kept.
    QTextTableFormat format = table->format();
    format.setBorder(0);
    format.setColumnWidthConstraints(
        {QTextLength(QTextLength::FixedLength, FNameWidth), QTextLength(QTextLength::VariableLength, 0)});
    table->setFormat(format);
    const QTextCharFormat normal = FSummaryReport->TextStyle(TdmSummaryReport::tsNormal);
    for (int row = 0; row < rows.size(); ++row) {
        QTextCursor name = table->cellAt(row, 0).firstCursorPosition();
        name.insertText(rows.at(row).Name, normal);
        QTextCursor values = table->cellAt(row, 1).firstCursorPosition();
        bool first = true;
        for (const auto &[text, style] : rows.at(row).Values) {
            // The space goes between values that are shown, so dropped ones leave no double gap.
            if (!first)
                values.insertText(QStringLiteral(" "), normal);
            values.insertText(text, FSummaryReport->TextStyle(style));
            first = false;
        }
    }
}

// ---- Column tables ---------------------------------------------------------------------------------

TSummaryReport &TSummaryReport::TSummaryReportTable::CloseTable()
{
    FSummaryReport->AddSection([this] { return GetState(); }, [this] { Build(); });
    return *FSummaryReport;
}

// Runs on each Build check, before any loading, so neither the columns nor the rows are consulted
// here.
TInfoPanelState TSummaryReport::TSummaryReportTable::GetState() const
{
    TInfoPanelState state;
    TInfoPanelState::StaticState(state);
    return state;
}

// The name, not the table pointer, is handed on to the loader, because clearing the document
// deletes the table while the rows may still be loading. At least one column is made, even when
// none was described, so that the message has a cell.
QString TSummaryReport::TSummaryReportTable::InsertLoadingTable()
{
    const QString name = NewTableName();
    QTextTable *table = FSummaryReport->InsertTable(1, qMax(1, int(FColumns.size())), name);
    table->mergeCells(0, 0, 1, table->columns());
    table->cellAt(0, 0).firstCursorPosition().insertText(
        QStringLiteral("Loading..."), FSummaryReport->TextStyle(TdmSummaryReport::tsNormal));
    return name;
}

void TSummaryReport::TSummaryReportTable::FillTable(
    const QString &AName, bool AValid, int ARowCount, const std::function<QString(int ARow, int ACol)> &ACellText)
{
    QTextTable *table = FSummaryReport->FindTable(AName);
    if (!table)
        return; // a newer build cleared the view
    // One edit block groups the many cell changes, so the document is not laid out again after
    // each of them. Both ways out below must end it before the build handler is called.
    QTextCursor edit(table->document());
    edit.beginEditBlock();
    // Down to one empty, unmerged row, which becomes the heading (or the "no data" row).
    if (table->rows() > 1)
        table->removeRows(1, table->rows() - 1);
    // Undoes the merge made for the "Loading..." text, giving back one cell per column; its text
    // stays behind and is removed by the loop below.
    table->splitCell(0, 0, 1, 1);
    for (int col = 0; col < table->columns(); ++col) {
        QTextCursor cell = table->cellAt(0, col).firstCursorPosition();
        cell.setPosition(table->cellAt(0, col).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        cell.removeSelectedText();
    }
    const QTextCharFormat normal = FSummaryReport->TextStyle(TdmSummaryReport::tsNormal);
    // Invalid means the loader gave no row list at all. An empty list is valid: ARowCount is 0 and
    // the table shows just its heading.
    if (!AValid) {
        table->mergeCells(0, 0, 1, table->columns());
        table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("No data to display."), normal);
        edit.endEditBlock();
        // The handler runs again for each table filled, in addition to the call at the end of
        // Build. It gets False because the table still shows something.
        FSummaryReport->CallOnBuild(false);
        return;
    }
    // Spacing and padding move from the table to the single cells, whose backgrounds then join
    // without gaps. As the format is a copy of the table's own, the name survives and FindTable
    // still works.
    QTextTableFormat format = table->format();
    format.setCellSpacing(0);
    format.setCellPadding(0);
    format.setBorder(0);
    table->setFormat(format);
    // The heading keeps row 0, so data row n is table row n + 1 from here on.
    table->appendRows(ARowCount);

    // Widths must be measured in the fonts the cells are written in: bold for the heading, small
    // for the rows.
    const QFontMetrics bold(FSummaryReport->Font(TdmSummaryReport::tsBold));
    const QFontMetrics small(FSummaryReport->Font(TdmSummaryReport::tsSmall));
    QVector<int> widths(table->columns(), 0);
    auto fillCell = [&](int ARow, int ACol, const QString &AText, int AStyle, const QColor &ABackground) {
        QTextTableCell cell = table->cellAt(ARow, ACol);
        QTextTableCellFormat cf = cell.format().toTableCellFormat();
        cf.setLeftPadding(CellPaddingH);
        cf.setRightPadding(CellPaddingH);
        cf.setTopPadding(CellPaddingV);
        cf.setBottomPadding(CellPaddingV);
        cf.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        if (ABackground.isValid())
            cf.setBackground(ABackground);
        cell.setFormat(cf);
        cell.firstCursorPosition().insertText(AText, FSummaryReport->TextStyle(AStyle));
    };
    const QColor heading(0xDE, 0xDE, 0xDE);
    const QColor even(0xF0, 0xF0, 0xF0);
    // Both limits matter: a table without described columns still has one column, but no title to
    // read.
    for (int col = 0; col < table->columns() && col < FColumns.size(); ++col) {
        fillCell(0, col, FColumns.at(col).Title, TdmSummaryReport::tsBold, heading);
        if (FColumns.at(col).FixedWidth)
            widths[col] = bold.horizontalAdvance(FColumns.at(col).Title);
    }
    for (int row = 0; row < ARowCount; ++row) {
        for (int col = 0; col < table->columns() && col < FColumns.size(); ++col) {
            const QString text = ACellText(row, col);
            // Stripes follow the table row: data row 0 is table row 1 and stays plain, data row 1
            // is table row 2 and is shaded.
            fillCell(row + 1, col, text, TdmSummaryReport::tsSmall, (row + 1) % 2 == 0 ? even : QColor());
            if (FColumns.at(col).FixedWidth)
                widths[col] = qMax(widths[col], small.horizontalAdvance(text));
        }
    }
    // Fixed columns are as wide as their widest text, so they never wrap; the others share the rest.
    QVector<QTextLength> constraints;
    // The text width grows by the padding on both sides and one spare pixel: a widest text of 50
    // pixels gives a column of 50 + 16 + 1 = 67. This can only be set once all rows have been
    // measured.
    for (int col = 0; col < table->columns(); ++col) {
        const bool fixed = col < FColumns.size() && FColumns.at(col).FixedWidth;
        constraints.append(fixed ? QTextLength(QTextLength::FixedLength, widths[col] + 2 * CellPaddingH + 1)
                                 : QTextLength(QTextLength::VariableLength, 0));
    }
    format.setColumnWidthConstraints(constraints);
    table->setFormat(format);
    edit.endEditBlock();
    FSummaryReport->CallOnBuild(false);
}

// ---- Report ----------------------------------------------------------------------------------------

TSummaryReport::TSummaryReport(QTextEdit *ARichView, TStdWinSynchronizer *ASynchronizer)
    : FRichView(ARichView), FThreadPool(std::make_unique<TStdThreadPool>(ASynchronizer))
{
    const TdmSummaryReport &styles = TdmSummaryReport::Instance();
    // The fonts mirror the text styles by index, for measuring and for the document's default
    // font. They must be filled before ClearView, which reads the normal one.
    for (int i = 0; i < TdmSummaryReport::TextStyleCount; ++i) {
        QFont font;
        font.setFamilies(styles.TextStyle(i).fontFamilies().toStringList());
        font.setPointSizeF(styles.TextStyle(i).fontPointSize());
        font.setWeight(styles.TextStyle(i).fontWeight() >= QFont::Bold ? QFont::Bold : QFont::Normal);
        FFonts.append(font);
    }
    FRichView->setReadOnly(true);
    ClearView();
}

TSummaryReport::~TSummaryReport()
{
    // Must come before the members go: the fonts and the build handler are declared after the pool
    // and would be destroyed first, while a loader's hand-over still uses them.
    AbortBuild();
}

QTextCharFormat TSummaryReport::TextStyle(int AStyle) const
{
    return TdmSummaryReport::Instance().TextStyle(AStyle);
}

void TSummaryReport::AddSection(TInfoPanelStateBuilder AStateBuilder, TSummaryReportBuilder ABuilder)
{
    // Only the innermost condition is copied into the section, so a later EndIf does not affect
    // it. With BeginIf(a) and BeginIf(b) open, a section depends on b alone; after one EndIf, the
    // next depends on a. An empty getter means unconditional.
    FBuilders.push_back(TSummaryReportBuilderInfo::Create(std::move(AStateBuilder), std::move(ABuilder),
        FIfConditions.isEmpty() ? TBooleanGetter() : FIfConditions.last()));
}

TSummaryReport &TSummaryReport::BeginIf(TBooleanGetter AIfCondition)
{
    FIfConditions.append(std::move(AIfCondition));
    return *this;
}

TSummaryReport &TSummaryReport::EndIf()
{
    if (!FIfConditions.isEmpty())
        FIfConditions.removeLast();
    return *this;
}

TSummaryReport &TSummaryReport::AddHeader(TStringGetter AStringGetter)
{
    // The getter is called once for the state and again for the rendering, so it should be cheap
    // and give the same answer both times within one Build.
    AddSection([AStringGetter] { return TInfoPanelState::Create(AStringGetter()); },
        [this, AStringGetter] {
            AddTextParagraph(AStringGetter(), TdmSummaryReport::tsHeader, TdmSummaryReport::psHeader);
        });
    return *this;
}

TSummaryReport &TSummaryReport::AddSubHeader(TStringGetter AStringGetter)
{
    AddSection([AStringGetter] { return TInfoPanelState::Create(AStringGetter()); },
        [this, AStringGetter] {
            AddTextParagraph(AStringGetter(), TdmSummaryReport::tsSubHeader, TdmSummaryReport::psSubHeader);
        });
    return *this;
}

TSummaryReport &TSummaryReport::AddSubHeader(const QString &AString)
{
    return AddSubHeader([AString] { return AString; });
}

TSummaryReport::TSummaryReportNameValueTable &TSummaryReport::AddNameValueTable(int ANameWidth)
{
    // Held by pointer so that the returned reference, and the address kept in the section's
    // lambdas, stay valid when the vector grows.
    FNameValueTables.push_back(std::make_unique<TSummaryReportNameValueTable>(this, ANameWidth));
    return *FNameValueTables.back();
}

TSummaryReport &TSummaryReport::AddRichText(const QString &AHeader, TRichTextGetter ARichTextGetter)
{
    AddSection(
        [AHeader, ARichTextGetter] {
            // The hash stands beside the plain text, so the comparison does not rest on the
            // wording alone.
            const TExtRichText text = ARichTextGetter();
            return TInfoPanelState::Create(AHeader, text.PlainText, text.GetRichTextHashCode());
        },
        [this, AHeader, ARichTextGetter] {
            const TExtRichText text = ARichTextGetter();
            // Blank text drops the header or separator too, so no caption stands above nothing.
            if (text.IsBlank())
                return;
            if (!AHeader.isEmpty())
                AddTextParagraph(AHeader, TdmSummaryReport::tsSubHeader, TdmSummaryReport::psSubHeader);
            else
                AddTextParagraph(QString(), TdmSummaryReport::tsNormal, TdmSummaryReport::psLineSeparator);
            QTextCursor cursor = NewParagraph(TdmSummaryReport::psDefault);
            cursor.setBlockCharFormat(TextStyle(TdmSummaryReport::tsNormal));
            cursor.setCharFormat(TextStyle(TdmSummaryReport::tsNormal));
            text.InsertInto(cursor);
        });
    return *this;
}

TSummaryReport &TSummaryReport::AddRichText(const QString &AHeader, TRichTextSaver ARichTextSaver)
{
    AddSection(
        [] {
            // The saver writes straight into the view and offers nothing to compare, so it is not
            // run for the state.
            TInfoPanelState state;
            TInfoPanelState::StaticState(state);
            return state;
        },
        [this, AHeader, ARichTextSaver] {
            if (!AHeader.isEmpty())
                AddTextParagraph(AHeader, TdmSummaryReport::tsSubHeader, TdmSummaryReport::psSubHeader);
            else
                AddTextParagraph(QString(), TdmSummaryReport::tsSmall, TdmSummaryReport::psLineSeparator);
            // Whatever the saver leaves as the last block, the next section starts a block of its
            // own.
            FReuseLastBlock = false;
            ARichTextSaver(FRichView);
        });
    return *this;
}

TSummaryReport &TSummaryReport::OnBuild(TOnBuildHandler AOnBuildHandler)
{
    FOnBuildHandler = std::move(AOnBuildHandler);
    return *this;
}

// With an equal state nothing is touched: the view stays, running loaders go on and the build
// handler is not called. Otherwise the loaders are stopped before the view is cleared, so their
// rows are dropped before new tables are inserted.
void TSummaryReport::Build()
{
    const TInfoPanelState state = FBuilders.GetState();
    if (state.IsEqual(FState))
        return;
    FState.SetState(state);
    AbortBuild();
    ClearView();
    int count = 0;
    {
        // The guard repaints the view even when a renderer throws and leaves the report half
        // rendered; the build handler is not called in that case.
        const auto format = qScopeGuard([this] { FRichView->viewport()->update(); });
        count = FBuilders.Build();
    }
    CallOnBuild(count == 0);
}

void TSummaryReport::AbortBuild()
{
    FThreadPool->AbortAndWaitForThreads();
}

// Runs inside the hand-over of a record loader and renders without comparing states. It does not
// abort the pool, since that loader belongs to it and Build has already stopped the earlier ones.
void TSummaryReport::RenderDescription(const std::function<void()> &ADescribe)
{
    // The sections refer to a record that lives only during this call, so they are cleared even on
    // an exception. The tables themselves stay owned by the report, because loaders just started
    // still point to them.
    const auto clear = qScopeGuard([this] { FBuilders.clear(); });
    ADescribe();
    ClearView();
    int count = 0;
    {
        const auto format = qScopeGuard([this] { FRichView->viewport()->update(); });
        count = FBuilders.Build();
    }
    CallOnBuild(count == 0);
}

void TSummaryReport::CallOnBuild(bool AIsEmpty)
{
    if (FOnBuildHandler)
        FOnBuildHandler(AIsEmpty);
}

void TSummaryReport::Print(QPagedPaintDevice *ADevice) const
{
    FRichView->document()->print(ADevice);
}

void TSummaryReport::ClearView()
{
    FRichView->document()->clear();
    FRichView->document()->setDefaultFont(FFonts.at(TdmSummaryReport::tsNormal));
    // A cleared document still has one empty block; reusing it keeps a blank line from the top of
    // the report.
    FReuseLastBlock = true;
}

QTextCursor TSummaryReport::NewParagraph(int AParaStyle)
{
    QTextCursor cursor(FRichView->document());
    cursor.movePosition(QTextCursor::End);
    const QTextBlockFormat format = TdmSummaryReport::Instance().ParaStyle(AParaStyle);
    // Both tests are needed. A line separator is also a block without text, but one to be kept, so
    // emptiness alone does not allow reuse; the flag is set only after a clear or a table.
    if (FReuseLastBlock && cursor.block().text().isEmpty())
        cursor.setBlockFormat(format);
    else
        cursor.insertBlock(format);
    FReuseLastBlock = false;
    return cursor;
}

void TSummaryReport::AddTextParagraph(const QString &AText, int ATextStyle, int AParaStyle)
{
    // The pair is tried first, so "a\r\nb" gives two lines and not an empty one between them.
    // Empty text still gives one line, which is how a bare separator gets its paragraph. Only the
    // first line takes the given paragraph style, with its margins and ruler.
    const QStringList lines = AText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (int i = 0; i < lines.size(); ++i) {
        QTextCursor cursor = NewParagraph(i == 0 ? AParaStyle : TdmSummaryReport::psDefault);
        cursor.setBlockCharFormat(TextStyle(ATextStyle));
        cursor.insertText(lines.at(i), TextStyle(ATextStyle));
    }
}

QTextTable *TSummaryReport::InsertTable(int ARows, int AColumns, const QString &AName)
{
    QTextCursor cursor = NewParagraph(TdmSummaryReport::psDefault);
    QTextTableFormat format;
    format.setCellPadding(2);
    format.setCellSpacing(0);
    format.setBorder(0);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setProperty(NameProperty, AName);
    QTextTable *table = cursor.insertTable(ARows, AColumns, format);
    // Qt keeps an empty block behind a table, which the next paragraph may take over. This must
    // follow NewParagraph, which resets the flag.
    TableInserted();
    return table;
}

QTextTable *TSummaryReport::FindTable(const QString &AName) const
{
    // Looking at the root's direct children is enough, as report tables are inserted at the end of
    // the document and not inside other frames. Tables from embedded rich text lack the name and
    // do not match.
    for (QTextFrame *frame : FRichView->document()->rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            if (table->format().property(NameProperty).toString() == AName)
                return table;
    return nullptr;
}

} // namespace bcv
