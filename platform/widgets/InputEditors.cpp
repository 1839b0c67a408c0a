/*
 * Puts a lockable change handler and a read-only state on top of Qt's input widgets. A Qt signal
 * reaches a lambda or small method, which asks ChangeEventsLocked and then runs the handler if one
 * is set; the list box has handlers but no lock. Several of these signals also fire when code
 * changes a value, so code that fills a form must hold the lock meanwhile. The two text editors
 * work in two stages: typing marks the text as pending, and PostEditValue turns it into a reported
 * value. Item IDs and tags travel in the items' Qt::UserRole data.
 */
#include "platform/widgets/InputEditors.h"

#include <QAbstractItemView>
#include <QAction>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QStyle>
#include <QStylePainter>
#include <QTextBlock>
#include <QTextCursor>

namespace bcv {

// ---- TCheckBox ------------------------------------------------------------------------------------

TCheckBox::TCheckBox(const QString &ACaption, QWidget *AParent) : QCheckBox(ACaption, AParent)
{
    // The toggled signal also comes from setChecked, so a value set by code reaches FOnChange
    // unless the lock is held.
    connect(this, &QCheckBox::toggled, this, [this](bool) {
        if (!ChangeEventsLocked() && FOnChange)
            FOnChange();
    });
}

// Qt calls this for a click or the space key. Refusing the step here blocks the user, while
// setChecked still works on a read-only box.
void TCheckBox::nextCheckState()
{
    if (!FReadOnly)
        QCheckBox::nextCheckState();
}

// ---- TToggleSwitch -------------------------------------------------------------------------------

TToggleSwitch::TToggleSwitch(const QString &ACaption, QWidget *AParent)
    : TCheckBox(ACaption, AParent), FCaption(ACaption)
{
    // The base constructor connected its own toggled slot earlier and Qt runs slots in connection
    // order, so FOnChange runs before the caption shows the new state.
    connect(this, &QCheckBox::toggled, this, [this](bool) { UpdateText(); });
}

void TToggleSwitch::SetStateIndicator(TStateIndicatorKind AKind, const QString &AOffText, const QString &AOnText)
{
    FStateIndicatorKind = AKind;
    FHasStateIndicator = true;
    FOffText = AOffText;
    FOnText = AOnText;
    UpdateText();
}

void TToggleSwitch::SetCaption(const QString &ACaption)
{
    FCaption = ACaption;
    UpdateText();
}

void TToggleSwitch::UpdateText()
{
    if (FStateIndicatorKind != sikText) {
        setText(FCaption);
        return;
    }
    // With the caption "Active" and the on text "Yes", a checked switch shows "Active", two
    // spaces, then "Yes"; without a caption it shows just "Yes".
    const QString state = isChecked() ? FOnText : FOffText;
    setText(FCaption.isEmpty() ? state : FCaption + QStringLiteral("  ") + state);
}

// ---- TComboBoxEdit --------------------------------------------------------------------------------

TComboBoxEdit::TComboBoxEdit(QWidget *AParent) : QComboBox(AParent)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) { Changed(); });
}

void TComboBoxEdit::Changed()
{
    if (!ChangeEventsLocked() && FOnChange)
        FOnChange();
}

void TComboBoxEdit::SetReadOnly(bool AReadOnly)
{
    FReadOnly = AReadOnly;
    // A combo box has a line edit only while it is editable; otherwise lineEdit() is null and the
    // overrides below do the refusing.
    if (lineEdit())
        lineEdit()->setReadOnly(AReadOnly);
}

qint64 TComboBoxEdit::ItemID(int AIndex) const
{
    return AIndex < 0 ? 0 : itemData(AIndex).toLongLong();
}

void TComboBoxEdit::AddItemWithID(const QString &AText, qint64 AID)
{
    addItem(AText, QVariant::fromValue<qint64>(AID));
}

void TComboBoxEdit::InsertItemWithID(int AIndex, const QString &AText, qint64 AID)
{
    insertItem(AIndex, AText, QVariant::fromValue<qint64>(AID));
}

int TComboBoxEdit::IndexOfID(qint64 AID) const
{
    // The isValid test keeps items without an ID out of the search: their empty data would convert
    // to 0 and match a search for ID 0.
    for (int i = 0; i < count(); ++i)
        if (itemData(i).isValid() && itemData(i).toLongLong() == AID)
            return i;
    return -1;
}

void TComboBoxEdit::showPopup()
{
    if (!FReadOnly)
        QComboBox::showPopup();
}

void TComboBoxEdit::keyPressEvent(QKeyEvent *AEvent)
{
    // The handler comes before the read-only test, so its shortcuts also work in a read-only box.
    if (FOnKeyDown && FOnKeyDown(AEvent->key(), AEvent->modifiers())) {
        AEvent->accept();
        return;
    }
    if (FReadOnly) {
        // Keys that would change the selection are refused; Tab and the like pass.
        if (AEvent->key() != Qt::Key_Tab && AEvent->key() != Qt::Key_Backtab)
            return;
    }
    QComboBox::keyPressEvent(AEvent);
}

// Without this a read-only box would change its selection when the wheel turns over it.
void TComboBoxEdit::wheelEvent(QWheelEvent *AEvent)
{
    if (!FReadOnly)
        QComboBox::wheelEvent(AEvent);
}

// ---- TListBox -------------------------------------------------------------------------------------

TListBox::TListBox(QWidget *AParent) : QListWidget(AParent)
{
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *) {
        if (FOnClick)
            FOnClick();
    });
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *) {
        if (FOnDoubleClick)
            FOnDoubleClick();
    });
}

void TListBox::SetReadOnly(bool AReadOnly)
{
    FReadOnly = AReadOnly;
    // NoSelection stops the user from selecting, but the click handlers are still called in a
    // read-only list.
    setSelectionMode(AReadOnly ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
}

void TListBox::AddItemWithID(const QString &AText, qint64 AID)
{
    // Passing the list as the parent already appends the item and gives the list ownership, so no
    // addItem call follows.
    auto *item = new QListWidgetItem(AText, this);
    item->setData(Qt::UserRole, QVariant::fromValue<qint64>(AID));
}

qint64 TListBox::ItemID(int AIndex) const
{
    // item() gives null for an index outside the list, which is answered with 0 like an item
    // without an ID.
    const QListWidgetItem *found = item(AIndex);
    return found ? found->data(Qt::UserRole).toLongLong() : 0;
}

int TListBox::IndexOfID(qint64 AID) const
{
    for (int i = 0; i < count(); ++i)
        if (ItemID(i) == AID)
            return i;
    return -1;
}

void TListBox::keyPressEvent(QKeyEvent *AEvent)
{
    // The handler returns nothing and so cannot hold the key back; the list acts on it afterwards.
    if (FOnKeyDown)
        FOnKeyDown(AEvent->key(), AEvent->modifiers());
    QListWidget::keyPressEvent(AEvent);
}

// ---- TCheckComboBox -------------------------------------------------------------------------------

TCheckComboBox::TCheckComboBox(QWidget *AParent) : QComboBox(AParent)
{
    // The model must be set before the connections below, as dataChanged is taken from this very
    // model. AddCheckItem and SortItems also rely on its type when they cast model().
    setModel(new QStandardItemModel(this));
    connect(view(), &QAbstractItemView::pressed, this, [this](const QModelIndex &AIndex) {
        if (FReadOnly)
            return;
        // A click toggles the item and keeps the list open for the next one.
        SetItemChecked(AIndex.row(), !IsItemChecked(AIndex.row()));
        // Releasing the mouse makes the combo box ask for its popup to close; this flag lets
        // hidePopup ignore that one request.
        FKeepOpen = true;
    });
    connect(model(), &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &, const QModelIndex &, const QList<int> &ARoles) {
            // An empty role list means that anything may have changed, so it counts as a check
            // change; changes that name other roles are passed over.
            if (!ARoles.isEmpty() && !ARoles.contains(Qt::CheckStateRole))
                return;
            setToolTip(DisplayText());
            update();
            if (!ChangeEventsLocked() && FOnChange)
                FOnChange();
        });
}

void TCheckComboBox::AddCheckItem(const QString &AText, qint64 ATag)
{
    auto *item = new QStandardItem(AText);
    item->setData(QVariant::fromValue<qint64>(ATag), Qt::UserRole);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    // The state is set before the item joins the model, so this step sends no dataChanged and
    // adding an item does not look like a check change.
    item->setData(Qt::Unchecked, Qt::CheckStateRole);
    static_cast<QStandardItemModel *>(model())->appendRow(item);
}

qint64 TCheckComboBox::ItemTag(int AIndex) const
{
    return itemData(AIndex, Qt::UserRole).toLongLong();
}

bool TCheckComboBox::IsItemChecked(int AIndex) const
{
    return itemData(AIndex, Qt::CheckStateRole).toInt() == Qt::Checked;
}

// Writing the check state sends the model's dataChanged, which refreshes the tooltip and runs
// FOnChange, also when code makes the call. An unchanged state is not written, so it causes no
// event.
void TCheckComboBox::SetItemChecked(int AIndex, bool AChecked)
{
    if (IsItemChecked(AIndex) != AChecked)
        setItemData(AIndex, AChecked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void TCheckComboBox::SortItems()
{
    // Whole rows move, so tags and check marks stay with their texts, but indexes taken before the
    // sort may now mean other items. The guard keeps FOnChange quiet meanwhile.
    TChangeEventGuard<TCheckComboBox> lock(this);
    auto *items = static_cast<QStandardItemModel *>(model());
    items->setSortRole(Qt::DisplayRole);
    items->sort(0);
}

// Texts follow the row order, not the order of checking: with rows A, B, C and the default
// delimiter, checking C and then A gives "A, C".
QString TCheckComboBox::DisplayText() const
{
    QStringList texts;
    for (int i = 0; i < count(); ++i)
        if (IsItemChecked(i))
            texts << itemText(i);
    return texts.isEmpty() ? FEmptySelectionText : texts.join(FDelimiter);
}

void TCheckComboBox::showPopup()
{
    if (!FReadOnly)
        QComboBox::showPopup();
}

void TCheckComboBox::hidePopup()
{
    // The flag is used up by one call, so the next request, such as a click outside the list,
    // closes the popup.
    if (FKeepOpen) {
        FKeepOpen = false;
        return;
    }
    QComboBox::hidePopup();
}

void TCheckComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Qt would draw the current item's text and icon, which say nothing about the checks, so both
    // are replaced before drawing.
    option.currentText = DisplayText();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// ---- TTextEdit ------------------------------------------------------------------------------------

TTextEdit::TTextEdit(QWidget *AParent) : QLineEdit(AParent)
{
    FErrorIcon = addAction(style()->standardIcon(QStyle::SP_MessageBoxCritical), QLineEdit::TrailingPosition);
    FErrorIcon->setVisible(false);
    // Qt sends textEdited for the user's edits but not for setText, so SetEditValue does not come
    // through here.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &) {
        FValidated = false;
        if (!ChangeEventsLocked() && FOnChange)
            FOnChange();
    });
}

// Takes the value without calling the validator and clears an earlier error. FOnEditValueChanged
// runs even when the value is the same as before, unless events are locked.
void TTextEdit::SetEditValue(const QString &AValue)
{
    FEditValue = AValue;
    FValidated = true;
    FValidationError.clear();
    FErrorIcon->setVisible(false);
    setText(AValue);
    setModified(false);
    if (!ChangeEventsLocked() && FOnEditValueChanged)
        FOnEditValueChanged();
}

// Validates the shown text, then stores and reports it. With the value "10" and "12" typed, a
// passing check makes "12" the value and runs the handler once; posting again returns true without
// a second call. A failed check returns false and leaves the value at "10" with "12" still shown.
// Under a lock the value is stored but not reported.
bool TTextEdit::PostEditValue()
{
    FValidationError.clear();
    if (FOnValidate)
        FOnValidate(text(), FValidationError);
    FErrorIcon->setVisible(!FValidationError.isEmpty());
    FErrorIcon->setToolTip(FValidationError);
    if (!FValidationError.isEmpty())
        return false;
    FValidated = true;
    if (FEditValue == text())
        return true;
    FEditValue = text();
    if (!ChangeEventsLocked() && FOnEditValueChanged)
        FOnEditValueChanged();
    return true;
}

void TTextEdit::focusInEvent(QFocusEvent *AEvent)
{
    QLineEdit::focusInEvent(AEvent);
    if (FOnFocusChanged)
        FOnFocusChanged();
}

void TTextEdit::focusOutEvent(QFocusEvent *AEvent)
{
    QLineEdit::focusOutEvent(AEvent);
    if (FOnFocusChanged)
        FOnFocusChanged();
}

void TTextEdit::keyPressEvent(QKeyEvent *AEvent)
{
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        // Enter ends here, with a failed check too: QLineEdit does not see the key, so
        // returnPressed is not sent and a dialog's default button is not triggered.
        PostEditValue();
        AEvent->accept();
        return;
    }
    QLineEdit::keyPressEvent(AEvent);
}

// ---- TRichTextEdit --------------------------------------------------------------------------------

TRichTextEdit::TRichTextEdit(QWidget *AParent) : QTextEdit(AParent)
{
    connect(this, &QTextEdit::textChanged, this, [this] {
        // A change made under the lock is not marked as unposted either, so text loaded by code is
        // not reported later when the focus leaves.
        if (ChangeEventsLocked())
            return;
        FUnposted = true;
        if (FOnTextChange)
            FOnTextChange();
    });
}

bool TRichTextEdit::IsEmpty() const
{
    const QTextDocument *doc = document();
    // One paragraph without text counts as empty; two blank paragraphs do not.
    return doc->isEmpty() || (doc->blockCount() == 1 && doc->firstBlock().text().isEmpty());
}

bool TRichTextEdit::IsModified() const
{
    return document()->isModified();
}

void TRichTextEdit::ClearModified()
{
    document()->setModified(false);
}

void TRichTextEdit::MoveCaretToTheBeginning()
{
    moveCursor(QTextCursor::Start);
}

bool TRichTextEdit::PostEditValue()
{
    if (!FUnposted)
        return true;
    // Cleared before the handler runs, so a handler that posts again returns at once, and a change
    // it makes to the text is marked as a new one.
    FUnposted = false;
    if (!ChangeEventsLocked() && FOnEditValueChanged)
        FOnEditValueChanged();
    return true;
}

void TRichTextEdit::focusOutEvent(QFocusEvent *AEvent)
{
    QTextEdit::focusOutEvent(AEvent);
    PostEditValue();
}

} // namespace bcv
