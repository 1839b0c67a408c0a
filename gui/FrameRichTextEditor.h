// The rich-text editor frame every window embeds where a formatted text is written or shown: the
// editor with its menu bar, shortcuts, font and format bars and status bar, a lock (read-only) mode,
// a plain-text-only mode, a placeholder text, the modified state and its events, the value exchange
// in plain text, HTML, packed RTF and files, search and replace, zoom and live spelling.
#pragma once

#include "gui/VdcFraBase.h"
#include "platform/richtext/ExtRichText.h"

#include <QHash>
#include <QPageLayout>
#include <QStringList>
#include <QTextDocument>
#include <QTextFormat>
#include <functional>

class QAction;
class QPrinter;
class QComboBox;
class QFontComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QSlider;
class QToolBar;
class QToolButton;

namespace bcv {

class TBar;
class TBarItem;
class TBarManager;
class TBarSubItem;
class TRichTextEdit;
class TSpellingHighlighter;

/// Main thread. Exceptions of the owner's handlers pass to the caller of the change that fired them.
class TfraRichTextEditor : public TfraBase
{
    Q_OBJECT

public:
    using TSaveEventHandler = std::function<void(TfraRichTextEditor *)>;
    using TNotifyEvent = std::function<void()>;

    /// The most occurrences one replace run changes before it stops with an error.
    static constexpr int MaxReplaceCount = 100;

    explicit TfraRichTextEditor(QWidget *AOwner = nullptr);
    ~TfraRichTextEditor() override;

    TRichTextEdit *Editor() const { return FEditor; }
    QMenuBar *MainMenu() const { return FMainMenu; }
    /// A named action of the frame ("bbSave", "actBold", …); nullptr for an unknown name.
    QAction *Action(const QString &AName) const { return FActions.value(AName); }

    // ---- Value ---------------------------------------------------------------------------------
    /// A blank value for an empty editor or one showing only the placeholder.
    TExtRichText GetRichText() const;
    /// Replaces the content; ERtfError "Failed to write rtf text to the editor" when the packed text
    /// cannot be read (the content stays then).
    void SetRichText(const TExtRichText &AValue);
    /// The text without formatting, trimmed of leading and trailing characters of code 32 or below.
    QString GetPlainText() const;
    /// A text whose first character after leading blanks is "<" is read as HTML, any other as plain text.
    void SetPlainText(const QString &AText);
    bool IsEmpty() const;
    /// Empties the document; a value editor reports a change, a document editor clears its modified state.
    void Clear();
    /// Inserts the file's text (.rtf, .txt, .htm, .html, .md) at the caret; false and a message box
    /// when it is missing, of another kind or cannot be read (the document stays as it was).
    bool InsertFile(const QString &AFileName);
    void MoveCaretToTheBeginning();
    void MoveCaretToTheEnd();
    /// Loads .txt, .rtf, .htm, .html and .md files; a missing file or another extension is reported in a
    /// message box and changes nothing. True when loaded.
    bool LoadFromFile(const QString &AFileName);
    /// Saves in the format of the extension (as LoadFromFile); false and a message box otherwise.
    bool SaveToFile(const QString &AFileName);

    // ---- State ---------------------------------------------------------------------------------
    bool IsModified() const { return FModified; }
    void ClearModified();
    /// With ARead-only the lock button is pressed and disabled: the user cannot lift it.
    void SetReadOnly(bool AReadOnly);
    bool GetReadOnly() const;
    void SetTextOnlyMode(bool APlainTextOnly, bool AForceCourier);
    bool IsPlainTextOnly() const { return FPlainTextOnly; }
    /// Fixes the background to white for good.
    void SetWhiteBackground();
    /// Shows the text as a placeholder until the editor gets the focus or the content changes;
    /// ignored once the content was modified.
    void SetDefaultPlainText(const QString &AText);
    bool IsShowingPlaceholder() const { return !FDefaultPlainText.isEmpty(); }
    void SetContentName(const QString &AName) { FContentName = AName; }
    const QString &ContentName() const { return FContentName; }
    bool IsValueEditor = true;

    void SetOnSave(TSaveEventHandler AHandler);
    bool HasSaveEvent() const { return bool(FOnSaveEvent); }
    /// Calls the save handler (when set) and clears the modified state.
    void Save();
    /// The caret is not shown while the editor is read-only.
    void HideCaret();
    void SetOnModify(TNotifyEvent AHandler) { FOnModifyEvent = std::move(AHandler); }
    void SetOnTextChange(TNotifyEvent AHandler) { FOnTextChangeEvent = std::move(AHandler); }

    // ---- Search, zoom, spelling ------------------------------------------------------------------
    /// Selects the next occurrence after the caret (wrapping once); false when there is none.
    bool SearchText(const QString &AText, QTextDocument::FindFlags AFlags = {});
    /// Replaces every occurrence in the whole document (an empty replacement deletes them) and answers
    /// how many; replacing a text by itself changes nothing. Stops after MaxReplaceCount + 1 with
    /// "Too many search occurrences detected -- replace aborted to avoid eternal loop".
    int ReplacePlainText(const QString &ASearch, const QString &AReplace, QTextDocument::FindFlags AFlags = {});
    /// A zoom entry such as "150%": no number means 100, values are kept within 5 and 500.
    void SetZoomText(const QString &AEntry);
    void SetZoom(int APercent);
    int Zoom() const { return FZoom; }
    /// Live spelling runs when enabled, the editor is editable and the checker has a dictionary.
    void SetSpellingEnabled(bool AEnabled);
    bool IsSpellingStarted() const { return FSpellingStarted; }
    /// The word at that position is marked as misspelt.
    bool IsMarkedMisspelt(int APosition) const;

    void UpdateToolbarState();
    /// A change of the program's DPI puts the zoom back to 100 %.
    void OnDpiChangeEventHandler(int ADpi, double AFactor);

    // ---- Bars and ribbon ------------------------------------------------------------------------
    enum TBarType { btMainMenu = 1, btStatusBar = 2, btShortcutsBar = 4, btFont = 8, btFormat = 16, btAll = 31 };
    /// A combination of TBarType; with btAll every bar shows. While merged into a ribbon the shortcuts,
    /// font and format bars stay hidden.
    void SetVisibleBars(int ABars);
    int VisibleBars() const { return FVisibleBars; }
    /// Moves the menu into the first tab of the window's ribbon from group APosition on: each menu
    /// becomes a group of large buttons, "Paragraph", "Insert" and "Table" stay drop-downs and a
    /// "Colors" group takes the colour commands out of "Format". The shortcuts, font and format bars
    /// hide. A failing merge leaves the frame unmerged and passes the error on.
    void MergeToolBars(int APosition);
    bool IsMergedIntoRibbon() const { return FRibbonMergedOrUnmerged; }
    /// The bar that is merged into the ribbon (null before the first merge).
    TBar *MenuBar() const { return FMenuBar; }

    // ---- Printing and files ---------------------------------------------------------------------
    /// Lays the document out on the printer's pages with the frame's page setup and prints it; false
    /// when the printer could not start (the document is unchanged in every case).
    bool PrintTo(QPrinter &APrinter) const;
    /// Print, Print Preview and Page Setup with Qt's dialogs; the page setup is kept for the frame's life.
    void PrintDocument();
    void PrintPreview();
    void PageSetup();
    const QPageLayout &PageLayout() const { return FPageLayout; }
    void SetPageLayout(const QPageLayout &ALayout) { FPageLayout = ALayout; }
    /// Files opened or saved lately, newest first (at most MaxRecentDocuments), shared by all frames.
    static QStringList RecentDocuments();
    static constexpr int MaxRecentDocuments = 10;

    // ---- Tables ---------------------------------------------------------------------------------
    enum class TTableSelection { Table, Columns, Rows, Cell };
    /// Selects in the table at the caret; false when the caret is in no table.
    bool SelectInTable(TTableSelection AWhat);
    /// Vertical alignment of the selected cells (AlignNormal is the default).
    void AlignCellContents(QTextCharFormat::VerticalAlignment AAlignment);
    enum TCellBorder { cbLeft = 1, cbTop = 2, cbRight = 4, cbBottom = 8, cbAll = 15, cbNone = 0 };
    /// Gives the selected cells a 1-pixel solid border on the given sides and none on the others.
    void SetCellBorders(int ASides);
    /// Moves the rows from the caret's row on into a new table after this one.
    void SplitTable();
    /// Splits the merged cell at the caret back into single cells.
    void SplitCells();
    /// Sorts the table's rows by the text of the caret's column (case-insensitive); with
    /// AHeaderRow the first row stays first.
    void SortTable(bool ADescending, bool AHeaderRow);
    /// Removes the table and keeps its text, one paragraph per row with cells separated by tabs.
    void ConvertTableToText();

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    QAction *AddAction(const QString &AName, const QString &ACaption, std::function<void()> AHandler,
        const QKeySequence &AShortcut = {}, bool ACheckable = false);
    void BuildMenusAndBars();
    void ApplyLock(bool AReadOnly);
    void RemovePlaceholder();
    void ContentChanged();
    void ModificationChanged(bool AModified);
    void CursorMoved();
    void MergeCharFormat(const QTextCharFormat &AFormat);
    void SetAlignment(Qt::Alignment AAlignment);
    void ToggleList(QTextListFormat::Style AStyle);
    void Indent(int ADelta);
    void ChangeCase(int AKind);
    void ShowContextMenu(const QPoint &APosition);
    void StartSpelling();
    void ShowFindDialog();
    void ShowReplaceDialog();
    void OpenFile();
    void SaveAs();
    void NewText();
    QString ContentCaption() const;
    void LoadChosenFile(const QString &AFileName);
    void AddRecentDocument(const QString &AFileName);
    void UpdateRecentMenu();
    void InsertSymbol();
    void InsertTextBox();
    void ShowTableProperties();
    void CellFormatOfSelection(const std::function<void(QTextTableCellFormat &)> &AChange);
    void MergeBlockFormat(const QTextBlockFormat &AFormat);
    TBarItem *MirrorAction(QAction *AAction);
    void MirrorMenu(TBarSubItem *AItem, QMenu *AMenu);
    void ApplyVisibleBars();
    void ShowFontDialog();

    TRichTextEdit *FEditor = nullptr;
    QMenuBar *FMainMenu = nullptr;
    QToolBar *FShortcutsBar = nullptr;
    QToolBar *FFontBar = nullptr;
    QToolBar *FFormatBar = nullptr;
    QFontComboBox *FFontName = nullptr;
    QComboBox *FFontSize = nullptr;
    QLabel *FCursorLine = nullptr;
    QLabel *FCursorColumn = nullptr;
    QToolButton *FLocked = nullptr;
    QLabel *FModifiedLabel = nullptr;
    QAction *FModifiedAction = nullptr;
    QComboBox *FZoomEntry = nullptr;
    QSlider *FZoomSlider = nullptr;
    QMenu *FFormatMenu = nullptr;
    QMenu *FTableMenu = nullptr;
    QMenu *FRecentMenu = nullptr;
    QMenu *FColorsMenu = nullptr;
    QToolBar *FStatusBar = nullptr;
    TBarManager *FBarManager = nullptr;
    TBar *FMenuBar = nullptr;
    int FVisibleBars = btAll;
    bool FRibbonMergedOrUnmerged = false;
    QPageLayout FPageLayout;
    bool FHideCaret = false;
    QHash<QString, QAction *> FActions;
    TSpellingHighlighter *FHighlighter = nullptr;

    bool FInternalEvent = false;
    TSaveEventHandler FOnSaveEvent;
    TNotifyEvent FOnModifyEvent;
    TNotifyEvent FOnTextChangeEvent;
    bool FModified = false;
    bool FPlainTextOnly = false;
    bool FForceCourier = false;
    bool FWhiteBackground = false;
    QString FDefaultPlainText;
    bool FSpellingStarted = false;
    bool FSpellingEnabled = true;
    QString FContentName;
    QString FFileName;
    int FZoom = 100;
    qreal FBaseFontSize = 0;
};

} // namespace bcv
