/*
 * Gives index-checked access to a list of screen tips and appends to it; a bad index throws with
 * the valid range in the message.
 */
#include "platform/widgets/ScreenTipRepository.h"

#include "foundation/core/Exception.h"
#include "foundation/text/Format.h"

namespace bcv {

namespace {
[[noreturn]] void RaiseIndex(int AIndex, int ACount)
{
    // With 3 tips the message ends in (0..2), with none in (0..-1).
    throw Exception(Format(QStringLiteral("Screen tip index %d out of bounds (0..%d)"), {AIndex, ACount - 1}));
}
} // namespace

const TScreenTip &TScreenTipRepository::Item(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        RaiseIndex(AIndex, Count());
    return FItems.at(AIndex);
}

TScreenTip &TScreenTipRepository::Item(int AIndex)
{
    if (AIndex < 0 || AIndex >= Count())
        RaiseIndex(AIndex, Count());
    return FItems[AIndex];
}

int TScreenTipRepository::Add(const TScreenTip &ATip)
{
    FItems.append(ATip);
    return Count() - 1;
}

} // namespace bcv
