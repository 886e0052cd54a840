// The colour numbers of the 16-colour text palette that the program uses.
// As a background a number acts through its low three bits only.
#pragma once

namespace tui {

inline constexpr int Black = 0;
inline constexpr int Blue = 1;
inline constexpr int Green = 2;
inline constexpr int Cyan = 3;
inline constexpr int Red = 4;
inline constexpr int LightGrey = 7;
inline constexpr int LightBlue = 9;  // as a background it acts as blue
inline constexpr int Yellow = 14;
inline constexpr int White = 15;

}  // namespace tui
