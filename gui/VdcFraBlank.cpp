/*
 * Gives an empty widget its starting size; later resizing remains possible.
 */
#include "gui/VdcFraBlank.h"

namespace bcv {

TfraBlank::TfraBlank(QWidget *AOwner) : QWidget(AOwner)
{
    resize(320, 240);
}

} // namespace bcv
