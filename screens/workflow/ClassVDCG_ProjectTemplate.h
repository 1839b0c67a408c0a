// The radio buttons of the project templates that fill the top of the create-project window, laid out
// in as many columns as the window's width allows. Rebuilding keeps the checked template by id.
#pragma once

#include "gui/RadioButtonView.h"
#include "platform/widgets/RadioButton.h"

#include <QList>
#include <functional>
#include <memory>

class QHBoxLayout;

namespace bcv {

class TDBC_Factory;

/// Main thread; owned by the manager it registers with. The buttons live in borderless columns inside
/// AParentLayoutControl (whose layout it sets). It follows the form's resizes while it lives.
class TInputControlGroup_ProjectTemplates : public TInputControlGroup_RadioButtons
{
public:
    /// The chosen template's id, or 0 when none is chosen.
    using TOnChange = std::function<void(qint64 AProjectTemplateID)>;

    TInputControlGroup_ProjectTemplates(TDBC_Factory *AFactory, QWidget *AForm,
        TInputControlManager *AInputControlManager, QWidget *AParentLayoutControl, int ARadioButtonGroupIndex);
    ~TInputControlGroup_ProjectTemplates() override;
    static TInputControlGroup_ProjectTemplates *Create(TDBC_Factory *AFactory, QWidget *AForm,
        TInputControlManager *AInputControlManager, QWidget *AParentLayoutControl, int ARadioButtonGroupIndex);

    /// One button per template that is neither deleted nor disabled, by name; the template checked
    /// before is checked again, else the handler hears 0.
    void Build();
    /// Lays the buttons out for the form's current width.
    void RecreateLayouts();
    void SetOnChange(TOnChange AHandler) { FOnChange = std::move(AHandler); }

    /// Checks the template's button (0 or an id without button: none) and, with ATriggerEvents, tells the
    /// handler.
    void SetProjectTemplateID(qint64 AProjectTemplateID, bool ATriggerEvents);
    /// The checked template's id; 0 when none.
    qint64 GetProjectTemplateID() const;
    /// The button of a template, or null.
    TRadioButton *Button(qint64 AProjectTemplateID) const;
    int ColumnCount() const { return FColumnCount; }
    /// The number of buttons in each column.
    QList<int> ColumnSizes() const;
    /// The widest button.
    int MaxButtonWidth() const;
    int DeltaWidth() const { return FDeltaWidth; }

private:
    class TResizeFilter;
    void TemplateClicked(TRadioButton *AButton, bool AChecked);
    void RemoveButtons();

    TDBC_Factory *FFactory;
    int FDeltaWidth = 0;
    int FColumnCount = 0;
    qint64 FSelectedProjectTemplateID = -1;
    QWidget *FParentLayoutControl;
    QHBoxLayout *FParentLayout;
    int FRadioButtonGroupIndex;
    TOnChange FOnChange;
    std::vector<TRadioButtonView *> FViews;
    QList<QWidget *> FColumns;
    std::unique_ptr<TResizeFilter> FResizeFilter;
};

} // namespace bcv
