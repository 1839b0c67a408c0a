/*
 * Links diagram boxes to actions through two hashes keyed by the upper case caption, one for boxes
 * and one for actions. The constructor registers the boxes and hooks the charts' callbacks;
 * AddObjectAction then binds actions, and a box without one counts as disabled. Mouse moves keep
 * FObjectUnderCursor, shared by all the charts, and highlight that box, while a selection executes
 * its action. Action changes are not observed here, so RefreshObjectsStates has to be called after
 * actions are enabled, disabled, shown or hidden. Colours come from the application palette and
 * are read again by RefreshColorScheme.
 */
#include "app/dashboard/ShortcutsController.h"

#include "app/dashboard/FlowChart.h"
#include "foundation/core/Exception.h"
#include "gui/VdcMainForm.h"
#include "platform/widgets/Action.h"

#include <QApplication>
#include <QGraphicsLineItem>
#include <QImage>
#include <QPalette>

namespace bcv {

QColor ContrastTextColor(const QColor &AColor)
{
    const QColor rgb = AColor.toRgb();
    const double luminance = (0.299 * rgb.red() + 0.587 * rgb.green() + 0.114 * rgb.blue()) / 255;
    // Mid grey 128 has luminance 0.50, and 1 - 0.50 is not below 0.4, so it gets white text; grey
    // 160 has 0.63, leaving 0.37, and gets black.
    return 1 - luminance < 0.4 ? QColor(Qt::black) : QColor(Qt::white);
}

namespace {

/// Grey scale, then faded towards white.
QPixmap DisabledPicture(const QPixmap &APicture)
{
    // The cast to QRgb below needs exactly 32 bits per pixel with alpha not premultiplied, which
    // this format guarantees.
    QImage image = APicture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            // Half the distance to white is added: black 0 becomes 127, 100 becomes 177 and 255
            // stays. Alpha drops to two thirds, 255 to 170.
            const int faded = grey + (255 - grey) / 2;
            line[x] = qRgba(faded, faded, faded, qAlpha(line[x]) * 2 / 3);
        }
    }
    return QPixmap::fromImage(image);
}

} // namespace

TShortcutsController::TShortcutsController(const QList<TFlowChart *> &AFlowCharts)
{
    for (TFlowChart *chart : AFlowCharts) {
        FFlowCharts.append(chart);
        chart->SetOnMouseMove([this](TFlowChart *AChart, const QPoint &APos) { FlowChartMouseMove(AChart, APos); });
        chart->SetOnSelection(
            [this](TFlowChart *AChart, TFlowChartShape *AShape) { return FlowChartSelection(AChart, AShape); });
        for (int i = 0; i < chart->ShapeCount(); ++i) {
            TFlowChartShape *shape = chart->Shape(i);
            const QString key = shape->Caption().toUpper();
            // Captions differing only in case clash too, since both hashes use the upper case form
            // as key.
            if (FShortcutObjects.contains(key))
                throw Exception(QStringLiteral("Error in TShortcutsController.InitializeOnCreate: a shortcut with the "
                                               "name \"%1\" already exists")
                                    .arg(shape->Caption()));
            FShortcutObjects.insert(key, shape);
            if (!shape->Picture().isNull())
                FOriginalPictures.insert(shape, shape->Picture());
        }
    }
    ReadColorScheme();
}

TShortcutsController::~TShortcutsController()
{
    // The charts outlive the controller and their callbacks capture this, so they must be cleared
    // before it goes.
    for (TFlowChart *chart : FFlowCharts) {
        chart->SetOnMouseMove({});
        chart->SetOnSelection({});
    }
}

void TShortcutsController::AddObjectAction(const QString &AObjectCaption, TAction *AAction)
{
    const QString key = AObjectCaption.toUpper();
    TFlowChartShape *shape = FShortcutObjects.value(key);
    if (!shape)
        throw Exception(
            QStringLiteral("Error in TShortcutsController.AddObjectAssociation: There is no such shortcut: \"%1\"")
                .arg(AObjectCaption));
    if (FShortcutActions.contains(key))
        throw Exception(QStringLiteral(
            "Error in TShortcutsController.AddObjectAssociation: Action for shortcut \"%1\" already exists")
                            .arg(AObjectCaption));
    FShortcutActions.insert(key, AAction);
    // Only the disabled look is applied; a box whose action is enabled keeps the look it has.
    if (!IsObjectEnabled(shape))
        SetObjectEnabledLook(shape, false);
}

bool TShortcutsController::IsShortcut(const TFlowChartShape *AShape) const
{
    // Comparing the pointer as well rejects a box of an unregistered chart that merely has the
    // same caption.
    return AShape && FShortcutObjects.value(AShape->Caption().toUpper()) == AShape;
}

bool TShortcutsController::IsObjectEnabled(const TFlowChartShape *AShape) const
{
    if (!IsShortcut(AShape))
        return true;
    TAction *action = FShortcutActions.value(AShape->Caption().toUpper());
    // A hidden action disables its box just like a disabled one.
    return action && action->isEnabled() && action->isVisible();
}

void TShortcutsController::FlowChartMouseMove(TFlowChart *AChart, const QPoint &APos)
{
    TFlowChartShape *shape = AChart->ShapeAt(APos);
    if (!shape) {
        if (FObjectUnderCursor)
            HighlightObject(FObjectUnderCursor, false);
        FObjectUnderCursor = nullptr;
        AChart->viewport()->unsetCursor();
        return;
    }
    if (shape == FObjectUnderCursor)
        return;
    if (FObjectUnderCursor)
        HighlightObject(FObjectUnderCursor, false);
    // Disabled boxes are remembered as well, so further moves inside the same box return early
    // above.
    FObjectUnderCursor = shape;
    if (IsShortcut(shape) && IsObjectEnabled(shape)) {
        AChart->viewport()->setCursor(Qt::PointingHandCursor);
        HighlightObject(shape, true);
    } else {
        AChart->viewport()->unsetCursor();
    }
}

bool TShortcutsController::FlowChartSelection(TFlowChart *AChart, TFlowChartShape *AShape)
{
    Q_UNUSED(AChart);
    if (AShape)
        ExecuteObject(AShape);
    return false;
}

void TShortcutsController::ExecuteObject(TFlowChartShape *AShape)
{
    if (!IsShortcut(AShape) || !IsObjectEnabled(AShape))
        return;
    // The highlight goes before the action runs. FObjectUnderCursor stays set, so the box lights
    // up again only after the pointer has left it and come back.
    if (FObjectUnderCursor)
        HighlightObject(FObjectUnderCursor, false);
    FShortcutActions.value(AShape->Caption().toUpper())->Execute();
}

void TShortcutsController::HighlightObject(TFlowChartShape *AShape, bool AOn)
{
    // Disabled boxes are skipped in both directions; SetObjectEnabledLook removes the highlight
    // from a box that became disabled under the cursor.
    if (!IsShortcut(AShape) || !IsObjectEnabled(AShape))
        return;
    if (AOn) {
        AShape->SetHighlight(true, FSelBorderColor, FSelBackgroundColor);
        AShape->SetTextColor(FSelTextColor);
    } else {
        AShape->SetHighlight(false);
        AShape->SetTextColor(FEnabledObjectTextColor);
    }
}

void TShortcutsController::SetObjectEnabledLook(TFlowChartShape *AShape, bool AEnabled)
{
    AShape->SetTextColor(AEnabled ? FEnabledObjectTextColor : FDisabledObjectTextColor);
    if (!AEnabled && AShape == FObjectUnderCursor) {
        AShape->FlowChart()->viewport()->unsetCursor();
        AShape->SetHighlight(false);
    }
    // The grey picture is made from the stored original each time, so repeated refreshes do not
    // fade it further and enabling restores it exactly.
    const auto original = FOriginalPictures.constFind(AShape);
    if (original != FOriginalPictures.cend())
        AShape->SetPicture(AEnabled ? *original : DisabledPicture(*original));
}

void TShortcutsController::RefreshObjectsStates()
{
    for (TFlowChart *chart : FFlowCharts) {
        chart->setUpdatesEnabled(false);
        for (int i = 0; i < chart->ShapeCount(); ++i) {
            TFlowChartShape *shape = chart->Shape(i);
            // An enabled box that is highlighted is left alone, since the normal text colour would
            // replace its selection colour.
            if (IsShortcut(shape) && !(shape->Highlighted() && IsObjectEnabled(shape)))
                SetObjectEnabledLook(shape, IsObjectEnabled(shape));
        }
        chart->setUpdatesEnabled(true);
    }
}

void TShortcutsController::RefreshColorScheme()
{
    // Reading comes first because applying uses the stored colours; pictures do not depend on the
    // palette and are not redone.
    ReadColorScheme();
    ApplyColorScheme();
}

void TShortcutsController::ReadColorScheme()
{
    const QPalette palette = QApplication::palette();
    FBackgroundColor = palette.color(QPalette::Base);
    FEnabledObjectTextColor = palette.color(QPalette::Text);
    FDisabledObjectTextColor
        = TVdcMainForm::IsSkinApplied() ? palette.color(QPalette::Disabled, QPalette::Text) : QColor(0xA4, 0xA0, 0xA0);
    FSelBorderColor = palette.color(QPalette::Mid);
    FSelBackgroundColor = palette.color(QPalette::Highlight);
    FSelTextColor = ContrastTextColor(FSelBackgroundColor);
    // White as the contrast colour means a dark background, which gets the lighter arrows; a light
    // one gets the darker grey.
    FArrowColor = ContrastTextColor(FBackgroundColor) == QColor(Qt::white) ? QColor(0xC0, 0xC0, 0xC0)
                                                                           : QColor(0x80, 0x80, 0x80);
}

void TShortcutsController::ApplyColorScheme()
{
    for (TFlowChart *chart : FFlowCharts) {
        chart->SetChartColor(FBackgroundColor);
        for (int i = 0; i < chart->ShapeCount(); ++i) {
            TFlowChartShape *shape = chart->Shape(i);
            if (!shape->Highlighted())
                shape->SetTextColor(IsObjectEnabled(shape) ? FEnabledObjectTextColor : FDisabledObjectTextColor);
        }
        for (int i = 0; i < chart->ConnectionCount(); ++i)
            if (chart->Connection(i).Line->isVisible())
                chart->Connection(i).SetColor(FArrowColor);
    }
}

} // namespace bcv
