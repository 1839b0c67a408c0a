/*
 * Turns a text edit widget into a complete editor frame with menus, tool bars, a status bar,
 * files, printing, tables, spelling and an optional move of the menus into a ribbon. Commands are
 * registered once by name as actions, and the menus and bars show those same actions. The
 * document's signals drive the modified mark, the owner's events and the button states. While
 * FInternalEvent is set, the change handlers and the commands do nothing, so code that fills the
 * document or the controls sets it first. A grey placeholder may stand in the document;
 * RemovePlaceholder takes it out, for example when the editor gets the focus.
 */
#include "gui/FrameRichTextEditor.h"

#include "foundation/text/TextRoutines.h"
#include "foundation/threads/NotifyEventHandler.h"
#include "gui/BarRoutines.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcDlgSelectFont.h"
#include "gui/VdcDpiManager.h"
#include "gui/VdcPathDialogManager.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/SpellChecker.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/InputEditors.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSlider>
#include <QSpinBox>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace bcv {

namespace {

constexpr int MinZoom = 5;
constexpr int MaxZoom = 500;

// The bytes of a file the editor reads (.txt .rtf .htm .html .md, any case); false after a message box
// when it is missing, of another kind or unreadable.
bool ReadEditorFile(const QString &AFileName, QString &AExtension, QByteArray &AData)
{
    if (!CheckFileExistsWithMessage(AFileName))
        return false;
    // Only the part after the last dot counts, in lower case: "Notes.v2.RTF" gives "rtf" and
    // passes, while a name without a dot gives an empty suffix and is refused.
    AExtension = QFileInfo(AFileName).suffix().toLower();
    if (!QStringList {"txt", "rtf", "htm", "html", "md"}.contains(AExtension)) {
        ShowWarningMessage(QStringLiteral("Unknown file extension: .") + AExtension);
        return false;
    }
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowWarningMessage(QStringLiteral("The file cannot be read: ") + file.errorString());
        return false;
    }
    AData = file.readAll();
    return true;
}

QStringList &RecentDocumentList()
{
    // One list for the whole process, made on first use and shared by the editor frames, so a file
    // opened in one frame appears in the Recent menu of the others. Nothing here stores it between
    // runs.
    static QStringList list;
    return list;
}

const QRegularExpression &WordPattern()
{
    // Compiled once, on the first call. An apostrophe inside a word stays part of it and one at
    // the end does not: "don't" is one match, while "users'" followed by a blank matches as
    // "users". "3rd" gives no match, since no word boundary lies between a digit and a letter.
    static const QRegularExpression pattern(QStringLiteral(R"(\b[\p{L}][\p{L}']*\b)"));
    return pattern;
}

} // namespace

/// Underlines the words the program-wide checker does not know.
class TSpellingHighlighter : public QSyntaxHighlighter
{
public:
    explicit TSpellingHighlighter(QTextDocument *ADocument) : QSyntaxHighlighter(ADocument) { }

protected:
    // Qt calls this for one block at a time, and again when its text changes. The underline set
    // through setFormat goes to the block's layout and not to the document's character formats, so
    // it is neither saved nor put on the undo stack; IsMarkedMisspelt reads it back from that
    // layout.
    void highlightBlock(const QString &AText) override
    {
        QTextCharFormat misspelt;
        misspelt.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        misspelt.setUnderlineColor(Qt::red);
        const TSpellChecker &checker = TSpellChecker::Instance();
        for (auto it = WordPattern().globalMatch(AText); it.hasNext();) {
            const QRegularExpressionMatch word = it.next();
            if (!checker.IsCorrect(word.captured()))
                setFormat(int(word.capturedStart()), int(word.capturedLength()), misspelt);
        }
    }
};

// The order matters here. The editor must exist before BuildMenusAndBars, whose lambdas capture
// it, and the status bar widgets must exist before ApplyLock, which writes to the lock button and
// refreshes the actions. The signals are connected after the widgets are filled, so filling the
// zoom list or setting the slider's range triggers nothing.
TfraRichTextEditor::TfraRichTextEditor(QWidget *AOwner) : TfraBase(AOwner)
{
    FEditor = new TRichTextEdit(this);
    FEditor->setObjectName(QStringLiteral("edtRichText"));
    FEditor->setContextMenuPolicy(Qt::CustomContextMenu);
    FEditor->installEventFilter(this);
    // Taken before any zoom is applied. SetZoom computes from this size and not from the current
    // font, so repeated zooming does not accumulate, and PrintTo uses it to print at the unzoomed
    // size.
    FBaseFontSize = FEditor->font().pointSizeF();
    BuildMenusAndBars();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FMainMenu);
    layout->addWidget(FShortcutsBar);
    layout->addWidget(FFontBar);
    layout->addWidget(FFormatBar);
    layout->addWidget(FEditor, 1);
    auto *status = FStatusBar = new QToolBar(QStringLiteral("Status Bar"), this);
    status->setObjectName(QStringLiteral("dxbStatusBar"));
    FCursorLine = new QLabel(status);
    FCursorColumn = new QLabel(status);
    FLocked = new QToolButton(status);
    FLocked->setObjectName(QStringLiteral("bbLocked"));
    FLocked->setCheckable(true);
    FModifiedLabel = new QLabel(QStringLiteral("Modified"), status);
    FModifiedLabel->setObjectName(QStringLiteral("bbModified"));
    // A label has no click signal, so eventFilter watches it for the mouse release.
    FModifiedLabel->installEventFilter(this);
    FZoomEntry = new QComboBox(status);
    FZoomEntry->setObjectName(QStringLiteral("biStatusBarCurrentZoom"));
    FZoomEntry->setEditable(true);
    for (const int zoom : {5, 10, 25, 50, 75, 100, 125, 150, 200, 400, 500})
        FZoomEntry->addItem(QString::number(zoom) + QLatin1Char('%'));
    FZoomSlider = new QSlider(Qt::Horizontal, status);
    FZoomSlider->setObjectName(QStringLiteral("tbStatusBarZoom"));
    FZoomSlider->setRange(MinZoom, MaxZoom);
    FZoomSlider->setMaximumWidth(140);
    status->addWidget(FCursorLine);
    status->addWidget(FCursorColumn);
    status->addSeparator();
    status->addWidget(FLocked);
    status->addSeparator();
    // A widget on a tool bar shows through its action: hiding the widget alone lasts only until the bar shows.
    FModifiedAction = status->addWidget(FModifiedLabel);
    auto *spacer = new QWidget(status);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    status->addWidget(spacer);
    status->addWidget(new QLabel(QStringLiteral("Zoom"), status));
    status->addWidget(FZoomEntry);
    status->addWidget(FZoomSlider);
    layout->addWidget(status);

    connect(FLocked, &QToolButton::toggled, this, [this](bool AChecked) { ApplyLock(AChecked); });
    // Enter, leaving the field and picking a list entry end in SetZoomText. The same text may
    // arrive twice, and the second call then sets the zoom already in force.
    connect(
        FZoomEntry->lineEdit(), &QLineEdit::editingFinished, this, [this] { SetZoomText(FZoomEntry->currentText()); });
    connect(FZoomEntry, &QComboBox::textActivated, this, [this](const QString &AText) { SetZoomText(AText); });
    // Deferred so that dragging the slider does not re-lay out the document at every step.
    connect(FZoomSlider, &QSlider::valueChanged, this, [this](int AValue) {
        QMetaObject::invokeMethod(
            this, [this, AValue] { SetZoom(AValue); }, Qt::QueuedConnection);
    });
    connect(FEditor->document(), &QTextDocument::contentsChanged, this, [this] { ContentChanged(); });
    connect(FEditor->document(), &QTextDocument::modificationChanged, this,
        [this](bool AModified) { ModificationChanged(AModified); });
    connect(FEditor, &QTextEdit::cursorPositionChanged, this, [this] { CursorMoved(); });
    connect(FEditor, &QTextEdit::currentCharFormatChanged, this, [this] { CursorMoved(); });
    connect(FEditor, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &APosition) { ShowContextMenu(APosition); });

    // Sets the initial editable state. StartSpelling reads the read-only flag, so it follows;
    // CursorMoved then fills the position labels and the check marks for the caret's first
    // position.
    ApplyLock(false);
    StartSpelling();
    CursorMoved();
    SubscribeDpiChanged(true, TDpiChangedHandler(this, &TfraRichTextEditor::OnDpiChangeEventHandler));
}

TfraRichTextEditor::~TfraRichTextEditor()
{
    // The subscription holds a pointer to this frame, so it must end here; otherwise a later DPI
    // change would call a destroyed object.
    UnsubscribeDpiChanged(TDpiChangedHandler(this, &TfraRichTextEditor::OnDpiChangeEventHandler));
}

void TfraRichTextEditor::OnDpiChangeEventHandler(int, double)
{
    // A DPI change drops the user's zoom: whatever was set, the editor returns to 100 %.
    SetZoom(100);
}

// Creates a command, files it under AName and returns it. The name is also the key by which the
// menus, the bars and UpdateToolbarState find the action, so it must be unique: a second action of
// the same name would take the first one's place in FActions. Handlers run on triggered, which
// setChecked does not emit, so code can set check marks without running commands.
QAction *TfraRichTextEditor::AddAction(const QString &AName, const QString &ACaption, std::function<void()> AHandler,
    const QKeySequence &AShortcut, bool ACheckable)
{
    auto *action = new QAction(ACaption, this);
    action->setObjectName(AName);
    action->setShortcut(AShortcut);
    action->setCheckable(ACheckable);
    connect(action, &QAction::triggered, this, [this, AHandler = std::move(AHandler)] {
        // Commands are ignored while code is updating the editor or its controls.
        if (!FInternalEvent)
            AHandler();
    });
    FActions.insert(AName, action);
    return action;
}

// Registers the actions first and then builds the menus and bars that refer to them by name, so an
// action must be added before a list names it. The lambdas may mention widgets that do not exist
// yet, such as the lock button, since they read the members only when the command runs.
void TfraRichTextEditor::BuildMenusAndBars()
{
    QTextEdit *e = FEditor;
    // File
    AddAction(QStringLiteral("bbNew"), QStringLiteral("New Text"), [this] { NewText(); });
    AddAction(QStringLiteral("bbOpen"), QStringLiteral("Open File..."), [this] { OpenFile(); });
    AddAction(QStringLiteral("bbSave"), QStringLiteral("Save"), [this] { Save(); });
    AddAction(QStringLiteral("bbSaveAs"), QStringLiteral("Save As..."), [this] { SaveAs(); });
    AddAction(
        QStringLiteral("actPrint"), QStringLiteral("&Print..."), [this] { PrintDocument(); }, QKeySequence::Print);
    AddAction(QStringLiteral("actPrintPreview"), QStringLiteral("Print Preview..."), [this] { PrintPreview(); });
    AddAction(QStringLiteral("actPageSetup"), QStringLiteral("Page Setup..."), [this] { PageSetup(); });
    // Edit
    AddAction(
        QStringLiteral("actUndo"), QStringLiteral("&Undo"), [e] { e->undo(); }, QKeySequence::Undo);
    AddAction(
        QStringLiteral("actRedo"), QStringLiteral("&Redo"), [e] { e->redo(); }, QKeySequence::Redo);
    AddAction(
        QStringLiteral("actCut"), QStringLiteral("Cu&t"), [e] { e->cut(); }, QKeySequence::Cut);
    AddAction(
        QStringLiteral("actCopy"), QStringLiteral("&Copy"), [e] { e->copy(); }, QKeySequence::Copy);
    AddAction(
        QStringLiteral("actPaste"), QStringLiteral("&Paste"), [e] { e->paste(); }, QKeySequence::Paste);
    AddAction(QStringLiteral("actPasteAsText"), QStringLiteral("Paste As &Text"), [this] {
        RemovePlaceholder();
        FEditor->insertPlainText(QApplication::clipboard()->text());
    });
    AddAction(
        QStringLiteral("actSelectAll"), QStringLiteral("Select &All"), [e] { e->selectAll(); },
        QKeySequence::SelectAll);
    AddAction(
        QStringLiteral("actFind"), QStringLiteral("&Find..."), [this] { ShowFindDialog(); }, QKeySequence::Find);
    AddAction(
        QStringLiteral("actReplace"), QStringLiteral("&Replace..."), [this] { ShowReplaceDialog(); },
        QKeySequence::Replace);
    // Format
    AddAction(QStringLiteral("bbFontDialog"), QStringLiteral("&Font..."), [this] { ShowFontDialog(); });
    Action(QStringLiteral("bbFontDialog"))->setToolTip(QStringLiteral("Select the font."));
    AddAction(QStringLiteral("bsiTextColor"), QStringLiteral("Text Color"), [this] {
        const QColor color = QColorDialog::getColor(FEditor->textColor(), this);
        if (color.isValid()) {
            QTextCharFormat format;
            format.setForeground(color);
            MergeCharFormat(format);
        }
    });
    AddAction(QStringLiteral("actUpperCase"), QStringLiteral("UPPERCASE"), [this] { ChangeCase(0); });
    AddAction(QStringLiteral("actLowerCase"), QStringLiteral("lowercase"), [this] { ChangeCase(1); });
    AddAction(QStringLiteral("actTitleCase"), QStringLiteral("Title Word"), [this] { ChangeCase(2); });
    // Checkable character formats: the action's checked state is applied to the selection.
    using TSetFormat = void (*)(QTextCharFormat &, bool);
    // Six on/off formats share one handler. Each entry's lambda captures nothing, so it converts
    // to the plain function pointer in Set, and it writes one property into an otherwise empty
    // format. Merging that format leaves the other properties of the text alone.
    const struct {
        const char *Name;
        const char *Caption;
        QKeySequence Shortcut;
        TSetFormat Set;
    } toggles[] = {
        {"actBold", "&Bold", QKeySequence::Bold,
            [](QTextCharFormat &f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); }},
        {"actItalic", "&Italic", QKeySequence::Italic, [](QTextCharFormat &f, bool on) { f.setFontItalic(on); }},
        {"actUnderline", "&Underline", QKeySequence::Underline,
            [](QTextCharFormat &f, bool on) { f.setFontUnderline(on); }},
        {"actStrikeout", "&Strikeout", {}, [](QTextCharFormat &f, bool on) { f.setFontStrikeOut(on); }},
        {"actSubscript", "Subscript", {},
            [](QTextCharFormat &f, bool on) {
                // Subscript and superscript write the same property, so turning one on replaces
                // the other; the next CursorMoved unchecks the button that lost.
                f.setVerticalAlignment(on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
            }},
        {"actSuperscript", "Superscript", {},
            [](QTextCharFormat &f, bool on) {
                f.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
            }},
    };
    for (const auto &toggle : toggles) {
        // Name and function are copied for the lambda, because the table is a local array that is
        // gone when the command runs.
        const QString name = QLatin1String(toggle.Name);
        const TSetFormat set = toggle.Set;
        AddAction(
            name, QLatin1String(toggle.Caption),
            [this, name, set] {
                // Qt flips a checkable action before it emits triggered, so isChecked already
                // gives the state wanted.
                QTextCharFormat f;
                set(f, Action(name)->isChecked());
                MergeCharFormat(f);
            },
            toggle.Shortcut, true);
    }
    AddAction(QStringLiteral("bbBackgroundColor"), QStringLiteral("Background Color"), [this] {
        const QColor color = QColorDialog::getColor(FEditor->palette().base().color(), this);
        if (color.isValid()) {
            QPalette palette = FEditor->palette();
            palette.setColor(QPalette::Base, color);
            FEditor->setPalette(palette);
        }
    });
    AddAction(QStringLiteral("actHighlightColor"), QStringLiteral("Highlight Color"), [this] {
        const QColor color = QColorDialog::getColor(Qt::yellow, this);
        if (color.isValid()) {
            QTextCharFormat f;
            f.setBackground(color);
            MergeCharFormat(f);
        }
    });
    // Paragraph
    AddAction(
        QStringLiteral("actAlignLeft"), QStringLiteral("Align &Left"), [this] { SetAlignment(Qt::AlignLeft); }, {},
        true);
    AddAction(
        QStringLiteral("actAlignCenter"), QStringLiteral("&Center"), [this] { SetAlignment(Qt::AlignHCenter); }, {},
        true);
    AddAction(
        QStringLiteral("actAlignRight"), QStringLiteral("Align &Right"), [this] { SetAlignment(Qt::AlignRight); }, {},
        true);
    AddAction(
        QStringLiteral("actJustify"), QStringLiteral("&Justify"), [this] { SetAlignment(Qt::AlignJustify); }, {}, true);
    AddAction(
        QStringLiteral("actBullets"), QStringLiteral("&Bullets"), [this] { ToggleList(QTextListFormat::ListDisc); }, {},
        true);
    AddAction(
        QStringLiteral("actNumbering"), QStringLiteral("&Numbering"),
        [this] { ToggleList(QTextListFormat::ListDecimal); }, {}, true);
    AddAction(QStringLiteral("actDecreaseIndent"), QStringLiteral("&Decrease Indent"), [this] { Indent(-1); });
    AddAction(QStringLiteral("actIncreaseIndent"), QStringLiteral("&Increase Indent"), [this] { Indent(1); });
    // The height is a percentage of the normal line height: 150 makes lines one and a half times
    // as high. The merge changes just this property of the selected paragraphs.
    for (const auto &[name, caption, height] : {std::tuple {"actSingleSpacing", "Single Line Spacing", 100},
             std::tuple {"actOneAndHalfSpacing", "1.5 Line Spacing", 150},
             std::tuple {"actDoubleSpacing", "Double Line Spacing", 200}}) {
        // A structured binding cannot be captured by a lambda before C++20, so its value is copied
        // to a plain local first; the loops further down do the same.
        const int h = height;
        AddAction(QLatin1String(name), QLatin1String(caption), [this, h] {
            QTextBlockFormat f;
            f.setLineHeight(h, QTextBlockFormat::ProportionalHeight);
            FEditor->textCursor().mergeBlockFormat(f);
        });
    }
    // Insert
    AddAction(QStringLiteral("actInsertHyperlink"), QStringLiteral("Hypertext Link..."), [this] {
        bool ok = false;
        const QString target = QInputDialog::getText(this, QStringLiteral("Hypertext Link"), QStringLiteral("Address:"),
            QLineEdit::Normal, QStringLiteral("https://"), &ok);
        if (!ok || target.isEmpty())
            return;
        RemovePlaceholder();
        QTextCursor cursor = FEditor->textCursor();
        QTextCharFormat f = cursor.charFormat();
        f.setAnchor(true);
        f.setAnchorHref(target);
        f.setFontUnderline(true);
        f.setForeground(QColor(Qt::blue));
        // With a selection, the selected text is replaced by itself in link format; without one,
        // the address serves as the visible text.
        cursor.insertText(cursor.hasSelection() ? cursor.selectedText() : target, f);
    });
    AddAction(QStringLiteral("actInsertPicture"), QStringLiteral("Picture..."), [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QStringLiteral("Picture"), QString(), QStringLiteral("Pictures (*.png *.jpg *.jpeg)"));
        QFile source(file);
        if (file.isEmpty() || !source.open(QIODevice::ReadOnly))
            return;
        const QByteArray data = source.readAll();
        // Decoded to check the bytes and to learn the picture's size; the document keeps the
        // encoded bytes.
        const QImage image = QImage::fromData(data);
        if (image.isNull()) {
            ShowWarningMessage(QStringLiteral("The file is not a picture that can be shown: ") + file);
            return;
        }
        RemovePlaceholder();
        // The hash of the content is part of the name, so two different pictures with the same
        // file name, taken from two folders, normally get resources of their own, while inserting
        // one picture twice uses the same name again.
        const QUrl name(QStringLiteral("rtf-image:") + QFileInfo(file).fileName() + QString::number(qHash(data)));
        FEditor->document()->addResource(QTextDocument::ImageResource, name, data);
        QTextImageFormat f;
        f.setName(name.toString());
        f.setWidth(image.width());
        f.setHeight(image.height());
        FEditor->textCursor().insertImage(f);
    });
    AddAction(QStringLiteral("actInsertHorizontalLine"), QStringLiteral("Horizontal Line"), [this] {
        RemovePlaceholder();
        FEditor->textCursor().insertHtml(QStringLiteral("<hr/>"));
    });
    // Table
    AddAction(QStringLiteral("actInsertTable"), QStringLiteral("&Insert Table..."), [this] {
        bool ok = false;
        // Two questions in a row; cancelling either inserts nothing. The limits are 1 to 20
        // columns and 1 to 200 rows, with 2 offered for both.
        const int columns
            = QInputDialog::getInt(this, QStringLiteral("Insert Table"), QStringLiteral("Columns:"), 2, 1, 20, 1, &ok);
        if (!ok)
            return;
        const int rows
            = QInputDialog::getInt(this, QStringLiteral("Insert Table"), QStringLiteral("Rows:"), 2, 1, 200, 1, &ok);
        if (!ok)
            return;
        RemovePlaceholder();
        QTextTableFormat f;
        f.setCellPadding(4);
        f.setCellSpacing(0);
        f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        FEditor->textCursor().insertTable(rows, columns, f);
    });
    // Wraps a table command so that it does nothing outside a table and otherwise gets the table
    // at the caret together with the caret's cell. The position is read when the command runs, not
    // when the action is made.
    const auto tableCommand = [this](std::function<void(QTextTable *, const QTextTableCell &)> ACommand) {
        return [this, ACommand] {
            QTextCursor cursor = FEditor->textCursor();
            if (QTextTable *table = cursor.currentTable())
                ACommand(table, table->cellAt(cursor));
        };
    };
    AddAction(QStringLiteral("actInsertRowAbove"), QStringLiteral("Insert Row Above"),
        tableCommand([](QTextTable *t, const QTextTableCell &c) { t->insertRows(c.row(), 1); }));
    // Rows are inserted before the given index, so the row below row r goes in at r + 1: with the
    // caret in row 2, the new row becomes row 3. Columns work the same way.
    AddAction(QStringLiteral("actInsertRowBelow"), QStringLiteral("Insert Row Below"),
        tableCommand([](QTextTable *t, const QTextTableCell &c) { t->insertRows(c.row() + 1, 1); }));
    AddAction(QStringLiteral("actInsertColumnLeft"), QStringLiteral("Insert Column Left"),
        tableCommand([](QTextTable *t, const QTextTableCell &c) { t->insertColumns(c.column(), 1); }));
    AddAction(QStringLiteral("actInsertColumnRight"), QStringLiteral("Insert Column Right"),
        tableCommand([](QTextTable *t, const QTextTableCell &c) { t->insertColumns(c.column() + 1, 1); }));
    AddAction(QStringLiteral("actDeleteRows"), QStringLiteral("Delete Rows"),
        tableCommand([](QTextTable *t, const QTextTableCell &c) { t->removeRows(c.row(), 1); }));
    AddAction(QStringLiteral("actDeleteColumns"), QStringLiteral("Delete Columns"),
        tableCommand([](QTextTable *t, const QTextTableCell &c) { t->removeColumns(c.column(), 1); }));
    AddAction(QStringLiteral("actMergeCells"), QStringLiteral("Merge Cells"), [this] {
        if (QTextTable *table = FEditor->textCursor().currentTable())
            table->mergeCells(FEditor->textCursor());
    });

    AddAction(
        QStringLiteral("actWordWrap"), QStringLiteral("Word Wrap"),
        [this] {
            // Word wrap is stored as its opposite: checked means the paragraph's lines may break,
            // so the non-breakable flag becomes false.
            QTextBlockFormat f;
            f.setNonBreakableLines(!Action(QStringLiteral("actWordWrap"))->isChecked());
            MergeBlockFormat(f);
        },
        {}, true);
    AddAction(QStringLiteral("actParagraphBackground"), QStringLiteral("Paragraph Background Color"), [this] {
        const QColor color = QColorDialog::getColor(Qt::white, this);
        if (color.isValid()) {
            QTextBlockFormat f;
            f.setBackground(color);
            MergeBlockFormat(f);
        }
    });
    AddAction(QStringLiteral("actInsertFile"), QStringLiteral("File..."), [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Insert File"), QString(),
            QStringLiteral("Documents (*.rtf *.txt *.htm *.html *.md)"));
        if (!file.isEmpty())
            InsertFile(file);
    });
    AddAction(QStringLiteral("actInsertSymbol"), QStringLiteral("Symbol..."), [this] { InsertSymbol(); });
    AddAction(QStringLiteral("actInsertTextBox"), QStringLiteral("Text Box"), [this] { InsertTextBox(); });
    // Removing all rows removes the table itself from the document.
    AddAction(QStringLiteral("actDeleteTable"), QStringLiteral("Delete Table"),
        tableCommand([](QTextTable *t, const QTextTableCell &) { t->removeRows(0, t->rows()); }));
    AddAction(QStringLiteral("actConvertToText"), QStringLiteral("Convert To Text"), [this] { ConvertTableToText(); });
    for (const auto &[name, caption, what] : {std::tuple {"actSelectTable", "Table", TTableSelection::Table},
             std::tuple {"actSelectColumns", "Columns", TTableSelection::Columns},
             std::tuple {"actSelectRows", "Rows", TTableSelection::Rows},
             std::tuple {"actSelectCell", "Cell", TTableSelection::Cell}}) {
        const TTableSelection w = what;
        AddAction(QLatin1String(name), QLatin1String(caption), [this, w] { SelectInTable(w); });
    }
    for (const auto &[name, caption, alignment] : {std::tuple {"actCellAlignTop", "Top", QTextCharFormat::AlignTop},
             std::tuple {"actCellAlignMiddle", "Middle", QTextCharFormat::AlignMiddle},
             std::tuple {"actCellAlignBottom", "Bottom", QTextCharFormat::AlignBottom},
             std::tuple {"actCellAlignDefault", "Default", QTextCharFormat::AlignNormal}}) {
        const QTextCharFormat::VerticalAlignment a = alignment;
        AddAction(QLatin1String(name), QLatin1String(caption), [this, a] { AlignCellContents(a); });
    }
    for (const auto &[name, caption, sides] :
        {std::tuple {"actCellBorderLeft", "Left", int(cbLeft)}, std::tuple {"actCellBorderTop", "Top", int(cbTop)},
            std::tuple {"actCellBorderRight", "Right", int(cbRight)},
            std::tuple {"actCellBorderBottom", "Bottom", int(cbBottom)},
            std::tuple {"actCellBorderAll", "All", int(cbAll)},
            std::tuple {"actCellBorderNone", "None", int(cbNone)}}) {
        const int side = sides;
        AddAction(QLatin1String(name), QLatin1String(caption), [this, side] { SetCellBorders(side); });
    }
    AddAction(QStringLiteral("actSplitTable"), QStringLiteral("Split Table"), [this] { SplitTable(); });
    AddAction(QStringLiteral("actSplitCells"), QStringLiteral("Split Cells"), [this] { SplitCells(); });
    AddAction(QStringLiteral("actSortTable"), QStringLiteral("Sort..."), [this] {
        const QStringList orders {QStringLiteral("Ascending"), QStringLiteral("Descending"),
            QStringLiteral("Ascending, first row is a header"), QStringLiteral("Descending, first row is a header")};
        bool ok = false;
        const QString order = QInputDialog::getItem(
            this, QStringLiteral("Sort"), QStringLiteral("Sort the rows by this column:"), orders, 0, false, &ok);
        if (ok) {
            // The position in the list carries two answers: an odd index means descending, and 2
            // or more means the first row is a header. Index 3 gives SortTable(true, true), index
            // 0 gives SortTable(false, false).
            const qsizetype index = orders.indexOf(order);
            SortTable(index % 2 == 1, index >= 2);
        }
    });
    AddAction(
        QStringLiteral("actTableProperties"), QStringLiteral("Table Properties..."), [this] { ShowTableProperties(); });

    FMainMenu = new QMenuBar(this);
    FMainMenu->setObjectName(QStringLiteral("dxbMain"));
    // Keeps the menu bar inside the frame on platforms where Qt would otherwise move it to the
    // screen's global menu.
    FMainMenu->setNativeMenuBar(false);
    // Builds one menu from action names, with "|" for a separator. Both branches of the
    // conditional must have type void, hence the cast on addSeparator, which returns an action.
    const auto menu = [this](const QString &AName, const QString &ACaption, const QStringList &AItems) {
        QMenu *m = FMainMenu->addMenu(ACaption);
        m->setObjectName(AName);
        for (const QString &item : AItems)
            item == QLatin1String("|") ? (void)m->addSeparator() : m->addAction(Action(item));
        return m;
    };
    QMenu *file = menu(QStringLiteral("siFile"), QStringLiteral("&File"),
        {"bbNew", "bbOpen", "bbSave", "bbSaveAs", "|", "actPrint", "actPrintPreview", "actPageSetup", "|"});
    FRecentMenu = file->addMenu(QStringLiteral("Recent"));
    FRecentMenu->setObjectName(QStringLiteral("liRecentDocuments"));
    connect(FRecentMenu, &QMenu::aboutToShow, this, [this] { UpdateRecentMenu(); });
    QMenu *edit = menu(QStringLiteral("siEdit"), QStringLiteral("&Edit"),
        {"actUndo", "actRedo", "|", "actCut", "actCopy", "actPaste", "actPasteAsText", "|", "actSelectAll", "|",
            "actFind", "actReplace", "|"});
    AddAction(QStringLiteral("actProtected"), QStringLiteral("Protected"), [this] { FLocked->toggle(); });
    edit->addAction(Action(QStringLiteral("actProtected")));
    FFormatMenu = menu(QStringLiteral("siFormat"), QStringLiteral("F&ormat"), {"bbFontDialog", "bsiTextColor", "|"});
    QMenu *changeCase = FFormatMenu->addMenu(QStringLiteral("Change Case"));
    changeCase->setObjectName(QStringLiteral("bsiChangeCase"));
    for (const char *name : {"actUpperCase", "actLowerCase", "actTitleCase"})
        changeCase->addAction(Action(QLatin1String(name)));
    FFormatMenu->addSeparator();
    for (const char *name : {"actBold", "actItalic", "actUnderline", "actStrikeout", "|", "actSubscript",
             "actSuperscript", "|", "bbBackgroundColor", "actHighlightColor"})
        qstrcmp(name, "|") == 0 ? (void)FFormatMenu->addSeparator()
                                : FFormatMenu->addAction(Action(QLatin1String(name)));
    // Shown only where the menu is spread over a ribbon; the Format menu holds the same entries.
    FColorsMenu = menu(QStringLiteral("siColors"), QStringLiteral("Colors"),
        {"bsiTextColor", "actHighlightColor", "bbBackgroundColor"});
    FColorsMenu->menuAction()->setVisible(false);
    menu(QStringLiteral("siParagraph"), QStringLiteral("Paragraph"),
        {"actAlignLeft", "actAlignCenter", "actAlignRight", "actJustify", "|", "actBullets", "actNumbering", "|",
            "actWordWrap", "|", "actDecreaseIndent", "actIncreaseIndent", "|", "actSingleSpacing",
            "actOneAndHalfSpacing", "actDoubleSpacing", "|", "actParagraphBackground"});
    menu(QStringLiteral("siInsert"), QStringLiteral("&Insert"),
        {"actInsertFile", "actInsertHorizontalLine", "actInsertHyperlink", "actInsertPicture", "actInsertSymbol",
            "actInsertTextBox"});
    FTableMenu = menu(QStringLiteral("siTable"), QStringLiteral("Table"),
        {"actInsertTable", "|", "actInsertColumnLeft", "actInsertColumnRight", "|", "actInsertRowAbove",
            "actInsertRowBelow", "|", "actDeleteRows", "actDeleteColumns", "actDeleteTable", "actConvertToText", "|"});
    const auto submenu = [](QMenu *AParent, const QString &AName, const QString &ACaption, QList<QAction *> AItems) {
        QMenu *m = AParent->addMenu(ACaption);
        m->setObjectName(AName);
        m->addActions(AItems);
        return m;
    };
    const auto actions = [this](std::initializer_list<const char *> ANames) {
        QList<QAction *> list;
        for (const char *name : ANames)
            list.append(Action(QLatin1String(name)));
        return list;
    };
    QMenu *select = submenu(FTableMenu, QStringLiteral("siTableSelect"), QStringLiteral("S&elect"),
        actions({"actSelectTable", "actSelectColumns", "actSelectRows", "actSelectCell"}));
    FTableMenu->addSeparator();
    QMenu *align
        = submenu(FTableMenu, QStringLiteral("siTableAlignCellContents"), QStringLiteral("Align Cell Contents"),
            actions({"actCellAlignTop", "actCellAlignMiddle", "actCellAlignBottom", "actCellAlignDefault"}));
    QMenu *borders = submenu(FTableMenu, QStringLiteral("siTableCellBorders"), QStringLiteral("Cell Borders"),
        actions({"actCellBorderLeft", "actCellBorderTop", "actCellBorderRight", "actCellBorderBottom",
            "actCellBorderAll", "actCellBorderNone"}));
    FTableMenu->addSeparator();
    FTableMenu->addActions(actions({"actSplitTable", "actSplitCells", "actMergeCells"}));
    FTableMenu->addSeparator();
    FTableMenu->addActions(actions({"actSortTable", "actTableProperties"}));
    // Selecting works in a read-only text, changing cells does not. The ribbon copy of this menu
    // emits the same signal before it opens, so the rule serves both.
    connect(FTableMenu, &QMenu::aboutToShow, this, [this, select, align, borders] {
        const bool inTable = FEditor->textCursor().currentTable() != nullptr;
        const bool editable = !FEditor->isReadOnly();
        select->setEnabled(inTable);
        align->setEnabled(inTable && editable);
        borders->setEnabled(inTable && editable);
    });

    const auto bar = [this](const QString &AName, const QString &ACaption, const QStringList &AItems) {
        auto *b = new QToolBar(ACaption, this);
        b->setObjectName(AName);
        b->setIconSize(QSize(16, 16));
        for (const QString &item : AItems)
            item == QLatin1String("|") ? (void)b->addSeparator() : b->addAction(Action(item));
        return b;
    };
    FShortcutsBar = bar(QStringLiteral("dxbShortcuts"), QStringLiteral("Shortcuts Bar"),
        {"bbNew", "bbOpen", "bbSave", "bbSaveAs", "|", "actCut", "actCopy", "actPaste", "actPasteAsText",
            "actInsertHyperlink", "actInsertPicture", "|", "actUndo", "actRedo"});
    FFontBar = bar(QStringLiteral("dxbFont"), QStringLiteral("Font"), {"bsiTextColor", "bbFontDialog"});
    FFontName = new QFontComboBox(FFontBar);
    FFontName->setObjectName(QStringLiteral("beFontName"));
    FFontName->setToolTip(QStringLiteral("Font Name"));
    FFontSize = new QComboBox(FFontBar);
    FFontSize->setObjectName(QStringLiteral("beFontSize"));
    FFontSize->setToolTip(QStringLiteral("Font Size"));
    FFontSize->setEditable(true);
    for (const int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        FFontSize->addItem(QString::number(size));
    FFontBar->addWidget(FFontName);
    FFontBar->addWidget(FFontSize);
    connect(FFontName, &QFontComboBox::currentFontChanged, this, [this](const QFont &AFont) {
        // CursorMoved writes the caret's font into this box, which emits the same signal as a
        // user's choice; without the check, moving the caret would reformat text.
        if (FInternalEvent)
            return;
        QTextCharFormat f;
        f.setFontFamilies(QStringList {AFont.family()});
        MergeCharFormat(f);
    });
    connect(FFontSize, &QComboBox::textActivated, this, [this](const QString &AText) {
        bool ok = false;
        const double size = AText.toDouble(&ok);
        // The box is editable, so text that is no number, zero or a negative size can arrive; such
        // input is ignored, while "10.5" is accepted.
        if (FInternalEvent || !ok || size <= 0)
            return;
        QTextCharFormat f;
        f.setFontPointSize(size);
        MergeCharFormat(f);
    });
    FFormatBar = bar(QStringLiteral("dxbFormat"), QStringLiteral("Format"),
        {"actBold", "actItalic", "actUnderline", "actStrikeout", "|", "actAlignLeft", "actAlignCenter", "actAlignRight",
            "actJustify", "|", "actBullets", "actNumbering", "|", "actDecreaseIndent", "actIncreaseIndent"});
}

// ---- Value ------------------------------------------------------------------------------------------

TExtRichText TfraRichTextEditor::GetRichText() const
{
    TExtRichText value;
    // A placeholder counts as empty, so its grey text does not reach the value.
    if (IsEmpty())
        return value;
    value.Assign(*FEditor->document());
    return value;
}

// Replaces the whole text. An empty RTF means a plain value, and PlainText is shown instead. RTF
// is parsed twice, once on trial and once into the editor. The owner's change and modify events do
// not fire, because FInternalEvent is set while the document is filled.
void TfraRichTextEditor::SetRichText(const TExtRichText &AValue)
{
    // Unpacked and read first: a text that cannot be read leaves the editor as it was.
    QByteArray rtf;
    try {
        rtf = AValue.GetRtf();
        QTextDocument check;
        if (!rtf.isEmpty())
            LoadRtf(check, rtf);
    } catch (const ERtfError &) {
        throw ERtfError(QStringLiteral("Failed to write rtf text to the editor"));
    }
    FDefaultPlainText.clear();
    {
        const QScopedValueRollback internal(FInternalEvent, true);
        const TChangeEventGuard<TRichTextEdit> silent(FEditor);
        if (rtf.isEmpty())
            FEditor->setPlainText(AValue.PlainText);
        else
            LoadRtf(*FEditor->document(), rtf);
        FEditor->moveCursor(QTextCursor::Start);
        // The next edit must turn the document modified, so that it reports a change.
        FEditor->ClearModified();
    }
    // In a value editor the frame's own modified mark is left as it was; elsewhere a freshly
    // loaded text counts as unmodified.
    if (!IsValueEditor)
        ClearModified();
}

QString TfraRichTextEditor::GetPlainText() const
{
    // While the placeholder shows, the result is an empty string, and so SaveToFile writes an
    // empty .txt file for it.
    return IsEmpty() ? QString() : Trim(FEditor->toPlainText());
}

void TfraRichTextEditor::SetPlainText(const QString &AText)
{
    FDefaultPlainText.clear();
    const QScopedValueRollback internal(FInternalEvent, true);
    // The first non-blank character decides: "<b>x</b>" is read as HTML, and so is any other text
    // that starts with "<"; the rest is taken literally.
    if (AText.trimmed().startsWith(QLatin1Char('<')))
        FEditor->setHtml(AText);
    else
        FEditor->setPlainText(AText);
    FEditor->ClearModified();
}

bool TfraRichTextEditor::IsEmpty() const
{
    return IsShowingPlaceholder() || FEditor->IsEmpty();
}

// Returns false after ReadEditorFile has told the user why. Damaged RTF raises an exception
// instead, which LoadChosenFile turns into a message; other callers must handle it themselves. The
// extension alone decides the format, and files other than RTF are read as UTF-8.
bool TfraRichTextEditor::LoadFromFile(const QString &AFileName)
{
    QString extension;
    QByteArray data;
    if (!ReadEditorFile(AFileName, extension, data))
        return false;
    RemovePlaceholder();
    if (extension == QLatin1String("rtf")) {
        QTextDocument check;
        LoadRtf(check, data); // refuses bad data before the editor is touched
        LoadRtf(*FEditor->document(), data);
    } else if (extension == QLatin1String("md")) {
        FEditor->setMarkdown(QString::fromUtf8(data));
    } else if (extension == QLatin1String("txt")) {
        FEditor->setPlainText(QString::fromUtf8(data));
        if (FForceCourier)
            SetTextOnlyMode(FPlainTextOnly, true);
    } else {
        FEditor->setHtml(QString::fromUtf8(data));
    }
    FFileName = AFileName;
    AddRecentDocument(AFileName);
    if (!IsValueEditor)
        ClearModified();
    return true;
}

bool TfraRichTextEditor::SaveToFile(const QString &AFileName)
{
    // The extension picks the format, and the bytes are made before the file is opened. Opening
    // for writing empties an existing file, so an unknown extension has to be refused earlier.
    const QString extension = QFileInfo(AFileName).suffix().toLower();
    QByteArray data;
    if (extension == QLatin1String("rtf"))
        data = SaveRtf(*FEditor->document());
    else if (extension == QLatin1String("md"))
        data = FEditor->toMarkdown().toUtf8();
    else if (extension == QLatin1String("txt"))
        data = GetPlainText().toUtf8();
    else if (extension == QLatin1String("htm") || extension == QLatin1String("html"))
        data = FEditor->toHtml().toUtf8();
    else {
        ShowWarningMessage(QStringLiteral("Unknown file extension: .") + extension);
        return false;
    }
    QFile file(AFileName);
    // A short write counts as a failure too. The file name, the recent list and the modified mark
    // change only after success.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        ShowWarningMessage(QStringLiteral("The file cannot be written: ") + file.errorString());
        return false;
    }
    FFileName = AFileName;
    AddRecentDocument(AFileName);
    if (!IsValueEditor)
        ClearModified();
    return true;
}

// ---- State ------------------------------------------------------------------------------------------

void TfraRichTextEditor::ClearModified()
{
    // Clearing the document's state alone is not enough: ModificationChanged ignores the signal
    // while FInternalEvent is set, and no signal comes when the document was unmodified already.
    // The frame's own mark is therefore reset here as well.
    FEditor->ClearModified();
    FModified = false;
    UpdateToolbarState();
}

void TfraRichTextEditor::ApplyLock(bool AReadOnly)
{
    FEditor->setReadOnly(AReadOnly);
    FEditor->setCursorWidth(AReadOnly && FHideCaret ? 0 : 1);
    FLocked->setText(AReadOnly ? QStringLiteral("Read-only") : QStringLiteral("Editable"));
    FLocked->setToolTip(AReadOnly ? QStringLiteral("Editing protection: Read only. Click to turn on editing mode.")
                                  : QStringLiteral("Editing protection: Editable. Click to turn on read-only mode."));
    UpdateToolbarState();
}

// The owner's switch. Besides the lock itself it disables the lock button, turns spelling on or
// off to match and clears the modified mark, so a call after an edit makes the text count as
// unmodified.
void TfraRichTextEditor::SetReadOnly(bool AReadOnly)
{
    {
        // The signal is blocked so that ApplyLock runs exactly once, below, also when the button
        // already had this state.
        const QSignalBlocker blocker(FLocked);
        FLocked->setChecked(AReadOnly);
    }
    FLocked->setEnabled(!AReadOnly);
    ApplyLock(AReadOnly);
    FSpellingEnabled = !AReadOnly;
    StartSpelling();
    ClearModified();
}

bool TfraRichTextEditor::GetReadOnly() const
{
    return FLocked->isChecked();
}

// Plain-only mode stops rich text from being pasted and hides or disables the formatting commands.
// Text that is already formatted stays as it is, unless the fixed font is forced.
void TfraRichTextEditor::SetTextOnlyMode(bool APlainTextOnly, bool AForceCourier)
{
    FPlainTextOnly = APlainTextOnly;
    FForceCourier = AForceCourier;
    FEditor->setAcceptRichText(!APlainTextOnly);
    if (AForceCourier) {
        const QScopedValueRollback internal(FInternalEvent, true);
        QTextCharFormat courier;
        courier.setFontFamilies(QStringList {QStringLiteral("Courier New")});
        courier.setFontPointSize(9);
        // setCharFormat replaces the formats of the whole document, so bold, colours and links in
        // it are lost; the current format then makes what is typed next match. Both run under
        // FInternalEvent, so the owner gets no change event for it.
        QTextCursor all(FEditor->document());
        all.select(QTextCursor::Document);
        all.setCharFormat(courier);
        FEditor->setCurrentCharFormat(courier);
    }
    UpdateToolbarState();
}

void TfraRichTextEditor::SetWhiteBackground()
{
    FWhiteBackground = true;
    QPalette palette = FEditor->palette();
    palette.setColor(QPalette::Base, Qt::white);
    FEditor->setPalette(palette);
    UpdateToolbarState();
}

void TfraRichTextEditor::SetDefaultPlainText(const QString &AText)
{
    if (FEditor->IsModified())
        return;
    // RemovePlaceholder empties FDefaultPlainText, so the new text has to be stored after it.
    RemovePlaceholder();
    FDefaultPlainText = AText;
    if (!AText.isEmpty()) {
        const QScopedValueRollback internal(FInternalEvent, true);
        const TChangeEventGuard<TRichTextEdit> silent(FEditor);
        FEditor->clear();
        QTextCharFormat grey;
        grey.setForeground(QColor(Qt::gray));
        grey.setFontItalic(true);
        QTextCursor(FEditor->document()).insertText(AText, grey);
    }
    ClearModified();
}

// Ends the placeholder state. The document is emptied only if it is still unmodified; once
// something was typed, the text stays and just the mark goes. Without a placeholder it returns at
// once, so commands can call it before each edit.
void TfraRichTextEditor::RemovePlaceholder()
{
    if (FDefaultPlainText.isEmpty())
        return;
    FDefaultPlainText.clear();
    if (!FEditor->IsModified()) {
        const QScopedValueRollback internal(FInternalEvent, true);
        const TChangeEventGuard<TRichTextEdit> silent(FEditor);
        FEditor->clear();
        // Without this reset the grey italic of the placeholder would carry over to what is typed
        // next.
        FEditor->setCurrentCharFormat(QTextCharFormat());
        FEditor->ClearModified();
    }
}

void TfraRichTextEditor::SetOnSave(TSaveEventHandler AHandler)
{
    FOnSaveEvent = std::move(AHandler);
    UpdateToolbarState();
}

void TfraRichTextEditor::ContentChanged()
{
    if (FInternalEvent)
        return;
    if (!FDefaultPlainText.isEmpty()) {
        // The first change replaces the placeholder; what was typed is kept.
        FDefaultPlainText.clear();
    }
    if (FOnTextChangeEvent)
        FOnTextChangeEvent();
}

void TfraRichTextEditor::ModificationChanged(bool AModified)
{
    // The second test drops repeated reports of one state, so the owner's modify event comes once
    // per change from unmodified to modified and not at each edit.
    if (FInternalEvent || AModified == FModified)
        return;
    FModified = AModified;
    UpdateToolbarState();
    if (AModified && FOnModifyEvent)
        FOnModifyEvent();
}

// Shows the caret's line, position and formats in the controls. Some of these controls emit the
// same signals for code as for user input, so FInternalEvent is set from before the first check
// mark to the end.
void TfraRichTextEditor::CursorMoved()
{
    const QTextCursor cursor = FEditor->textCursor();
    // Qt counts blocks and positions from 0, the labels from 1: a caret at the very start shows 1
    // and 1, padded to three places. A line here is a paragraph, not a wrapped line on the screen.
    FCursorLine->setText(QStringLiteral(" Line: %1 ").arg(cursor.blockNumber() + 1, 3));
    FCursorColumn->setText(QStringLiteral(" Position: %1 ").arg(cursor.positionInBlock() + 1, 3));
    const QScopedValueRollback internal(FInternalEvent, true);
    const QTextCharFormat f = cursor.charFormat();
    Action(QStringLiteral("actBold"))->setChecked(f.fontWeight() >= QFont::DemiBold);
    Action(QStringLiteral("actItalic"))->setChecked(f.fontItalic());
    Action(QStringLiteral("actUnderline"))->setChecked(f.fontUnderline());
    Action(QStringLiteral("actStrikeout"))->setChecked(f.fontStrikeOut());
    Action(QStringLiteral("actSubscript"))->setChecked(f.verticalAlignment() == QTextCharFormat::AlignSubScript);
    Action(QStringLiteral("actSuperscript"))->setChecked(f.verticalAlignment() == QTextCharFormat::AlignSuperScript);
    const Qt::Alignment align = FEditor->alignment() & Qt::AlignHorizontal_Mask;
    Action(QStringLiteral("actAlignLeft"))->setChecked(align == Qt::AlignLeft || align == Qt::AlignLeading);
    Action(QStringLiteral("actAlignCenter"))->setChecked(align == Qt::AlignHCenter);
    Action(QStringLiteral("actAlignRight"))->setChecked(align == Qt::AlignRight || align == Qt::AlignTrailing);
    Action(QStringLiteral("actJustify"))->setChecked(align == Qt::AlignJustify);
    Action(QStringLiteral("actWordWrap"))->setChecked(!cursor.blockFormat().nonBreakableLines());
    const QTextList *list = cursor.currentList();
    Action(QStringLiteral("actBullets"))->setChecked(list && list->format().style() == QTextListFormat::ListDisc);
    Action(QStringLiteral("actNumbering"))->setChecked(list && list->format().style() == QTextListFormat::ListDecimal);
    const QFont font = FEditor->currentFont();
    FFontName->setCurrentFont(font);
    FFontSize->setCurrentText(QString::number(font.pointSizeF() > 0 ? font.pointSizeF() : FBaseFontSize));
}

// Recomputes the enabled and visible state from the flags, so it can be called after a change to
// any of them: read-only, plain-only, the save handler, the modified mark, the white background,
// the visible bars and the ribbon state.
void TfraRichTextEditor::UpdateToolbarState()
{
    if (!FLocked || !FModifiedAction)
        return;
    const bool readOnly = FEditor->isReadOnly();
    const bool plain = FPlainTextOnly;
    // This list is switched off by read-only alone, the longer one below by plain-only mode as
    // well. The colour and font commands of this list are hidden further down in plain-only mode.
    for (const char *name : {"bbOpen", "bbNew", "bsiTextColor", "bbFontDialog", "actCut", "actPaste", "actPasteAsText",
             "actReplace", "actUndo", "actRedo", "actIncreaseIndent", "actDecreaseIndent", "actInsertSymbol"})
        Action(QLatin1String(name))->setEnabled(!readOnly);
    FFontName->setEnabled(!readOnly);
    FFontSize->setEnabled(!readOnly);
    for (const char *name : {"actBold", "actItalic", "actUnderline", "actStrikeout", "actSubscript", "actSuperscript",
             "actHighlightColor", "actAlignLeft", "actAlignCenter", "actAlignRight", "actJustify", "actBullets",
             "actNumbering", "actSingleSpacing", "actOneAndHalfSpacing", "actDoubleSpacing", "actInsertHyperlink",
             "actInsertPicture", "actInsertHorizontalLine", "actInsertTable", "actInsertRowAbove", "actInsertRowBelow",
             "actInsertColumnLeft", "actInsertColumnRight", "actDeleteRows", "actDeleteColumns", "actMergeCells",
             "actUpperCase", "actLowerCase", "actTitleCase", "actWordWrap", "actParagraphBackground", "actInsertFile",
             "actInsertTextBox", "actDeleteTable", "actConvertToText", "actCellAlignTop", "actCellAlignMiddle",
             "actCellAlignBottom", "actCellAlignDefault", "actCellBorderLeft", "actCellBorderTop", "actCellBorderRight",
             "actCellBorderBottom", "actCellBorderAll", "actCellBorderNone", "actSplitTable", "actSplitCells",
             "actSortTable", "actTableProperties"})
        Action(QLatin1String(name))->setEnabled(!readOnly && !plain);
    Action(QStringLiteral("bsiTextColor"))->setVisible(!plain);
    Action(QStringLiteral("bbFontDialog"))->setVisible(!plain);
    FFormatMenu->menuAction()->setVisible(!plain);
    FFormatMenu->setEnabled(!plain && !readOnly);
    FTableMenu->setEnabled(!readOnly && !plain);
    // In the ribbon state ApplyVisibleBars has hidden both bars, and showing them here would bring
    // them back at the next refresh.
    if (!FRibbonMergedOrUnmerged) {
        FFontBar->setVisible(!plain && (FVisibleBars & btFont));
        FFormatBar->setVisible(!plain && (FVisibleBars & btFormat));
    }
    FModifiedAction->setVisible(FModified);
    QAction *save = Action(QStringLiteral("bbSave"));
    save->setVisible(bool(FOnSaveEvent));
    save->setEnabled(bool(FOnSaveEvent) && FModified);
    QAction *background = Action(QStringLiteral("bbBackgroundColor"));
    background->setVisible(!FWhiteBackground);
    background->setEnabled(!readOnly && !(plain && !FWhiteBackground));
}

// ---- Editing commands -------------------------------------------------------------------------------

void TfraRichTextEditor::MergeCharFormat(const QTextCharFormat &AFormat)
{
    RemovePlaceholder();
    // Without a selection, the word at the caret is formatted. The first merge works through a
    // cursor of its own, so the visible selection does not change; the second also sets the format
    // for what is typed next, which matters where there is no word at the caret.
    QTextCursor cursor = FEditor->textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(AFormat);
    FEditor->mergeCurrentCharFormat(AFormat);
}

void TfraRichTextEditor::SetAlignment(Qt::Alignment AAlignment)
{
    FEditor->setAlignment(AAlignment);
    // Changing the alignment does not move the caret, so the buttons are refreshed by hand. This
    // is also what makes the four alignment buttons exclusive, since each is checked by comparing
    // with the actual alignment.
    CursorMoved();
}

void TfraRichTextEditor::ToggleList(QTextListFormat::Style AStyle)
{
    QTextCursor cursor = FEditor->textCursor();
    cursor.beginEditBlock();
    // The same list style again means off; a different style, or no list, falls to the branch that
    // makes a new list.
    if (QTextList *list = cursor.currentList(); list && list->format().style() == AStyle) {
        list->remove(cursor.block());
        QTextBlockFormat f = cursor.blockFormat();
        // Taking a block out of a list leaves it the list's indent as its own, so the indent is
        // reset.
        f.setIndent(0);
        cursor.setBlockFormat(f);
    } else {
        QTextListFormat f;
        f.setStyle(AStyle);
        // A plain paragraph gets one level more than its own indent, a paragraph already in a list
        // keeps its block indent, and the result is at least 1: outside a list, indent 0 gives 1
        // and indent 2 gives 3.
        f.setIndent(qMax(1, cursor.blockFormat().indent() + (cursor.currentList() ? 0 : 1)));
        cursor.createList(f);
    }
    cursor.endEditBlock();
    CursorMoved();
}

void TfraRichTextEditor::Indent(int ADelta)
{
    QTextCursor cursor = FEditor->textCursor();
    // In a list the indent belongs to the list's format, so the whole list moves and not one item,
    // with level 1 as the least. Outside a list the paragraph's indent stops at 0.
    if (QTextList *list = cursor.currentList()) {
        QTextListFormat f = list->format();
        f.setIndent(qMax(1, f.indent() + ADelta));
        list->setFormat(f);
    } else {
        QTextBlockFormat f = cursor.blockFormat();
        f.setIndent(qMax(0, f.indent() + ADelta));
        cursor.setBlockFormat(f);
    }
}

void TfraRichTextEditor::ChangeCase(int AKind)
{
    QTextCursor cursor = FEditor->textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    QString text = cursor.selectedText();
    if (AKind == 0) {
        text = text.toUpper();
    } else if (AKind == 1) {
        text = text.toLower();
    } else {
        // Title case raises a letter that follows a non-letter and lowers the rest: "o'neil SMITH"
        // becomes "O'Neil Smith". The flag starts as true so that the opening letter is raised
        // too.
        bool start = true;
        for (QChar &c : text) {
            c = start ? c.toUpper() : c.toLower();
            start = !c.isLetter();
        }
    }
    const QTextCharFormat format = cursor.charFormat();
    cursor.insertText(text, format);
}

// ---- Search and replace -----------------------------------------------------------------------------

bool TfraRichTextEditor::SearchText(const QString &AText, QTextDocument::FindFlags AFlags)
{
    // The first search starts at the caret or selection, so repeating it moves on to the next
    // match. If it finds nothing, a second one starts at the document's beginning, or at its end
    // when searching backwards, so the search wraps around. An empty text or a shown placeholder
    // gives false.
    if (AText.isEmpty() || IsShowingPlaceholder())
        return false;
    QTextCursor found = FEditor->document()->find(AText, FEditor->textCursor(), AFlags);
    if (found.isNull()) {
        QTextCursor start(FEditor->document());
        if (AFlags & QTextDocument::FindBackward)
            start.movePosition(QTextCursor::End);
        found = FEditor->document()->find(AText, start, AFlags);
    }
    if (found.isNull())
        return false;
    FEditor->setTextCursor(found);
    return true;
}

int TfraRichTextEditor::ReplacePlainText(
    const QString &ASearch, const QString &AReplace, QTextDocument::FindFlags AFlags)
{
    if (ASearch.isEmpty() || ASearch == AReplace || IsShowingPlaceholder())
        return 0;
    QTextDocument *doc = FEditor->document();
    QTextCursor edit(doc);
    edit.beginEditBlock();
    // Closes the edit block on every way out, including the exception below, so the replacements
    // form one undo step. It is declared after the cursor it refers to and is therefore destroyed
    // before it.
    struct TEnd {
        QTextCursor &Cursor;
        ~TEnd() { Cursor.endEditBlock(); }
    } end {edit};
    int count = 0;
    // Each search starts after the last replacement, so a replacement holding the text is not searched again.
    QTextCursor from(doc);
    // The backward flag is masked out because the loop advances from the document's start. With
    // "a" replaced by "aa" in "aa", the first search finds 0 to 1 and leaves the cursor at 2, the
    // second finds 2 to 3 and leaves it at 4, and the count is 2.
    for (QTextCursor found = doc->find(ASearch, from, AFlags & ~QTextDocument::FindBackward); !found.isNull();
         found = doc->find(ASearch, from, AFlags & ~QTextDocument::FindBackward)) {
        found.insertText(AReplace);
        from = found;
        // Replacements already made stay in the document when the limit is passed; the block
        // closed by TEnd lets the user undo them together.
        if (++count > MaxReplaceCount)
            throw Exception(
                QStringLiteral("Too many search occurrences detected -- replace aborted to avoid eternal loop"));
    }
    return count;
}

void TfraRichTextEditor::ShowFindDialog()
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("Find"), QStringLiteral("Find what:"),
        QLineEdit::Normal, FEditor->textCursor().selectedText(), &ok);
    if (ok && !text.isEmpty() && !SearchText(text))
        ShowInformationMessage(QStringLiteral("The text \"%1\" was not found.").arg(text));
}

void TfraRichTextEditor::ShowReplaceDialog()
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Replace"));
    auto *form = new QFormLayout(&dialog);
    auto *search = new QLineEdit(FEditor->textCursor().selectedText(), &dialog);
    auto *replace = new QLineEdit(&dialog);
    form->addRow(QStringLiteral("Find what:"), search);
    form->addRow(QStringLiteral("Replace with:"), replace);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted || search->text().isEmpty())
        return;
    try {
        const int count = ReplacePlainText(search->text(), replace->text());
        ShowInformationMessage(QStringLiteral("%1 occurrence(s) replaced.").arg(count));
    } catch (const Exception &e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
    }
}

// ---- Zoom -------------------------------------------------------------------------------------------

void TfraRichTextEditor::SetZoomText(const QString &AEntry)
{
    // Accepts "150", "150 %" and " 150% "; text that is no whole number, such as "abc" or "12.5",
    // gives 100. SetZoom then limits the value, so "900" becomes 500.
    QString number = AEntry.trimmed();
    if (number.endsWith(QLatin1Char('%')))
        number.chop(1);
    bool ok = false;
    const int percent = number.trimmed().toInt(&ok);
    SetZoom(ok ? percent : 100);
}

// QTextEdit scales what is drawn through its font: text in the default size follows the zoom.
void TfraRichTextEditor::SetZoom(int APercent)
{
    // Clamps to the range 5 to 500, then derives the size from the base: with a base of 10 points,
    // 150 gives 15 points, and 5 gives 0.5, which is raised to 1 because a font size must be above
    // 0.
    FZoom = qBound(MinZoom, APercent, MaxZoom);
    QFont font = FEditor->font();
    font.setPointSizeF(qMax(1.0, FBaseFontSize * FZoom / 100.0));
    FEditor->setFont(font);
    // The slider's valueChanged would queue another SetZoom, so both controls are silenced while
    // they are brought to the clamped value.
    const QSignalBlocker entry(FZoomEntry);
    const QSignalBlocker slider(FZoomSlider);
    FZoomEntry->setCurrentText(QString::number(FZoom) + QLatin1Char('%'));
    FZoomSlider->setValue(FZoom);
}

// ---- Spelling ---------------------------------------------------------------------------------------

void TfraRichTextEditor::SetSpellingEnabled(bool AEnabled)
{
    FSpellingEnabled = AEnabled;
    StartSpelling();
}

void TfraRichTextEditor::StartSpelling()
{
    // The three conditions are checked again on each call, so callers just change their flag and
    // call this. When the outcome equals the present state, the existing highlighter is kept.
    const bool run = FSpellingEnabled && !FEditor->isReadOnly() && TSpellChecker::Instance().IsReady();
    if (run == FSpellingStarted)
        return;
    FSpellingStarted = run;
    if (run) {
        FHighlighter = new TSpellingHighlighter(FEditor->document());
    } else {
        // Deleting the highlighter also takes its underlines off the document.
        delete FHighlighter;
        FHighlighter = nullptr;
    }
}

bool TfraRichTextEditor::IsMarkedMisspelt(int APosition) const
{
    const QTextBlock block = FEditor->document()->findBlock(APosition);
    if (!block.isValid() || !block.layout())
        return false;
    // Ranges count from the block's start and exclude their end: in a block at 100, a mark at 5 of
    // length 4 covers positions 105 to 108, so 107 is marked and 109 is not.
    const int offset = APosition - block.position();
    for (const QTextLayout::FormatRange &range : block.layout()->formats())
        if (offset >= range.start && offset < range.start + range.length
            && range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
            return true;
    return false;
}

void TfraRichTextEditor::ShowContextMenu(const QPoint &APosition)
{
    // Starts from Qt's standard menu and puts the spelling entries in front. The menu runs modally
    // at the end and is then deleted together with the actions it owns.
    std::unique_ptr<QMenu> menu(FEditor->createStandardContextMenu(APosition));
    QTextCursor cursor = FEditor->cursorForPosition(APosition);
    if (FSpellingStarted && IsMarkedMisspelt(cursor.position())) {
        cursor.select(QTextCursor::WordUnderCursor);
        const QString word = cursor.selectedText();
        // The old first entry is the anchor: new entries are inserted before it, so the menu shows
        // the suggestions, Add to Dictionary, a separator and then the standard entries.
        QAction *first = menu->actions().value(0);
        const QStringList suggestions = TSpellChecker::Instance().Suggestions(word);
        for (const QString &suggestion : suggestions.mid(0, 8)) {
            QAction *action = new QAction(suggestion, menu.get());
            // The copied cursor keeps the word selected, so the insertion replaces that word
            // wherever the caret is. The lambda is mutable because insertText changes its copy.
            connect(
                action, &QAction::triggered, this, [cursor, suggestion]() mutable { cursor.insertText(suggestion); });
            menu->insertAction(first, action);
        }
        QAction *add = new QAction(QStringLiteral("Add to Dictionary"), menu.get());
        connect(add, &QAction::triggered, this, [this, word] {
            TSpellChecker::Instance().AddToUserDictionary(word);
            // The whole document is checked again so that its marks follow the changed dictionary,
            // not just the word clicked.
            if (FHighlighter)
                FHighlighter->rehighlight();
        });
        menu->insertAction(first, add);
        menu->insertSeparator(first);
    }
    menu->exec(FEditor->viewport()->mapToGlobal(APosition));
}

// ---- Files ------------------------------------------------------------------------------------------

// A file the user chose: a text the reader refuses is reported here, the document stays as it was.
void TfraRichTextEditor::LoadChosenFile(const QString &AFileName)
{
    try {
        LoadFromFile(AFileName);
    } catch (const Exception &e) {
        ShowErrorMessage(
            QStringLiteral("The file \"%1\" could not be loaded: %2").arg(AFileName, QString::fromUtf8(e.what())));
    }
}

QString TfraRichTextEditor::ContentCaption() const
{
    const QString name = FContentName.trimmed();
    return name.isEmpty() ? QStringLiteral("Current text") : name;
}

void TfraRichTextEditor::NewText()
{
    // Asks only when there is something to lose: an empty text, a placeholder or an unmodified
    // text is cleared at once. Any answer but mrYes keeps the text.
    if (!IsEmpty() && IsModified()
        && AskConfirmation(QStringLiteral("%1 will be cleared. Do you want to continue?").arg(ContentCaption()),
               QStringLiteral("Clear text"), QStringLiteral("Keep text"))
            != mrYes)
        return;
    Clear();
    FFileName.clear();
}

void TfraRichTextEditor::OpenFile()
{
    // The question comes before the file dialog, but the text stays in place until LoadChosenFile
    // replaces it, so cancelling the dialog loses nothing.
    if (!IsEmpty() && IsModified()
        && AskConfirmation(QStringLiteral("%1 will be overwritten. Do you want to continue?").arg(ContentCaption()),
               QStringLiteral("Overwrite text"), QStringLiteral("Keep text"))
            != mrYes)
        return;
    const QString file = FPlainTextOnly
        ? TVdcPathDialogManager::Instance().ExecuteCustomOpenDialog(dtLocExport, QString(),
            QStringLiteral("Load text from file"), QStringLiteral("txt"), QStringLiteral("*.txt|*.txt"))
        : TVdcPathDialogManager::Instance().ExecuteCustomOpenDialog(dtLocExport, QString(),
            QStringLiteral("Load text from file"), QStringLiteral("rtf"),
            QStringLiteral("*.rtf|*.rtf|*.txt|*.txt|*.htm|*.htm|*.html|*.html|*.md|*.md"));
    if (!file.isEmpty())
        LoadChosenFile(file);
}

void TfraRichTextEditor::SaveAs()
{
    const QString file = FPlainTextOnly
        ? TVdcPathDialogManager::Instance().ExecuteCustomSaveDialog(dtLocExport, FFileName,
            QStringLiteral("Save text to file"), QStringLiteral("txt"),
            QStringLiteral("*.txt|*.txt|*.rtf|*.rtf|*.htm|*.htm|*.html|*.html|*.md|*.md"))
        : TVdcPathDialogManager::Instance().ExecuteCustomSaveDialog(dtLocExport, FFileName,
            QStringLiteral("Save text to file"), QStringLiteral("rtf"),
            QStringLiteral("*.rtf|*.rtf|*.txt|*.txt|*.htm|*.htm|*.html|*.html|*.md|*.md"));
    if (!file.isEmpty())
        SaveToFile(file);
}

bool TfraRichTextEditor::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // The focus means that the user may start to write, so the placeholder goes; the event itself
    // is passed on to the editor.
    if (AObject == FEditor && AEvent->type() == QEvent::FocusIn) {
        RemovePlaceholder();
    } else if (AObject == FModifiedLabel && AEvent->type() == QEvent::MouseButtonRelease) {
        // Clicking the indicator saves through the owner's handler, or asks for a file.
        if (FOnSaveEvent)
            Save();
        else
            SaveAs();
        return true;
    }
    return TfraBase::eventFilter(AObject, AEvent);
}

// ---- Value helpers ----------------------------------------------------------------------------------

void TfraRichTextEditor::Clear()
{
    RemovePlaceholder();
    {
        // The clearing itself is silent, so that the owner is told once, below, and not by the
        // document's signals in between.
        const QScopedValueRollback internal(FInternalEvent, true);
        FEditor->clear();
    }
    // For a value editor, emptying the text is an edit: the text-change event fires, and the
    // modify event too unless the mark is already set. The guard above has ended by then, since
    // both handlers do nothing while it is set. Elsewhere the empty text counts as unmodified.
    if (IsValueEditor) {
        ContentChanged();
        if (!FModified)
            ModificationChanged(true);
    } else {
        ClearModified();
    }
}

void TfraRichTextEditor::MoveCaretToTheBeginning()
{
    FEditor->moveCursor(QTextCursor::Start);
}

void TfraRichTextEditor::MoveCaretToTheEnd()
{
    FEditor->moveCursor(QTextCursor::End);
}

void TfraRichTextEditor::Save()
{
    // The mark is cleared after the handler returns, so a handler that throws leaves the text
    // modified.
    if (FOnSaveEvent)
        FOnSaveEvent(this);
    ClearModified();
}

void TfraRichTextEditor::HideCaret()
{
    FHideCaret = true;
    ApplyLock(FEditor->isReadOnly());
}

// Unlike LoadFromFile, this turns damaged RTF into a message and false. It leaves FFileName alone
// and does not clear the modified mark, because the file's text becomes part of the current
// document.
bool TfraRichTextEditor::InsertFile(const QString &AFileName)
{
    QString extension;
    QByteArray data;
    if (!ReadEditorFile(AFileName, extension, data))
        return false;
    // Read into a document of its own first: a file that cannot be read inserts nothing.
    QTextDocument read;
    try {
        if (extension == QLatin1String("rtf"))
            LoadRtf(read, data);
        else if (extension == QLatin1String("md"))
            read.setMarkdown(QString::fromUtf8(data));
        else if (extension == QLatin1String("txt"))
            read.setPlainText(QString::fromUtf8(data));
        else
            read.setHtml(QString::fromUtf8(data));
    } catch (const ERtfError &e) {
        ShowWarningMessage(QStringLiteral("The file cannot be read: ") + QString::fromUtf8(e.what()));
        return false;
    }
    RemovePlaceholder();
    // Pictures are document resources: the editor's document needs them under the same names.
    for (QTextBlock block = read.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const QTextCharFormat f = it.fragment().charFormat(); f.isImageFormat()) {
                const QUrl name(f.toImageFormat().name());
                FEditor->document()->addResource(
                    QTextDocument::ImageResource, name, read.resource(QTextDocument::ImageResource, name));
            }
    FEditor->textCursor().insertFragment(QTextDocumentFragment(&read));
    AddRecentDocument(AFileName);
    return true;
}

// ---- Printing ---------------------------------------------------------------------------------------

bool TfraRichTextEditor::PrintTo(QPrinter &APrinter) const
{
    // Applies the stored page layout to the printer, so a caller that wants other settings must
    // put them into FPageLayout first. The result is false when the printer ends in its error
    // state.
    APrinter.setPageLayout(FPageLayout);
    // A copy at the unzoomed size: the zoom only scales the screen.
    std::unique_ptr<QTextDocument> copy(FEditor->document()->clone());
    QFont font = copy->defaultFont();
    font.setPointSizeF(FBaseFontSize);
    copy->setDefaultFont(font);
    if (IsShowingPlaceholder())
        copy->clear();
    copy->print(&APrinter);
    return APrinter.printerState() != QPrinter::Error;
}

void TfraRichTextEditor::PrintDocument()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(FPageLayout);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Stored before printing, because PrintTo sets FPageLayout on the printer and would otherwise
    // undo what the user chose in the dialog. The choice also serves the next print.
    FPageLayout = printer.pageLayout();
    BeginHourglass();
    const bool printed = PrintTo(printer);
    EndHourglass();
    if (!printed)
        ShowErrorMessage(QStringLiteral("The document could not be printed. Check the printer and try again."));
}

void TfraRichTextEditor::PrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(FPageLayout);
    QPrintPreviewDialog dialog(&printer, this);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *APrinter) {
        // The preview's own page settings win over the stored ones while it is open.
        const QPageLayout stored = FPageLayout;
        // PrintTo reads the member, so the preview's layout is lent to it for one call and the
        // stored one is put back.
        FPageLayout = APrinter->pageLayout();
        PrintTo(*APrinter);
        FPageLayout = stored;
    });
    dialog.exec();
    FPageLayout = printer.pageLayout();
}

void TfraRichTextEditor::PageSetup()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(FPageLayout);
    QPageSetupDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        FPageLayout = printer.pageLayout();
}

// ---- Recent documents -------------------------------------------------------------------------------

QStringList TfraRichTextEditor::RecentDocuments()
{
    return RecentDocumentList();
}

void TfraRichTextEditor::AddRecentDocument(const QString &AFileName)
{
    QStringList &list = RecentDocumentList();
    // The absolute path makes one file one entry whether it was named by a relative or a full
    // path. An entry already there moves to the front, so the list runs from newest to oldest:
    // opening a, b and a again gives a, b.
    const QString path = QFileInfo(AFileName).absoluteFilePath();
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > MaxRecentDocuments)
        list.removeLast();
}

void TfraRichTextEditor::UpdateRecentMenu()
{
    FRecentMenu->clear();
    const QStringList list = RecentDocuments();
    for (const QString &file : list)
        FRecentMenu->addAction(file, this, [this, file] {
            if (FEditor->isReadOnly())
                return;
            if (!IsEmpty() && IsModified()) {
                const QString name
                    = FContentName.trimmed().isEmpty() ? QStringLiteral("Current text") : FContentName.trimmed();
                if (AskConfirmation(QStringLiteral("%1 will be overwritten. Do you want to continue?").arg(name),
                        QStringLiteral("Overwrite text"), QStringLiteral("Keep text"))
                    != mrYes)
                    return;
            }
            LoadChosenFile(file);
        });
    if (list.isEmpty())
        FRecentMenu->addAction(QStringLiteral("(none)"))->setEnabled(false);
}

// ---- Inserts and paragraphs -------------------------------------------------------------------------

void TfraRichTextEditor::MergeBlockFormat(const QTextBlockFormat &AFormat)
{
    RemovePlaceholder();
    // Merging changes just the properties set in AFormat in the selected paragraphs. The refresh
    // is needed because a paragraph format does not raise the signals that CursorMoved is
    // connected to.
    FEditor->textCursor().mergeBlockFormat(AFormat);
    CursorMoved();
}

void TfraRichTextEditor::InsertSymbol()
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Symbol"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *symbols = new QListWidget(&dialog);
    symbols->setViewMode(QListView::IconMode);
    symbols->setGridSize(QSize(32, 32));
    symbols->setResizeMode(QListView::Adjust);
    symbols->setMovement(QListView::Static);
    QFont font = FEditor->currentFont();
    font.setPointSize(14);
    symbols->setFont(font);
    // Built from the font the list shows, so a symbol is offered only if that font supports it.
    // isPrint drops control and format characters inside the ranges, such as U+202A. The codes are
    // all below 0x10000, so each fits into one QChar.
    const QFontMetrics metrics(font);
    // Latin-1, Latin Extended-A, punctuation, currency, letter-like, arrows, mathematics, shapes.
    for (const auto &[from, to] :
        {std::pair {0xA1, 0x17F}, std::pair {0x2010, 0x2044}, std::pair {0x20A0, 0x20BF}, std::pair {0x2100, 0x215E},
            std::pair {0x2190, 0x21FF}, std::pair {0x2200, 0x22FF}, std::pair {0x25A0, 0x25FF}})
        for (char32_t c = char32_t(from); c <= char32_t(to); ++c)
            if (QChar::isPrint(c) && metrics.inFontUcs4(uint(c)))
                symbols->addItem(QString(QChar(c)));
    layout->addWidget(symbols);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(symbols, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    dialog.resize(520, 360);
    if (dialog.exec() != QDialog::Accepted || !symbols->currentItem())
        return;
    RemovePlaceholder();
    FEditor->textCursor().insertText(symbols->currentItem()->text());
}

void TfraRichTextEditor::InsertTextBox()
{
    RemovePlaceholder();
    QTextFrameFormat f;
    f.setBorder(1);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    f.setPadding(6);
    f.setMargin(4);
    QTextCursor cursor = FEditor->textCursor();
    const QString selected = cursor.selectedText();
    cursor.insertFrame(f);
    if (!selected.isEmpty())
        cursor.insertText(selected);
    FEditor->setTextCursor(cursor);
}

// ---- Tables -----------------------------------------------------------------------------------------

namespace {

struct TCellRange {
    int FirstRow, Rows, FirstColumn, Columns;
};

// The selected cells of the table, or the caret's cell when no cells are selected.
TCellRange SelectedCells(const QTextCursor &ACursor, QTextTable *ATable)
{
    TCellRange range {0, 0, 0, 0};
    ACursor.selectedTableCells(&range.FirstRow, &range.Rows, &range.FirstColumn, &range.Columns);
    // Qt reports -1 for the counts when no cells are selected, also when just some text inside one
    // cell is; the test for 0 or less catches that.
    if (range.Rows <= 0) {
        const QTextTableCell cell = ATable->cellAt(ACursor);
        range = {cell.row(), 1, cell.column(), 1};
    }
    return range;
}

} // namespace

bool TfraRichTextEditor::SelectInTable(TTableSelection AWhat)
{
    QTextCursor cursor = FEditor->textCursor();
    QTextTable *table = cursor.currentTable();
    if (!table)
        return false;
    // A copy of the range, which the switch then widens: with the caret in row 2, column 1 of a
    // table of 4 rows and 3 columns, Columns gives rows 0 to 3 of column 1, and Rows gives columns
    // 0 to 2 of row 2.
    auto [firstRow, rows, firstColumn, columns] = SelectedCells(cursor, table);
    switch (AWhat) {
    case TTableSelection::Table:
        firstRow = firstColumn = 0;
        rows = table->rows();
        columns = table->columns();
        break;
    case TTableSelection::Columns:
        firstRow = 0;
        rows = table->rows();
        break;
    case TTableSelection::Rows:
        firstColumn = 0;
        columns = table->columns();
        break;
    case TTableSelection::Cell:
        rows = columns = 1;
        break;
    }
    const QTextTableCell first = table->cellAt(firstRow, firstColumn);
    const QTextTableCell last = table->cellAt(firstRow + rows - 1, firstColumn + columns - 1);
    QTextCursor selection = first.firstCursorPosition();
    // A single cell is selected by its contents, since anchor and caret would otherwise coincide.
    // For several cells it is enough to put the two ends into different cells, as Qt then selects
    // whole cells.
    if (rows == 1 && columns == 1)
        selection.setPosition(first.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    else
        selection.setPosition(last.firstCursorPosition().position(), QTextCursor::KeepAnchor);
    FEditor->setTextCursor(selection);
    return true;
}

void TfraRichTextEditor::CellFormatOfSelection(const std::function<void(QTextTableCellFormat &)> &AChange)
{
    // Hands each selected cell's present format to AChange and writes it back, so what AChange
    // leaves alone is kept. One edit block makes the change one undo step. A merged cell is met at
    // each position it covers, so AChange must give the same result when applied again.
    QTextCursor cursor = FEditor->textCursor();
    QTextTable *table = cursor.currentTable();
    if (!table)
        return;
    auto [firstRow, rows, firstColumn, columns] = SelectedCells(cursor, table);
    cursor.beginEditBlock();
    for (int r = firstRow; r < firstRow + rows; ++r)
        for (int c = firstColumn; c < firstColumn + columns; ++c) {
            QTextTableCell cell = table->cellAt(r, c);
            QTextTableCellFormat f = cell.format().toTableCellFormat();
            AChange(f);
            cell.setFormat(f);
        }
    cursor.endEditBlock();
}

void TfraRichTextEditor::AlignCellContents(QTextCharFormat::VerticalAlignment AAlignment)
{
    CellFormatOfSelection([AAlignment](QTextTableCellFormat &AFormat) { AFormat.setVerticalAlignment(AAlignment); });
}

void TfraRichTextEditor::SetCellBorders(int ASides)
{
    CellFormatOfSelection([ASides](QTextTableCellFormat &AFormat) {
        const auto side = [ASides](int ASide) { return ASides & ASide ? 1.0 : 0.0; };
        const auto style = [ASides](int ASide) {
            return ASides & ASide ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None;
        };
        AFormat.setLeftBorder(side(cbLeft));
        AFormat.setLeftBorderStyle(style(cbLeft));
        AFormat.setTopBorder(side(cbTop));
        AFormat.setTopBorderStyle(style(cbTop));
        AFormat.setRightBorder(side(cbRight));
        AFormat.setRightBorderStyle(style(cbRight));
        AFormat.setBottomBorder(side(cbBottom));
        AFormat.setBottomBorderStyle(style(cbBottom));
        AFormat.setBorderBrush(QColor(Qt::black));
    });
}

void TfraRichTextEditor::SplitTable()
{
    QTextCursor cursor = FEditor->textCursor();
    QTextTable *table = cursor.currentTable();
    if (!table)
        return;
    const int row = table->cellAt(cursor).row();
    const int rows = table->rows();
    if (row == 0)
        return;
    cursor.beginEditBlock();
    // In a table of 5 rows and 3 columns with the caret in row 2, rows 2 to 4 are selected and
    // copied; then removeRows(2, 3) leaves rows 0 and 1. The copy must come first, since the
    // removal destroys the cells.
    QTextCursor lower = table->cellAt(row, 0).firstCursorPosition();
    lower.setPosition(
        table->cellAt(rows - 1, table->columns() - 1).firstCursorPosition().position(), QTextCursor::KeepAnchor);
    const QTextDocumentFragment moved = lower.selection();
    const QTextTableFormat format = table->format();
    table->removeRows(row, rows - row);
    QTextCursor after(FEditor->document());
    // lastPosition still lies inside the table, so one more is the text right behind it. The
    // paragraph inserted there takes the copied rows.
    after.setPosition(table->lastPosition() + 1);
    after.insertBlock();
    after.movePosition(QTextCursor::PreviousBlock);
    after.insertFragment(moved);
    if (QTextTable *second = after.currentTable())
        second->setFormat(format);
    cursor.endEditBlock();
}

void TfraRichTextEditor::SplitCells()
{
    QTextCursor cursor = FEditor->textCursor();
    if (QTextTable *table = cursor.currentTable()) {
        const QTextTableCell cell = table->cellAt(cursor);
        // Divides a merged cell back into cells of 1 by 1; a cell that spans just itself has
        // nothing to split.
        table->splitCell(cell.row(), cell.column(), 1, 1);
    }
}

namespace {

QTextCursor CellContents(const QTextTableCell &ACell)
{
    QTextCursor cursor = ACell.firstCursorPosition();
    // Runs from the cell's first to its last position, so the selection covers the contents
    // without the cell itself, and replacing it leaves the table's structure alone.
    cursor.setPosition(ACell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace

void TfraRichTextEditor::SortTable(bool ADescending, bool AHeaderRow)
{
    QTextCursor cursor = FEditor->textCursor();
    QTextTable *table = cursor.currentTable();
    if (!table)
        return;
    const int column = table->cellAt(cursor).column();
    // With a header, row 0 stays out: cells and keys start at table row 1, so index i in them
    // stands for table row first + i.
    const int first = AHeaderRow ? 1 : 0;
    const int rows = table->rows();
    const int columns = table->columns();
    // cellAt returns the same merged cell for each position it spans, so its contents would be
    // copied more than once. Such a table is refused before anything is changed.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (const QTextTableCell cell = table->cellAt(r, c); cell.rowSpan() > 1 || cell.columnSpan() > 1) {
                ShowWarningMessage(
                    QStringLiteral("A table with merged cells cannot be sorted. Split the cells first."));
                return;
            }
    QVector<QVector<QTextDocumentFragment>> cells;
    QVector<int> order;
    QStringList keys;
    for (int r = first; r < rows; ++r) {
        // The contents are copied as fragments before anything is written, because the rows are
        // overwritten in place below; a fragment also keeps the text's formats.
        QVector<QTextDocumentFragment> row;
        for (int c = 0; c < columns; ++c)
            row.append(CellContents(table->cellAt(r, c)).selection());
        cells.append(row);
        keys.append(row.at(column).toPlainText());
        order.append(int(order.size()));
    }
    // Sorts row numbers, not the rows. Keys are compared as text without regard to case, by the
    // locale's rules: "b", "A", "c" ascending give the order 1, 0, 2. Both directions use a strict
    // comparison, so rows with equal keys keep their order either way.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int compared = keys.at(a).toLower().localeAwareCompare(keys.at(b).toLower());
        return ADescending ? compared > 0 : compared < 0;
    });
    cursor.beginEditBlock();
    for (int i = 0; i < order.size(); ++i)
        for (int c = 0; c < columns; ++c) {
            QTextCursor target = CellContents(table->cellAt(first + i, c));
            target.removeSelectedText();
            target.insertFragment(cells.at(order.at(i)).at(c));
        }
    cursor.endEditBlock();
}

void TfraRichTextEditor::ConvertTableToText()
{
    QTextCursor cursor = FEditor->textCursor();
    QTextTable *table = cursor.currentTable();
    if (!table)
        return;
    QStringList lines;
    for (int r = 0; r < table->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // A merged cell is returned for each position it covers but reports its upper left
            // one, so its text is taken once. Line breaks inside a cell become blanks, since a
            // line break ends a row in the result.
            if (cell.row() == r && cell.column() == c)
                cells.append(CellContents(cell).selection().toPlainText().replace(QLatin1Char('\n'), QLatin1Char(' ')));
        }
        lines.append(cells.join(QLatin1Char('\t')));
    }
    cursor.beginEditBlock();
    // Worked out before the removal, which deletes the table object; one before the first cell's
    // start is the place of the table itself.
    const int position = table->firstPosition() - 1;
    table->removeRows(0, table->rows());
    QTextCursor at(FEditor->document());
    at.setPosition(position);
    // A table with a and b above c and d becomes two paragraphs, the first with a and b and the
    // second with c and d, separated by tabs; insertText starts a new paragraph at each line feed.
    at.insertText(lines.join(QLatin1Char('\n')));
    cursor.endEditBlock();
}

void TfraRichTextEditor::ShowTableProperties()
{
    QTextTable *table = FEditor->textCursor().currentTable();
    if (!table)
        return;
    QTextTableFormat format = table->format();
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Table Properties"));
    auto *form = new QFormLayout(&dialog);
    const auto spin = [&dialog](int AMax, double AValue, const QString &ASuffix) {
        auto *box = new QSpinBox(&dialog);
        box->setRange(0, AMax);
        box->setValue(qRound(AValue));
        box->setSuffix(ASuffix);
        return box;
    };
    // The value 0 stands for automatic width and is shown as that word; a width that is not given
    // as a percentage is shown the same way.
    auto *width = spin(100, format.width().type() == QTextLength::PercentageLength ? format.width().rawValue() : 0,
        QStringLiteral(" %"));
    width->setSpecialValueText(QStringLiteral("Automatic"));
    auto *border = spin(20, format.border(), QStringLiteral(" px"));
    auto *padding = spin(50, format.cellPadding(), QStringLiteral(" px"));
    auto *spacing = spin(50, format.cellSpacing(), QStringLiteral(" px"));
    form->addRow(QStringLiteral("Width:"), width);
    form->addRow(QStringLiteral("Border width:"), border);
    form->addRow(QStringLiteral("Cell padding:"), padding);
    form->addRow(QStringLiteral("Cell spacing:"), spacing);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return;
    format.setWidth(width->value() > 0 ? QTextLength(QTextLength::PercentageLength, width->value()) : QTextLength());
    format.setBorder(border->value());
    format.setBorderStyle(
        border->value() > 0 ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
    format.setCellPadding(padding->value());
    format.setCellSpacing(spacing->value());
    table->setFormat(format);
}

// ---- Bars and ribbon --------------------------------------------------------------------------------

void TfraRichTextEditor::SetVisibleBars(int ABars)
{
    FVisibleBars = ABars & btAll;
    ApplyVisibleBars();
}

void TfraRichTextEditor::ApplyVisibleBars()
{
    // In the ribbon state the menu and the three tool bars are hidden whatever was chosen, and the
    // status bar alone follows the choice. Otherwise the font and format bars are left to
    // UpdateToolbarState, as they also depend on plain-only mode.
    FMainMenu->setVisible(!FRibbonMergedOrUnmerged && (FVisibleBars & btMainMenu));
    FStatusBar->setVisible(FVisibleBars & btStatusBar);
    if (FRibbonMergedOrUnmerged) {
        FShortcutsBar->hide();
        FFontBar->hide();
        FFormatBar->hide();
    } else {
        FShortcutsBar->setVisible(FVisibleBars & btShortcutsBar);
        UpdateToolbarState();
    }
}

// A bar item that shows the action's caption and state and triggers it.
TBarItem *TfraRichTextEditor::MirrorAction(QAction *AAction)
{
    // An action with a menu becomes a sub-item filled by MirrorMenu, which calls back here for the
    // entries, so nested menus are copied to any depth. FBarManager must exist by then;
    // MergeToolBars creates it.
    if (QMenu *menu = AAction->menu()) {
        auto *sub = new TBarSubItem(FBarManager);
        sub->setObjectName(menu->objectName());
        sub->SetCaption(AAction->text());
        MirrorMenu(sub, menu);
        // The menu's own opening logic (enabled sub-menus, recent files) runs before the items show.
        sub->SetOnPopup(TNotifyEventHandler::Create(sub, [this, sub, menu](QObject *) {
            // The Qt menu itself is not opened in the ribbon, so its signal is sent by hand to run
            // the handlers connected to it.
            emit menu->aboutToShow();
            if (menu == FRecentMenu) {
                // The items are collected before Clear drops the links to them and are then
                // deleted. The refilled Qt menu is mirrored anew, so the entries match the present
                // list of files.
                QVector<TBarItem *> old;
                for (const TBarItemLink &link : sub->ItemLinks().Links())
                    old.append(link.Item);
                sub->ItemLinks().Clear();
                qDeleteAll(old);
                MirrorMenu(sub, menu);
            }
        }));
        // Copies the action's state now and at each later change. The sub-item is the connection's
        // context, so the connection ends when the item is destroyed.
        const auto sync = [sub, AAction] {
            sub->SetEnabled(AAction->isEnabled());
            sub->SetVisible(AAction->isVisible() ? ivAlways : ivNever);
        };
        connect(AAction, &QAction::changed, sub, sync);
        sync();
        return sub;
    }
    auto *button = new TBarButton(FBarManager);
    button->setObjectName(AAction->objectName());
    button->SetCaption(AAction->text());
    button->SetHint(AAction->toolTip());
    if (AAction->isCheckable())
        button->SetButtonStyle(bsChecked);
    button->SetOnClick(TNotifyEventHandler::Create(button, [AAction](QObject *) {
        if (AAction->isCheckable())
            AAction->toggle();
        AAction->trigger();
    }));
    const auto sync = [button, AAction] {
        button->SetEnabled(AAction->isEnabled());
        button->SetVisible(AAction->isVisible() ? ivAlways : ivNever);
        button->SetDown(AAction->isChecked());
    };
    connect(AAction, &QAction::changed, button, sync);
    connect(AAction, &QAction::toggled, button, sync);
    sync();
    return button;
}

void TfraRichTextEditor::MirrorMenu(TBarSubItem *AItem, QMenu *AMenu)
{
    bool beginGroup = false;
    for (QAction *action : AMenu->actions()) {
        if (action->isSeparator()) {
            // A separator becomes a group start on the next item, and one at the top of the menu
            // is dropped. In the File menu the last separator makes Recent start a group.
            beginGroup = AItem->ItemLinks().Count() > 0;
            continue;
        }
        AItem->ItemLinks().Add(MirrorAction(action), beginGroup);
        beginGroup = false;
    }
}

void TfraRichTextEditor::MergeToolBars(int APosition)
{
    if (!FBarManager)
        FBarManager = new TBarManager(this);
    // A second call replaces the bar of the first; it is taken out of the ribbon before it is
    // deleted.
    if (FMenuBar) {
        UnmergeBarFromRibbon(FMenuBar);
        FBarManager->DeleteBar(FMenuBar);
        FMenuBar = nullptr;
    }
    FMenuBar = FBarManager->AddBar(QStringLiteral("Main Menu"), QStringLiteral("dxbMain"));
    FMenuBar->SetAllowCustomizing(false);
    for (QAction *top : FMainMenu->actions()) {
        QMenu *menu = top->menu();
        if (!menu)
            continue;
        // The cast holds because MirrorAction returns a sub-item for an action with a menu, and
        // actions without one were skipped above.
        auto *item = static_cast<TBarSubItem *>(MirrorAction(top));
        // Drop-downs in the ribbon; the other menus spread into large buttons.
        const QString name = menu->objectName();
        item->SetTag(name == QLatin1String("siParagraph") || name == QLatin1String("siInsert")
                    || name == QLatin1String("siTable")
                ? 1
                : 0);
        if (menu == FColorsMenu) {
            // Its action is hidden in the menu bar and the mirrored item has copied that, so it is
            // shown explicitly here.
            item->SetVisible(ivAlways);
        } else if (menu == FFormatMenu) {
            // The ribbon has a Colors menu of its own, so the three colour entries are taken out
            // of Format. The loop runs backwards so that a deletion does not shift the indices
            // still to be visited.
            for (const char *colour : {"bsiTextColor", "bbBackgroundColor", "actHighlightColor"})
                for (int i = item->ItemLinks().Count() - 1; i >= 0; --i)
                    if (item->ItemLinks().Item(i)->objectName() == QLatin1String(colour))
                        item->ItemLinks().Delete(i);
        }
        FMenuBar->ItemLinks().Add(item);
    }
    // Set before the merge so that the frame's own bars disappear. If the merge fails, the bar is
    // taken out again, the flag and the bars go back to their former state, and the exception goes
    // on to the caller.
    FRibbonMergedOrUnmerged = true;
    ApplyVisibleBars();
    try {
        MergeBarIntoRibbon(FMenuBar, APosition, true);
    } catch (...) {
        UnmergeBarFromRibbon(FMenuBar);
        FRibbonMergedOrUnmerged = false;
        ApplyVisibleBars();
        throw;
    }
}

// ---- Font dialog ------------------------------------------------------------------------------------

void TfraRichTextEditor::ShowFontDialog()
{
    const QTextCharFormat current = FEditor->textCursor().charFormat();
    TDialogFont font {
        FEditor->currentFont(), current.foreground().style() != Qt::NoBrush ? current.foreground().color() : QColor()};
    TFontExtraOpts options;
    options.ScriptCapability = true;
    options.AllCapsCapability = true;
    options.UnderlineColorCapability = true;
    options.Superscript = current.verticalAlignment() == QTextCharFormat::AlignSuperScript;
    options.Subscript = current.verticalAlignment() == QTextCharFormat::AlignSubScript;
    options.AllCaps = current.fontCapitalization() == QFont::AllUppercase;
    options.UnderlineColor = current.underlineColor();
    if (ShowModernFontDialogEx(FEditor, &font, options) != mrOk)
        return;
    // Each property is set explicitly, also to off, because a merge leaves unset properties as
    // they were: without an explicit false the dialog could not remove italic from a text.
    QTextCharFormat f;
    f.setFontFamilies(QStringList {font.Font.family()});
    f.setFontPointSize(font.Font.pointSizeF());
    f.setFontWeight(font.Font.bold() ? QFont::Bold : QFont::Normal);
    f.setFontItalic(font.Font.italic());
    f.setFontUnderline(font.Font.underline());
    f.setFontStrikeOut(font.Font.strikeOut());
    f.setFontCapitalization(options.AllCaps ? QFont::AllUppercase : QFont::MixedCase);
    f.setForeground(font.Color.isValid() ? QBrush(font.Color) : QBrush()); // no brush: the default colour
    f.setVerticalAlignment(options.Superscript ? QTextCharFormat::AlignSuperScript
            : options.Subscript                ? QTextCharFormat::AlignSubScript
                                               : QTextCharFormat::AlignNormal);
    f.setUnderlineColor(options.UnderlineColor);
    MergeCharFormat(f);
    CursorMoved();
}

} // namespace bcv
