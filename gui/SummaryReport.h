// The read-only summary of one record that dashboards and record screens show: a header, sub-headers,
// name/value tables, column tables of related rows loaded on pooled threads, and embedded rich text,
// described once as guarded sections and re-rendered only when what they show changed.
#pragma once

#include "foundation/threads/StdThreadPool.h"
#include "gui/ClassInfoPanelState.h"
#include "platform/richtext/ExtRichText.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QTextCursor;
class QTextEdit;
class QTextTable;

namespace bcv {

class TSummaryReport;

/// The report styles: seven text styles (0 Normal, 1 Header, 2 SubHeader, 3 Bold, 4 Red, 5 Small,
/// 6 Green; all "Tahoma") and four paragraph styles (0 default, 1 Header, 2 SubHeader, 3 LineSeparator).
/// One instance for the process; main thread.
class TdmSummaryReport
{
public:
    static constexpr int TextStyleCount = 7;
    static constexpr int ParaStyleCount = 4;
    enum TTextStyle { tsNormal, tsHeader, tsSubHeader, tsBold, tsRed, tsSmall, tsGreen };
    enum TParaStyle { psDefault, psHeader, psSubHeader, psLineSeparator };
    /// The user properties in which rendered text carries its style numbers (for readers and tests).
    static constexpr int TextStyleProperty = QTextFormat::UserProperty + 1;
    static constexpr int ParaStyleProperty = QTextFormat::UserProperty + 2;

    static TdmSummaryReport &Instance();
    QTextCharFormat TextStyle(int AStyle) const;
    QTextBlockFormat ParaStyle(int AStyle) const;

private:
    TdmSummaryReport();
    QVector<QTextCharFormat> FTextStyles;
    QVector<QTextBlockFormat> FParaStyles;
};

/// Main thread, except the row and record loaders, which run on the report's pooled threads. The view
/// is borrowed and must outlive the report; the report owns its sections, tables and pool. Freeing the
/// report aborts and waits for its loaders. Exceptions of renderers pass to the caller of Build (the
/// view is left as far as it was rendered).
class TSummaryReport
{
public:
    using TSummaryReportBuilder = std::function<void()>;
    using TBooleanGetter = std::function<bool()>;
    using TStringGetter = std::function<QString()>;
    /// A text and its text style number.
    using TStyleStringGetter = std::function<QString(int &AStyleNo)>;
    using TRichTextGetter = std::function<TExtRichText()>;
    using TRichTextSaver = std::function<void(QTextEdit *ARichView)>;
    using TEntityIdGetter = std::function<qint64()>;
    using TOnBuildHandler = std::function<void(bool AIsEmpty)>;
    /// The rows of a column table, or none; runs on a pooled thread.
    template<class T> using TRowLoader = std::function<std::unique_ptr<std::vector<T>>(TStdPooledThread *AThread)>;
    /// The text of a column of a row.
    template<class T> using TColIterator = std::function<QString(const T &ARow, int AColIndex)>;

    struct TSummaryReportBuilderInfo {
        TInfoPanelStateBuilder StateBuilder;
        TSummaryReportBuilder Builder;
        TBooleanGetter IfCondition;
        static TSummaryReportBuilderInfo Create(
            TInfoPanelStateBuilder AStateBuilder, TSummaryReportBuilder ABuilder, TBooleanGetter AIfCondition)
        {
            return {std::move(AStateBuilder), std::move(ABuilder), std::move(AIfCondition)};
        }
    };

    class TSummaryReportBuilderList : public std::vector<TSummaryReportBuilderInfo>
    {
    public:
        /// Per entry: its state; "True" and its state under a true condition; "False" under a false one.
        TInfoPanelState GetState() const;
        /// Runs the renderers whose condition holds; answers how many ran.
        int Build() const;
    };

    /// Rows of a caption and its values.
    class TSummaryReportNameValueTable
    {
    public:
        TSummaryReportNameValueTable(TSummaryReport *ASummaryReport, int ANameWidth);
        TSummaryReportNameValueTable &AddName(TStringGetter AStringGetter);
        TSummaryReportNameValueTable &AddName(const QString &AString);
        /// Throws Exception when no name was added first.
        TSummaryReportNameValueTable &AddValue(TStyleStringGetter AStyleStringGetter);
        /// A value in text style 3 (Bold).
        TSummaryReportNameValueTable &AddValue(TStringGetter AStringGetter);
        TSummaryReport &CloseTable();

    private:
        TInfoPanelState GetState() const;
        void Build() const;

        TSummaryReport *FSummaryReport;
        int FNameWidth;
        QVector<TStringGetter> FNames;
        QHash<int, QVector<TStyleStringGetter>> FRows;
        QVector<TStyleStringGetter> *FValues = nullptr;
    };

    struct TTableColumn {
        QString Title;
        bool FixedWidth = false;
    };

    /// A table of related rows, loaded on a pooled thread after the rest of the report shows.
    class TSummaryReportTable
    {
    public:
        explicit TSummaryReportTable(TSummaryReport *ASummaryReport) : FSummaryReport(ASummaryReport) { }
        virtual ~TSummaryReportTable() = default;
        TSummaryReport &CloseTable();

    protected:
        virtual TInfoPanelState GetState() const;
        virtual void Build() = 0;
        /// Inserts the table with its "Loading..." row; answers its name.
        QString InsertLoadingTable();
        /// Fills the named table on the main thread; nothing when it left the view. AValid false: "No
        /// data to display.".
        void FillTable(const QString &AName, bool AValid, int ARowCount,
            const std::function<QString(int ARow, int ACol)> &ACellText);

        TSummaryReport *FSummaryReport;
        QVector<TTableColumn> FColumns;
    };

    template<class T> class TSummaryReportTableOf : public TSummaryReportTable
    {
    public:
        using TSummaryReportTable::TSummaryReportTable;
        TSummaryReportTableOf &AddColumn(const QString &ATitle, bool AFixedWidth = false)
        {
            FColumns.append({ATitle, AFixedWidth});
            return *this;
        }
        TSummaryReportTableOf &AddRows(TRowLoader<T> ARowLoader, TColIterator<T> AColIterator)
        {
            FRowLoader = std::move(ARowLoader);
            FColIterator = std::move(AColIterator);
            return *this;
        }

    protected:
        void Build() override
        {
            const QString name = InsertLoadingTable();
            TRowLoader<T> loader = FRowLoader;
            FSummaryReport->FThreadPool->Fork([this, name, loader](TStdPooledThread *AThread) {
                std::unique_ptr<std::vector<T>> rows = loader ? loader(AThread) : nullptr;
                // The pool does not drop hand-overs of aborted workers; rows of an aborted build are dropped here.
                AThread->Synchronize(TReferenceToProcedure([&] {
                    if (AThread->IsAborted())
                        return;
                    FillTable(name, rows != nullptr, rows ? int(rows->size()) : 0,
                        [&](int ARow, int ACol) { return FColIterator(rows->at(size_t(ARow)), ACol); });
                }));
            });
        }

    private:
        TRowLoader<T> FRowLoader;
        TColIterator<T> FColIterator;
    };

    /// Gives the view the report styles and clears it. ASynchronizer serves the loaders' hand-overs.
    TSummaryReport(QTextEdit *ARichView, TStdWinSynchronizer *ASynchronizer);
    ~TSummaryReport();
    TSummaryReport(const TSummaryReport &) = delete;
    TSummaryReport &operator=(const TSummaryReport &) = delete;

    QTextEdit *RichView() const { return FRichView; }
    /// Sections added until EndIf are guarded by this condition only (conditions do not combine).
    TSummaryReport &BeginIf(TBooleanGetter AIfCondition);
    /// Nothing on an empty stack.
    TSummaryReport &EndIf();
    TSummaryReport &AddHeader(TStringGetter AStringGetter);
    TSummaryReport &AddSubHeader(TStringGetter AStringGetter);
    TSummaryReport &AddSubHeader(const QString &AString);
    /// Owned by the report.
    TSummaryReportNameValueTable &AddNameValueTable(int ANameWidth);
    /// A column table of rows of T, owned by the report.
    template<class T> TSummaryReportTableOf<T> &AddTable()
    {
        auto table = std::make_unique<TSummaryReportTableOf<T>>(this);
        TSummaryReportTableOf<T> &result = *table;
        FTables.push_back(std::move(table));
        return result;
    }
    TSummaryReport &AddRichText(const QString &AHeader, TRichTextGetter ARichTextGetter);
    TSummaryReport &AddRichText(const QString &AHeader, TRichTextSaver ARichTextSaver);
    TSummaryReport &OnBuild(TOnBuildHandler AOnBuildHandler);

    /// Renders when the combined state differs from the last rendering.
    void Build();
    /// Aborts the loaders and waits for them (serving the synchroniser).
    void AbortBuild();
    /// Loads a record on a pooled thread; then, on the main thread, AConsumer describes the sections for
    /// it, the report renders and the description is cleared. Without a record the build handler gets
    /// True.
    template<class T>
    void Build(std::function<std::unique_ptr<T>(TStdPooledThread *AThread)> ALoader,
        std::function<void(const T &ARecord)> AConsumer)
    {
        AbortBuild();
        ClearView();
        FThreadPool->Fork([this, ALoader, AConsumer](TStdPooledThread *AThread) {
            if (AThread->IsAborted())
                return;
            std::unique_ptr<T> record = ALoader(AThread);
            if (record) {
                AThread->Synchronize(TReferenceToProcedure([&] {
                    if (!AThread->IsAborted())
                        RenderDescription([&] { AConsumer(*record); });
                }),
                    true);
            } else {
                AThread->Synchronize(TReferenceToProcedure([this, AThread] {
                    if (!AThread->IsAborted())
                        CallOnBuild(true);
                }));
            }
        });
    }

    /// Prints the rendered report (a QPrinter or a QPdfWriter).
    void Print(QPagedPaintDevice *ADevice) const;

    /// The font of a text style (for measuring column texts).
    const QFont &Font(int ATextStyle) const { return FFonts.at(ATextStyle); }
    const TSummaryReportBuilderList &Builders() const { return FBuilders; }

private:
    friend class TSummaryReportNameValueTable;
    friend class TSummaryReportTable;
    void AddSection(TInfoPanelStateBuilder AStateBuilder, TSummaryReportBuilder ABuilder);
    void ClearView();
    /// A cursor in a new paragraph at the end of the view in the paragraph style.
    QTextCursor NewParagraph(int AParaStyle);
    void AddTextParagraph(const QString &AText, int ATextStyle, int AParaStyle);
    QTextTable *InsertTable(int ARows, int AColumns, const QString &AName);
    QTextTable *FindTable(const QString &AName) const;
    void TableInserted() { FReuseLastBlock = true; }
    void RenderDescription(const std::function<void()> &ADescribe);
    void CallOnBuild(bool AIsEmpty);
    QTextCharFormat TextStyle(int AStyle) const;

    QTextEdit *FRichView;
    TInfoPanelState FState;
    TSummaryReportBuilderList FBuilders;
    std::vector<std::unique_ptr<TSummaryReportNameValueTable>> FNameValueTables;
    std::vector<std::unique_ptr<TSummaryReportTable>> FTables;
    std::unique_ptr<TStdThreadPool> FThreadPool;
    QVector<QFont> FFonts;
    QVector<TBooleanGetter> FIfConditions;
    TOnBuildHandler FOnBuildHandler;
    bool FReuseLastBlock = true;
};

} // namespace bcv
