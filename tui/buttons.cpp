#include "tui/buttons.h"

#include "tui/console.h"
#include "tui/draw.h"
#include "tui/pointer.h"

namespace tui {

namespace {


// The pause between the click and the hit test, and the time the raised
// button stays on the screen after a press before the caller goes on.
constexpr unsigned BeforeHitTestMs = 500;
constexpr unsigned AfterPressMs = 300;

// The area that picks a button is its box, face and shadow row, columns x1 to
// x2: the shadow column x2 + 1 does not pick it.
bool Contains(const ButtonBox& box, int column, int row) {
    return box.x1 <= column && column <= box.x2 && box.y1 <= row && row <= box.y2;
}

// Waits until a button is down or Enter was pressed; rests of the pointer
// and other keys are passed over.
PointerState WaitForPress() {
    PointerState pointer;
    do {
        WaitInput(pointer.key, pointer.button, pointer.x, pointer.y);
    } while (pointer.button == 0);
    return pointer;
}

void ShowPress(const ButtonBox& box, int background, std::string_view label) {
    DrawButtonPressed(box.x1, box.y1, box.x2, box.y2, background, label);
    DrawButton(box.x1, box.y1, box.x2, box.y2, background, label);
    Delay(AfterPressMs);
}

}  // namespace

void DrawButtonSet(const ButtonSet& set, int background) {
    for (std::size_t i = 1; i <= static_cast<std::size_t>(set.count); ++i) {
        const ButtonBox& box = set.boxes[i];
        DrawButton(box.x1, box.y1, box.x2, box.y2, background, set.labels[i]);
    }
}

std::int16_t PickButton(const ButtonSet& set, int background) {
    MouseCall(ShowPointer);
    std::int16_t picked = 0;
    while (picked == 0) {
        const PointerState click = WaitForPress();
        Delay(BeforeHitTestMs);
        // A position of -4 is still column (or row) 1, where no button lies.
        const int column = CellAtMouseUnits(click.x);
        const int row = CellAtMouseUnits(click.y);
        // Every box is tested; the sets do not overlap, so at most one is hit.
        for (std::size_t i = 1; i <= static_cast<std::size_t>(set.count); ++i) {
            if (!Contains(set.boxes[i], column, row)) continue;
            picked = static_cast<std::int16_t>(i);
            ShowPress(set.boxes[i], background, set.labels[i]);
        }
    }
    return picked;
}

}  // namespace tui
