// The program's chosen screen DPI and its rules for font sizes and pixel values; every window and
// frame sizes itself through these, not through the toolkit's automatic scaling.
#pragma once

#include "foundation/threads/StdMulticastEvent.h"

namespace bcv {

/// The DPI all sizes in code are written for.
inline constexpr int BaseDpi = 96;

/// A handler of the DPI-changed event: the DPI (0 while the program sizes fonts itself) and the
/// factor DPI / 96 (0.0 while a previous scaling is being undone). A bound method, so that its
/// object can remove it (TMethod::Keyed makes one of a closure).
using TDpiChangedHandler = TMethod<int, double>;

// All functions: main thread only. None throws, except that an exception of a DPI-changed handler
// reaches the caller of SetDpi.

/// Applies a DPI and the scale-icons choice (True: the toolkit scales forms; stored as False at 96).
/// Undoes a previous scaling, re-adjusts the fonts of every window and fires the DPI-changed event.
/// Nothing happens when both equal the current values.
void SetDpi(int ADpi, bool AScaleIcons);
int GetCurrentDpi();
/// The stored scale-icons flag.
bool GetScaleIcons();
/// Round(96 × 96 / DPI) while scaling is on, else 0.
int GetReverseDpi();

/// Adds a handler once (an equal handler already present is not added again). With ACallNow the
/// handler runs at once with (DPI, or 0 when the flag is off; DPI / 96).
void SubscribeDpiChanged(bool ACallNow, const TDpiChangedHandler &AHandler);
/// Removes the handler; handlers may unsubscribe while the event fires.
void UnsubscribeDpiChanged(const TDpiChangedHandler &AHandler);

/// 96→8, 108→9, 120→11, 144→13, 168→14, 192→16, 216→19, 240→21, 288→25, else Round(DPI × 8 / 96).
int GetFontSizeForDpi(int ADpi);
/// 8 while the scale-icons flag is on, else the font size for the current DPI.
int GetCurrentFontSize();
/// 8 when skipped, else the font size for Round(96 × factor).
int GetFontSizeForScaleFactor(bool ASkip, double AFactor);
/// Round(value × DPI / 96).
int ScaleByDpi(int AValue);
/// The value while the toolkit scales (flag on), else ScaleByDpi.
int ScaleByDpiUnlessSystemScaled(int AValue);
/// Round(value × 96 / DPI) while the flag is on, else the value.
int UnscaleByDpi(int AValue);
/// The value when skipped or the factor is 0, else Round(value × factor).
int ScaleByFactor(bool ASkip, int AValue, double AFactor);

/// The DPI the widget toolkit is told: the current DPI while the flag is on, else 96.
int GetToolkitDpi();
/// The height of bar menus' system font in pixels, negative as a size in points is written:
/// −(font size × 96 / 72).
int GetBarSystemFontHeight();

} // namespace bcv
