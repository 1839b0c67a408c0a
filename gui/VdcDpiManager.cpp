/*
 * Keeps one DPI, one scale-icons flag and the list of subscribers in a function-local static, and
 * works out each size from them at the moment of the call, so no caller holds a stale figure.
 * SetDpi alone changes the DPI and the flag. It stores the new values before it fires events or
 * has the main form readjust fonts, because that pass calls back into GetCurrentFontSize and must
 * see the new state.
 */
#include "gui/VdcDpiManager.h"

#include "gui/VdcMainForm.h"

#include <cmath>

namespace bcv {

namespace {

struct TDpiState {
    int CurrentDpi = BaseDpi;
    bool ScaleIcons = false;
    int ReverseDpi = 0;
    bool ToolkitQueryAt96 = false;
    TStdMulticastEvent<int, double> DpiChangedEvent;
};

TDpiState &State()
{
    static TDpiState state;
    return state;
}

// Halves to even, as the program's sizes were computed.
int RoundEven(double AValue)
{
    return int(std::nearbyint(AValue));
}

void FireDpiChanged(int ADpi, double AFactor)
{
    State().DpiChangedEvent.FireEvents(ADpi, AFactor);
}

} // namespace

void SetDpi(int ADpi, bool AScaleIcons)
{
    TDpiState &s = State();
    if (ADpi == s.CurrentDpi && AScaleIcons == s.ScaleIcons)
        return;
    s.ScaleIcons = AScaleIcons && ADpi != BaseDpi;
    s.CurrentDpi = ADpi;
    const bool hadReverse = s.ReverseDpi != 0;
    // Undoes the previous scaling first: after 144 DPI the stored reverse value is 64, and 144 ×
    // 64 / 96 gives 96 again. GetToolkitDpi answers 96 while these handlers run.
    if (hadReverse) {
        s.ToolkitQueryAt96 = true;
        FireDpiChanged(s.ReverseDpi, 0.0);
        s.ToolkitQueryAt96 = false;
        TVdcMainForm::ReadjustAllFonts();
    }
    if (!s.ScaleIcons && !hadReverse)
        TVdcMainForm::ReadjustAllFonts();
    const double factor = double(ADpi) / BaseDpi;
    // Going from 96 to 144 with the flag on fires (0, 0.0), resets fonts to size 8, then fires
    // (144, 1.5).
    if (s.ScaleIcons) {
        if (!hadReverse) {
            FireDpiChanged(0, 0.0);
            TVdcMainForm::ReadjustAllFonts();
        }
        FireDpiChanged(ADpi, factor);
        // For 120 DPI this is 9216 / 120 = 76.8, stored as 77, ready for the next SetDpi.
        s.ReverseDpi = RoundEven(double(BaseDpi) * BaseDpi / ADpi);
    } else {
        s.ReverseDpi = 0;
        FireDpiChanged(0, factor);
    }
}

int GetCurrentDpi()
{
    return State().CurrentDpi;
}

bool GetScaleIcons()
{
    return State().ScaleIcons;
}

int GetReverseDpi()
{
    return State().ReverseDpi;
}

void SubscribeDpiChanged(bool ACallNow, const TDpiChangedHandler &AHandler)
{
    TDpiState &s = State();
    s.DpiChangedEvent.Add(AHandler);
    if (ACallNow && AHandler)
        AHandler(s.ScaleIcons ? s.CurrentDpi : 0, double(s.CurrentDpi) / BaseDpi);
}

void UnsubscribeDpiChanged(const TDpiChangedHandler &AHandler)
{
    State().DpiChangedEvent.Remove(AHandler);
}

int GetFontSizeForDpi(int ADpi)
{
    static constexpr struct {
        int Dpi;
        int Size;
    } table[] = {{96, 8}, {108, 9}, {120, 11}, {144, 13}, {168, 14}, {192, 16}, {216, 19}, {240, 21}, {288, 25}};
    // The table wins over the formula: 144 gives 13, not 12. An unlisted 132 gives 11.
    for (const auto &row : table)
        if (row.Dpi == ADpi)
            return row.Size;
    return RoundEven(ADpi * 8.0 / BaseDpi);
}

int GetCurrentFontSize()
{
    return State().ScaleIcons ? 8 : GetFontSizeForDpi(State().CurrentDpi);
}

int GetFontSizeForScaleFactor(bool ASkip, double AFactor)
{
    return ASkip ? 8 : GetFontSizeForDpi(RoundEven(BaseDpi * AFactor));
}

int ScaleByDpi(int AValue)
{
    return RoundEven(double(AValue) * State().CurrentDpi / BaseDpi);
}

int ScaleByDpiUnlessSystemScaled(int AValue)
{
    return State().ScaleIcons ? AValue : ScaleByDpi(AValue);
}

int UnscaleByDpi(int AValue)
{
    return State().ScaleIcons ? RoundEven(double(AValue) * BaseDpi / State().CurrentDpi) : AValue;
}

int ScaleByFactor(bool ASkip, int AValue, double AFactor)
{
    return ASkip || AFactor == 0.0 ? AValue : RoundEven(AValue * AFactor);
}

int GetToolkitDpi()
{
    const TDpiState &s = State();
    return s.ScaleIcons && !s.ToolkitQueryAt96 ? s.CurrentDpi : BaseDpi;
}

int GetBarSystemFontHeight()
{
    // MulDiv rounds half away from zero.
    return -int(std::lround(GetCurrentFontSize() * 96.0 / 72.0));
}

} // namespace bcv
