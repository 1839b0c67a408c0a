// The results of modal windows, with the numbers callers compare and store (Yes is 6, Cancel 2).
#pragma once

namespace bcv {

/// A modal window's answer. Plain integers, because callers compare them with stored numbers.
using TModalResult = int;

inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrClose = 8;

} // namespace bcv
