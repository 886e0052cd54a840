// The key codes the console hands the program, as a PC's keyboard service
// gives them: a key with a character code as that byte, a key without one as
// 0 and then its scan code. The input decoder makes them, the pointer wait
// and the line editor act on them.
#pragma once

#include <cstdint>

namespace tui {

// Character codes of the keys the console acts on.
namespace keys {
inline constexpr std::uint8_t CtrlA = 1;
inline constexpr std::uint8_t Break = 3;  // Ctrl-C; reaches the program as the break key, never as a code
inline constexpr std::uint8_t CtrlD = 4;
inline constexpr std::uint8_t CtrlF = 6;
inline constexpr std::uint8_t Backspace = 8;
inline constexpr std::uint8_t Enter = 13;
inline constexpr std::uint8_t CtrlS = 19;
inline constexpr std::uint8_t Esc = 27;
inline constexpr std::uint8_t Delete = 0x7F;  // what most terminals send for Backspace
}  // namespace keys

// PC scan codes of the keys without a character code.
namespace scan {
inline constexpr std::uint8_t F1 = 0x3B;  // F1-F10 are 0x3B-0x44
inline constexpr std::uint8_t Home = 0x47;
inline constexpr std::uint8_t Up = 0x48;
inline constexpr std::uint8_t PageUp = 0x49;
inline constexpr std::uint8_t Left = 0x4B;
inline constexpr std::uint8_t Right = 0x4D;
inline constexpr std::uint8_t End = 0x4F;
inline constexpr std::uint8_t Down = 0x50;
inline constexpr std::uint8_t PageDown = 0x51;
inline constexpr std::uint8_t Insert = 0x52;
inline constexpr std::uint8_t Delete = 0x53;
inline constexpr std::uint8_t F11 = 0x85;
inline constexpr std::uint8_t F12 = 0x86;
}  // namespace scan

}  // namespace tui
