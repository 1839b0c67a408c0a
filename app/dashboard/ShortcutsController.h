// Turns the boxes of one or more diagrams into shortcut buttons bound to actions: hovering an enabled box
// highlights it with the hand cursor, clicking runs its action, and boxes whose action is missing or
// disabled show grey text and a grey picture.
#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QString>

namespace bcv {

class TAction;
class TFlowChart;
class TFlowChartShape;

/// Black or white, whichever reads better on the colour: luminance (0.299 R + 0.587 G + 0.114 B) / 255;
/// black when 1 - luminance is below 0.4.
QColor ContrastTextColor(const QColor &AColor);

/// Main thread. The diagrams and the actions are borrowed and outlive the controller. Box captions are
/// unique across its diagrams, compared in upper case.
class TShortcutsController
{
public:
    /// Registers every box of the diagrams. Raises "Error in TShortcutsController.InitializeOnCreate: a
    /// shortcut with the name "X" already exists" for a repeated caption.
    explicit TShortcutsController(const QList<TFlowChart *> &AFlowCharts);
    ~TShortcutsController();
    TShortcutsController(const TShortcutsController &) = delete;
    TShortcutsController &operator=(const TShortcutsController &) = delete;

    /// Binds the action to the box of the caption. Raises "Error in
    /// TShortcutsController.AddObjectAssociation: There is no such shortcut: "X"" or "... Action for
    /// shortcut "X" already exists".
    void AddObjectAction(const QString &AObjectCaption, TAction *AAction);
    /// Redraws every box as enabled or disabled from its action's current state.
    void RefreshObjectsStates();
    void RefreshColorScheme();

    /// A box of a registered diagram.
    bool IsShortcut(const TFlowChartShape *AShape) const;
    /// For a shortcut: it has an action and that action is enabled; true for any other box.
    bool IsObjectEnabled(const TFlowChartShape *AShape) const;
    TFlowChartShape *ObjectUnderCursor() const { return FObjectUnderCursor; }
    TFlowChartShape *FindShortcut(const QString &ACaption) const { return FShortcutObjects.value(ACaption.toUpper()); }

    QColor BackgroundColor() const { return FBackgroundColor; }
    QColor EnabledObjectTextColor() const { return FEnabledObjectTextColor; }
    QColor DisabledObjectTextColor() const { return FDisabledObjectTextColor; }
    QColor ArrowColor() const { return FArrowColor; }

    /// The diagram handlers (public for the diagrams' callbacks and for tests).
    void FlowChartMouseMove(TFlowChart *AChart, const QPoint &APos);
    bool FlowChartSelection(TFlowChart *AChart, TFlowChartShape *AShape);

private:
    void ExecuteObject(TFlowChartShape *AShape);
    void HighlightObject(TFlowChartShape *AShape, bool AOn);
    void SetObjectEnabledLook(TFlowChartShape *AShape, bool AEnabled);
    void ReadColorScheme();
    void ApplyColorScheme();

    QHash<QString, TAction *> FShortcutActions;
    QHash<QString, TFlowChartShape *> FShortcutObjects;
    QList<TFlowChart *> FFlowCharts;
    /// The original picture of each box that has one.
    QHash<const TFlowChartShape *, QPixmap> FOriginalPictures;
    QColor FBackgroundColor, FEnabledObjectTextColor, FDisabledObjectTextColor, FSelBorderColor, FSelBackgroundColor,
        FSelTextColor, FArrowColor;
    TFlowChartShape *FObjectUnderCursor = nullptr;
};

} // namespace bcv
