/*
 * Counts nested shows in one shared number and touches Qt's override cursor stack just on the
 * steps 0 to 1 and 1 to 0, so two shows need two hides.
 */
#include "platform/widgets/Hourglass.h"

#include <QCursor>
#include <QGuiApplication>

namespace bcv {

namespace {
int HourglassCount = 0;
} // namespace

void ShowHourglassCursor()
{
    if (HourglassCount++ == 0 && qGuiApp)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void HideHourglassCursor()
{
    if (HourglassCount == 0)
        return;
    if (--HourglassCount == 0 && qGuiApp)
        QGuiApplication::restoreOverrideCursor();
}

int HourglassCursorCount()
{
    return HourglassCount;
}

} // namespace bcv
