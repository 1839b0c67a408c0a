/*
 * Shows one radio button per usable template and keeps the chosen template's id across rebuilds.
 * Build drops the old buttons, reads and sorts the templates, creates the new buttons and leaves
 * their placing to RecreateLayouts, which the form's resize events also reach through the filter.
 * The id travels as a property on each button, so clicks, lookups and the restoring of the choice
 * all go through TemplateOf. FSelectedProjectTemplateID is -1 while nothing is chosen, whereas the
 * handler and the getter use 0 for that.
 */
#include "screens/workflow/ClassVDCG_ProjectTemplate.h"

#include "datacache/DBC_Factory.h"
#include "gui/VdcDpiManager.h"
#include "records/workflow/ClassDBC_ProjectTemplateRecord.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace bcv {

namespace {

const char *const kTemplateProperty = "projectTemplateID";

// A button without the property also gives 0, because an invalid QVariant converts to 0.
qint64 TemplateOf(const QWidget *AButton)
{
    return AButton ? AButton->property(kTemplateProperty).toLongLong() : 0;
}

} // namespace

/// Lays the columns out again when the form is resized.
class TInputControlGroup_ProjectTemplates::TResizeFilter : public QObject
{
public:
    explicit TResizeFilter(TInputControlGroup_ProjectTemplates *AGroup) : FGroup(AGroup) { }
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        // Qt sends this event after the form has taken its new size, so RecreateLayouts already
        // reads the new width.
        if (AEvent->type() == QEvent::Resize)
            FGroup->RecreateLayouts();
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    TInputControlGroup_ProjectTemplates *FGroup;
};

TInputControlGroup_ProjectTemplates::TInputControlGroup_ProjectTemplates(TDBC_Factory *AFactory, QWidget *AForm,
    TInputControlManager *AInputControlManager, QWidget *AParentLayoutControl, int ARadioButtonGroupIndex)
    : TInputControlGroup_RadioButtons(AForm, AInputControlManager, AParentLayoutControl),
      FFactory(AFactory),
      FParentLayoutControl(AParentLayoutControl),
      FRadioButtonGroupIndex(ARadioButtonGroupIndex)
{
    FParentLayout = new QHBoxLayout(AParentLayoutControl);
    FParentLayout->setContentsMargins(0, 0, 0, 0);
    FParentLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (AForm) {
        // The width the form needs beside the button area, taken once here. With a form of 800 and
        // an area of 600 it is 200, so a form widened to 1000 later offers 800 to the buttons.
        FDeltaWidth = qMax(0, AForm->contentsRect().width() - AParentLayoutControl->width());
        FResizeFilter = std::make_unique<TResizeFilter>(this);
        AForm->installEventFilter(FResizeFilter.get());
    }
}

TInputControlGroup_ProjectTemplates::~TInputControlGroup_ProjectTemplates()
{
    if (FForm && FResizeFilter)
        FForm->removeEventFilter(FResizeFilter.get());
}

TInputControlGroup_ProjectTemplates *TInputControlGroup_ProjectTemplates::Create(TDBC_Factory *AFactory, QWidget *AForm,
    TInputControlManager *AInputControlManager, QWidget *AParentLayoutControl, int ARadioButtonGroupIndex)
{
    return AInputControlManager->AddGroup(std::make_unique<TInputControlGroup_ProjectTemplates>(
        AFactory, AForm, AInputControlManager, AParentLayoutControl, ARadioButtonGroupIndex));
}

// Remembers the checked template before its button goes, which lets Build check it again. FViews
// holds dangling pointers until it is cleared after the loop.
void TInputControlGroup_ProjectTemplates::RemoveButtons()
{
    for (auto it = FViews.rbegin(); it != FViews.rend(); ++it) {
        TRadioButtonView *view = *it;
        TRadioButton *button = view->RadioButton();
        if (button && button->isChecked())
            FSelectedProjectTemplateID = TemplateOf(button);
        // The view is unlinked and deleted before its button because it refers to that button; the
        // pointer was fetched earlier since the view can no longer be asked.
        Unlink(view);
        InputControlManager()->Delete(view);
        delete button;
    }
    FViews.clear();
    qDeleteAll(FColumns);
    FColumns.clear();
}

void TInputControlGroup_ProjectTemplates::Build()
{
    RemoveButtons();
    struct TEntry {
        QString Name;
        qint64 ID;
    };
    std::vector<TEntry> templates;
    if (FFactory)
        FFactory->GetDBC<TDBC_ProjectTemplates>()->Iterate(true, [&](TDBC_ProjectTemplateRecord *ARecord, bool &) {
            if (!ARecord->GetDeletedValue() && !ARecord->GetIsDisabled())
                templates.push_back({ARecord->GetProjectTemplateName(), ARecord->GetProjectTemplateID()});
        });
    // Case is ignored, and templates with equal names keep the order in which they were read.
    std::stable_sort(templates.begin(), templates.end(),
        [](const TEntry &A, const TEntry &B) { return QString::compare(A.Name, B.Name, Qt::CaseInsensitive) < 0; });
    bool checked = false;
    for (const TEntry &entry : templates) {
        QString caption = entry.Name;
        // Qt takes a single ampersand as a shortcut marker, so "R&D" must be passed as "R&&D" to
        // show up unchanged.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto *button = new TRadioButton(caption, FParentLayoutControl);
        button->setObjectName(QStringLiteral("rbProjectTemplate%1").arg(entry.ID));
        button->setProperty(kTemplateProperty, entry.ID);
        button->setProperty("radioGroupIndex", FRadioButtonGroupIndex);
        button->setFocusPolicy(Qt::NoFocus);
        TRadioButtonView *view = TRadioButtonView::Link(FForm, InputControlManager(), button, FParentLayoutControl);
        view->SetOnChange([this, button](bool AChecked) { TemplateClicked(button, AChecked); });
        Link(view);
        FViews.push_back(view);
        view->Build();
        // Sizing has to come before RecreateLayouts, which derives the columns from the button
        // widths.
        view->SetAutoWidthAndHeight(GetScaleIcons() ? GetCurrentDpi() : 0, double(GetCurrentDpi()) / BaseDpi);
        if (entry.ID == FSelectedProjectTemplateID) {
            // Checked without an event, as a restored choice is no change for the handler.
            view->SetChecked(true, false);
            checked = true;
        }
    }
    RecreateLayouts();
    // Reached when the former template has gone and also on a first build with nothing chosen;
    // both tell the handler 0.
    if (!checked) {
        FSelectedProjectTemplateID = -1;
        if (FOnChange)
            FOnChange(0);
    }
}

int TInputControlGroup_ProjectTemplates::MaxButtonWidth() const
{
    int width = 0;
    for (TRadioButtonView *view : FViews)
        if (view->RadioButton())
            width = qMax(width, view->RadioButton()->width());
    return width;
}

// Works out how many columns fit and spreads the buttons over them from top to bottom, then left
// to right. With 800 available and a widest button of 195, 800 / 200 gives 4 columns; 10 buttons
// then need 3 per column and stand as 3, 3, 3 and 1.
void TInputControlGroup_ProjectTemplates::RecreateLayouts()
{
    if (FViews.empty()) {
        FColumnCount = 0;
        return;
    }
    const int available = (FForm ? FForm->contentsRect().width() : FParentLayoutControl->width()) - FDeltaWidth;
    // At least one column even when the form is narrower than a button; this also keeps the
    // division below from dividing by zero.
    const int columns = qMax(1, available / (MaxButtonWidth() + 5));
    // Most resizes leave the count as it is and need no work. After RemoveButtons FColumns is
    // empty, so new buttons are laid out even if the count is the same.
    if (columns == FColumnCount && !FColumns.isEmpty())
        return;
    FColumnCount = columns;
    // Rounded up, so fewer columns than FColumnCount may be made: 5 buttons for 4 columns give 2
    // per column and thus 3 columns.
    const int perColumn = int((FViews.size() + size_t(columns) - 1) / size_t(columns));
    // The buttons are moved out of the old columns first, since deleting a column would delete its
    // child widgets too.
    for (TRadioButtonView *view : FViews)
        if (view->RadioButton())
            view->RadioButton()->setParent(FParentLayoutControl);
    qDeleteAll(FColumns);
    FColumns.clear();
    for (size_t i = 0; i < FViews.size(); i += size_t(perColumn)) {
        auto *column = new QWidget(FParentLayoutControl);
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        int widest = 0;
        const size_t end = qMin(FViews.size(), i + size_t(perColumn));
        for (size_t j = i; j < end; ++j) {
            TRadioButton *button = FViews[j]->RadioButton();
            layout->addWidget(button, 0, Qt::AlignTop);
            // Changing a widget's parent hides it, so each button must be shown again.
            button->show();
            widest = qMax(widest, button->width());
        }
        // Only full columns get a fixed width with a gap of 25; a shorter last column keeps its
        // natural width.
        if (end - i == size_t(perColumn))
            column->setFixedWidth(widest + 25);
        FParentLayout->addWidget(column, 0, Qt::AlignLeft);
        FColumns << column;
    }
}

QList<int> TInputControlGroup_ProjectTemplates::ColumnSizes() const
{
    QList<int> sizes;
    for (QWidget *column : FColumns)
        sizes << column->layout()->count();
    return sizes;
}

qint64 TInputControlGroup_ProjectTemplates::GetProjectTemplateID() const
{
    return TemplateOf(GetCheckedRadioButton());
}

// Needs the buttons to exist: before Build no id can match, so the stored choice becomes -1 and is
// not picked up by a later Build. The views change silently and the handler is called at most
// once, at the end, with 0 if no button matched.
void TInputControlGroup_ProjectTemplates::SetProjectTemplateID(qint64 AProjectTemplateID, bool ATriggerEvents)
{
    qint64 checked = 0;
    for (TRadioButtonView *view : FViews) {
        const bool match = AProjectTemplateID != 0 && TemplateOf(view->RadioButton()) == AProjectTemplateID;
        view->SetChecked(match, false);
        if (match)
            checked = AProjectTemplateID;
    }
    FSelectedProjectTemplateID = checked != 0 ? checked : -1;
    if (ATriggerEvents && FOnChange)
        FOnChange(checked);
}

TRadioButton *TInputControlGroup_ProjectTemplates::Button(qint64 AProjectTemplateID) const
{
    for (TRadioButtonView *view : FViews)
        if (TemplateOf(view->RadioButton()) == AProjectTemplateID)
            return view->RadioButton();
    return nullptr;
}

// Unchecking is ignored, so moving the choice from one button to another reports just the newly
// checked template.
void TInputControlGroup_ProjectTemplates::TemplateClicked(TRadioButton *AButton, bool AChecked)
{
    const qint64 id = TemplateOf(AButton);
    if (!AChecked || id == 0)
        return;
    FSelectedProjectTemplateID = id;
    if (FOnChange)
        FOnChange(id);
}

} // namespace bcv
