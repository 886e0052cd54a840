// Line input with echo and the editing keys of a PC's console:
//   Backspace, Ctrl-S   delete the last character (its cell becomes a space)
//   Esc, Ctrl-A         delete all of them
//   Ctrl-D              re-enter the next character still held in the line
//                       buffer (the rest of the last line, or what was deleted)
//   Ctrl-F              re-enter all of them
//   Enter               end the line; the cursor goes to the next row
// Other control keys, Ctrl-Z and keys without a character code do nothing.
#include <algorithm>

#include "tui/console.h"
#include "tui/console_state.h"
#include "tui/keys.h"

namespace tui {

using detail::Console;

namespace {

// The characters of the line being read. They stay in the buffer when
// deleted, so that Ctrl-D and Ctrl-F can bring them back. Each echo's cell is
// kept too: a line past column 80 wraps to the next row (and at row 25
// scrolls the screen up), so the cell of a deleted character is found where
// its echo went, not one column left of the cursor.
struct LineEditor {
    struct Place {
        int x = 1;
        int y = 1;  // below 1 once scrolled off the top
    };
    std::array<std::uint8_t, LineInputLimit> chars{};
    std::array<Place, LineInputLimit> places{};
    std::size_t length = 0;  // characters on the line now
    std::size_t held = 0;    // characters the buffer holds, length included

    void Echo(std::uint8_t ch) {
        const Place at{CursorX(), CursorY()};
        WriteChar(ch);
        places[length] = at;
        ++length;
        held = std::max(held, length);
        // Written into the last cell of the screen, the echo has scrolled
        // everything up one row, itself included.
        if (at.x == ScreenWidth && at.y == ScreenHeight)
            for (std::size_t i = 0; i < length; ++i) --places[i].y;
    }
    void Type(std::uint8_t ch) {
        if (length == LineInputLimit) return;
        chars[length] = ch;
        Echo(ch);
    }
    // The cell becomes a space in the current colours and the cursor goes
    // there, with no scrolling even in the last cell of the screen.
    void DeleteLast() {
        if (length == 0) return;
        --length;
        const Place at = places[length];
        if (at.y < 1) return;  // scrolled away: nothing left on the screen to blank
        Console.cells[CellIndex(at.x, at.y)] = Cell{' ', Console.attr};
        MoveCursor(at.x, at.y);
    }
    void DeleteAll() {
        while (length > 0) DeleteLast();
    }
    bool ReEnterNext() {
        if (length >= held) return false;
        Echo(chars[length]);
        return true;
    }
    void ReEnterAll() {
        while (ReEnterNext()) {
        }
    }
};

}  // namespace

InputLine ReadLine() {
    LineEditor editor;
    const std::string_view previous = Console.lineBuffer.View();
    std::copy(previous.begin(), previous.end(), editor.chars.begin());
    editor.held = previous.size();

    Console.readingLine = true;
    for (;;) {
        const std::uint8_t key = ReadKey();
        if (key == keys::Enter) break;
        switch (key) {
            case 0:
                ReadKey();  // the scan code of a key without a character code
                break;
            case keys::Backspace:
            case keys::CtrlS:
                editor.DeleteLast();
                break;
            case keys::Esc:
            case keys::CtrlA:
                editor.DeleteAll();
                break;
            case keys::CtrlD:
                editor.ReEnterNext();
                break;
            case keys::CtrlF:
                editor.ReEnterAll();
                break;
            default:
                if (key >= ' ') editor.Type(key);  // other control keys, Ctrl-Z among them, do nothing
                break;
        }
    }
    Console.readingLine = false;
    WriteLineEnd();

    const InputLine line(std::string_view(reinterpret_cast<const char*>(editor.chars.data()), editor.length));
    Console.lineBuffer = line;  // the next line read can take it back with Ctrl-D and Ctrl-F
    return line;
}

}  // namespace tui
