// Every escape string the back end sends to the terminal, in one place.
// Sequences that carry numbers (cursor moves, colours) are built by the
// renderer from the introducers and finals below.
#pragma once

#include <string_view>

namespace tui::terminal::esc {

inline constexpr char Escape = '\x1b';
inline constexpr std::string_view Csi = "\x1b[";  // control sequence introducer

// Screen modes (DEC private modes).
inline constexpr std::string_view EnterAlternateScreen = "\x1b[?1049h";
inline constexpr std::string_view LeaveAlternateScreen = "\x1b[?1049l";
inline constexpr std::string_view HideCursor = "\x1b[?25l";
inline constexpr std::string_view ShowCursor = "\x1b[?25h";

// Mouse reporting: presses and releases (1000), every motion (1003), and
// reports in the SGR form (1006) that has no limit on the column.
inline constexpr std::string_view MouseButtonsOn = "\x1b[?1000h";
inline constexpr std::string_view MouseButtonsOff = "\x1b[?1000l";
inline constexpr std::string_view MouseMotionOn = "\x1b[?1003h";
inline constexpr std::string_view MouseMotionOff = "\x1b[?1003l";
inline constexpr std::string_view MouseSgrOn = "\x1b[?1006h";
inline constexpr std::string_view MouseSgrOff = "\x1b[?1006l";

// The 16-colour palette: OSC 4 sets an entry, OSC 104 gives one back its
// own colour (xterm and its kin); the Linux console has ESC ] P and ESC ] R.
inline constexpr std::string_view OscSetColour = "\x1b]4;";      // entry ; rgb:rr/gg/bb, then OscEnd
inline constexpr std::string_view OscResetColour = "\x1b]104;";  // entry, then OscEnd
inline constexpr std::string_view OscEnd = "\x07";
inline constexpr std::string_view LinuxSetColour = "\x1b]P";  // entry and rrggbb, all in hex
inline constexpr std::string_view LinuxResetPalette = "\x1b]R";

// Drawing.
inline constexpr std::string_view ResetAttributes = "\x1b[0m";
inline constexpr std::string_view CursorHome = "\x1b[H";
inline constexpr std::string_view ClearScreen = "\x1b[2J";
inline constexpr char CursorPositionFinal = 'H';  // CSI row ; column H
inline constexpr char SgrFinal = 'm';              // CSI attributes m

// Cursor moves and erases the renderer picks the shortest of. An erase fills
// cells with blanks in the current background and leaves the cursor where
// it is.
inline constexpr char CarriageReturn = '\r';     // to column 1
inline constexpr char LineFeed = '\n';           // one row down, same column (no output processing)
inline constexpr char CursorForwardFinal = 'C';  // CSI n C
inline constexpr char CursorBackFinal = 'D';     // CSI n D
inline constexpr char ColumnFinal = 'G';         // CSI column G (CHA)
inline constexpr char RowFinal = 'd';            // CSI row d (VPA)
inline constexpr char EraseCharactersFinal = 'X';  // CSI n X (ECH)
inline constexpr std::string_view EraseToEndOfLine = "\x1b[K";  // EL

// Parts of an SGR sequence.
inline constexpr std::string_view SgrReset = "0";
inline constexpr std::string_view SgrBlinkOn = "5";
inline constexpr std::string_view SgrBlinkOff = "25";
inline constexpr std::string_view SgrReverseOn = "7";
inline constexpr std::string_view SgrReverseOff = "27";
inline constexpr std::string_view SgrForegroundRgb = "38;2;";
inline constexpr std::string_view SgrBackgroundRgb = "48;2;";
inline constexpr std::string_view SgrForegroundIndexed = "38;5;";
inline constexpr std::string_view SgrBackgroundIndexed = "48;5;";
inline constexpr int SgrForegroundBase = 30;        // 30-37
inline constexpr int SgrBrightForegroundBase = 90;  // 90-97
inline constexpr int SgrBackgroundBase = 40;        // 40-47
inline constexpr int SgrBrightBackgroundBase = 100; // 100-107

}  // namespace tui::terminal::esc
