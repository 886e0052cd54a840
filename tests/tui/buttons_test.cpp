#include <string>

#include "screens/button_sets.h"
#include "tests/tui/kit_fixture.h"
#include "tui/buttons.h"
#include "tui/draw.h"
#include "tui/pointer.h"

namespace kit_test {
namespace {

using scripted::ColourMap;
using scripted::Rows;
using scripted::ScreenText;

// The colour around the buttons, as the screens pass it.
int BackgroundOf(const tui::ButtonSet& set) { return &set == &screens::ConfirmButtons ? 7 : 3; }

class Picking : public KitTest {
protected:
    // A pointer report at x, y in mouse units: move there, press, release.
    void ClickAt(std::int16_t x, std::int16_t y, std::uint8_t buttons = tui::LeftButton) {
        script.MouseAt(x, y, 0).MouseAt(x, y, buttons).MouseAt(x, y, 0);
    }
    // A click on the face of button i, well inside it.
    void ClickOn(const tui::ButtonSet& set, std::size_t i) {
        const tui::ButtonBox& b = set.boxes[i];
        script.ClickCell(b.x1 + 1, b.y1);
    }
    std::int16_t Pick(const tui::ButtonSet& set) {
        MarkUntouched();
        tui::DrawButtonSet(set, BackgroundOf(set));
        return tui::PickButton(set, BackgroundOf(set));
    }
};

TEST_F(Picking, SetsKeepTheirButtonsApartAndOnTheScreen) {
    for (const tui::ButtonSet* set : {&screens::MenuButtons, &screens::ConfirmButtons, &screens::AnswerButtons}) {
        for (std::size_t i = 1; i <= static_cast<std::size_t>(set->count); ++i) {
            const tui::ButtonBox& a = set->boxes[i];
            EXPECT_EQ(a.y2, a.y1 + 1);
            EXPECT_GE(a.x1, 4);
            EXPECT_LE(a.x2 + 1, 77);
            EXPECT_GE(a.y1, 8);
            EXPECT_LE(a.y2, 25);
            EXPECT_LE(static_cast<int>(set->labels[i].Size()), a.x2 - a.x1 + 1);
            for (std::size_t j = 1; j <= static_cast<std::size_t>(set->count); ++j) {
                if (i == j) continue;
                const tui::ButtonBox& b = set->boxes[j];
                const bool rowsMeet = a.y1 <= b.y2 && b.y1 <= a.y2;
                EXPECT_FALSE(rowsMeet && a.x1 <= b.x2 + 1 && b.x1 <= a.x2 + 1)
                    << "button " << i << " and its shadow column meet button " << j;
            }
        }
    }
}

TEST_F(Picking, ASetIsDrawnButtonByButtonRaised) {
    MarkUntouched();
    tui::DrawButtonSet(screens::AnswerButtons, 3);
    EXPECT_EQ(ScreenText(3, 23, 20, 24), Rows({" ██Вариант 1██▄ ██",
                                               "  ▀▀▀▀▀▀▀▀▀▀▀▀▀  ▀"}));
    EXPECT_EQ(ColourMap(3, 23, 20, 24, {{'.', 7, 5}, {'b', 1, 3}, {'W', 15, 1}, {'s', 9, 3}}),
              Rows({".bbWWWWWWWWWbbs.bb",
                    "..sssssssssssss..s"}));
    const tui::CellGrid drawn = tui::ScreenCells();
    MarkUntouched();
    for (std::size_t i = 1; i <= 5; ++i) {
        const tui::ButtonBox& b = screens::AnswerButtons.boxes[i];
        tui::DrawButton(b.x1, b.y1, b.x2, b.y2, 3, screens::AnswerButtons.labels[i]);
    }
    EXPECT_EQ(tui::ScreenCells(), drawn);
    EXPECT_EQ(tui::TextAttr(), 0x1F);
}

struct HitCase {
    const char* name;
    const tui::ButtonSet& set;
    std::int16_t x, y;     // pointer position in mouse units
    std::int16_t picks;    // 0: no button there
};

// Where a click lands. Every click is followed by one on a button far from
// it: after a miss that button must be picked, after a hit it stays unused.
const HitCase HitCases[] = {
    {"(600, 56) is cell (76, 8)", screens::MenuButtons, 600, 56, 1},
    {"(607, 63) is still cell (76, 8)", screens::MenuButtons, 607, 63, 1},
    {"(608, 56) is cell (77, 8), the shadow column", screens::MenuButtons, 608, 56, 0},
    {"(504, 56) is cell (64, 8)", screens::MenuButtons, 504, 56, 1},
    {"column 63 is left of the face", screens::MenuButtons, 496, 56, 0},
    {"shadow row under the face's left end", screens::MenuButtons, 504, 64, 1},
    {"shadow row under the face's right end", screens::MenuButtons, 600, 64, 1},
    {"shadow column beside the shadow row", screens::MenuButtons, 608, 64, 0},
    {"shadow row of section 7", screens::MenuButtons, 560, 160, 7},
    {"row 22 in the menu column", screens::MenuButtons, 560, 168, 0},
    {"row 23 in the menu column", screens::MenuButtons, 560, 176, 0},
    {"row 24 is the exit face", screens::MenuButtons, 560, 184, 8},
    {"row 25 is the exit shadow", screens::MenuButtons, 560, 192, 8},
    {"answer 1 right end", screens::AnswerButtons, 120, 176, 1},
    {"column 17, row 23", screens::AnswerButtons, 128, 176, 0},
    {"column 18, row 24", screens::AnswerButtons, 136, 184, 0},
    {"answer 2 left end of the shadow row", screens::AnswerButtons, 144, 184, 2},
    {"answer 5 shadow row", screens::AnswerButtons, 600, 184, 5},
    {"row 22 above the answers", screens::AnswerButtons, 200, 168, 0},
    {"yes: the cell under its face's left end", screens::ConfirmButtons, 224, 88, 1},
    {"yes: shadow column 38", screens::ConfirmButtons, 296, 80, 0},
    {"no: left end", screens::ConfirmButtons, 320, 80, 2},
    {"no: shadow column 50", screens::ConfirmButtons, 392, 88, 0},
};

std::size_t FarButton(const tui::ButtonSet& set, std::int16_t x) {
    if (&set == &screens::MenuButtons) return 4;
    if (&set == &screens::AnswerButtons) return x < 272 ? 5 : 1;
    return x < 320 ? 2 : 1;
}

TEST_F(Picking, TheBoxOfAButtonIsWhatPicksIt) {
    for (const auto& c : HitCases) {
        script = scripted::ScriptedBackend{};
        SetUp();
        ClickAt(c.x, c.y);
        const std::size_t far = FarButton(c.set, c.x);
        ASSERT_NE(far, static_cast<std::size_t>(c.picks)) << c.name;
        ClickOn(c.set, far);
        const std::int16_t expected = c.picks != 0 ? c.picks : static_cast<std::int16_t>(far);
        EXPECT_EQ(Pick(c.set), expected) << c.name;
    }
}

TEST_F(Picking, EveryBoxIsTestedSoOverlappingBoxesAllPressAndTheLastWins) {
    tui::ButtonSet overlapping;
    overlapping.count = 3;
    overlapping.boxes[1] = {10, 5, 20, 6};
    overlapping.boxes[2] = {30, 5, 40, 6};
    overlapping.boxes[3] = {15, 5, 25, 6};
    overlapping.labels[1] = tui::Caption("one");
    overlapping.labels[2] = tui::Caption("two");
    overlapping.labels[3] = tui::Caption("three");
    script.ClickCell(17, 5);
    const auto start = Now();
    EXPECT_EQ(Pick(overlapping), 3);
    EXPECT_EQ(Now() - start, 500ms + 2 * 600ms) << "two presses shown";
}

TEST_F(Picking, AnyMouseButtonPicks) {
    for (std::uint8_t button : {tui::LeftButton, tui::RightButton, tui::MiddleButton}) {
        script = scripted::ScriptedBackend{};
        SetUp();
        ClickAt(328, 80, button);
        EXPECT_EQ(Pick(screens::ConfirmButtons), 2) << int{button};
    }
}

TEST_F(Picking, EnterPicksTheButtonUnderThePointer) {
    script.MouseAt(240, 80).Key(13);
    EXPECT_EQ(Pick(screens::ConfirmButtons), 1);
}

TEST_F(Picking, OtherKeysAndRestsArePassedOver) {
    // A rest of the pointer ends a wait with nothing; the loop just waits again.
    script.Key('x').Key(';').ScanKey(0x3B).Pause(60s);
    ClickOn(screens::AnswerButtons, 4);
    EXPECT_EQ(Pick(screens::AnswerButtons), 4);
}

TEST_F(Picking, AMissChangesNothingOnTheScreen) {
    ClickAt(608, 56);  // the shadow column of section 1
    ClickOn(screens::MenuButtons, 4);
    MarkUntouched();
    tui::DrawButtonSet(screens::MenuButtons, 3);
    const tui::CellGrid raised = tui::ScreenCells();
    const tui::ButtonBox& b = screens::MenuButtons.boxes[4];
    tui::DrawButtonPressed(b.x1, b.y1, b.x2, b.y2, 3, screens::MenuButtons.labels[4]);
    const tui::CellGrid pressed4 = tui::ScreenCells();
    tui::DrawButton(b.x1, b.y1, b.x2, b.y2, 3, screens::MenuButtons.labels[4]);
    recorder.frames.clear();

    EXPECT_EQ(tui::PickButton(screens::MenuButtons, 3), 4);
    for (const auto& shown : recorder.frames)
        EXPECT_TRUE(shown.frame.cells == raised || shown.frame.cells == pressed4) << "at " << shown.at.count();
}

TEST_F(Picking, APointerPastTheLeftEdgeIsColumnOneAndPicksNothing) {
    // A key moves the pointer left while the button is held at column 1: the
    // wait gives x = -4. The held button then clicks again at the driver's
    // place, still column 1, until it is let go.
    script.MouseAt(0, 80, tui::LeftButton).Key('K').MouseAt(0, 80, 0);
    ClickOn(screens::ConfirmButtons, 2);
    EXPECT_EQ(Pick(screens::ConfirmButtons), 2);
    EXPECT_TRUE(script.ScriptDone());
}

TEST_F(Picking, TheClickIsShownPressedThenRaisedAndThePointerStaysShown) {
    ClickOn(screens::ConfirmButtons, 2);
    MarkUntouched();
    tui::DrawButtonSet(screens::ConfirmButtons, 7);
    const tui::CellGrid raised = tui::ScreenCells();
    recorder.frames.clear();

    EXPECT_EQ(tui::PickButton(screens::ConfirmButtons, 7), 2);
    const auto end = Now();

    ASSERT_GE(recorder.frames.size(), 2U);
    const ShownFrame& press = recorder.frames[recorder.frames.size() - 2];
    const ShownFrame& after = recorder.frames.back();
    // "Нет" on 41-49: red face on 42-50, yellow caption on 45-47, shadow erased.
    EXPECT_EQ(ScreenText(40, 11, 51, 12, press.frame.cells), Rows({"  ███Нет███ ",
                                                                   "            "}));
    EXPECT_EQ(ColourMap(40, 11, 51, 12, {{'.', 7, 5}, {'s', 9, 7}, {'r', 4, 7}, {'Y', 14, 4}}, press.frame.cells),
              Rows({".srrrYYYrrr.",
                    "..sssssssss."}));
    EXPECT_EQ(after.frame.cells, raised);
    EXPECT_EQ(after.at - press.at, 300ms);
    EXPECT_EQ(end - after.at, 300ms);
    EXPECT_TRUE(press.frame.pointerVisible);
    EXPECT_TRUE(after.frame.pointerVisible);
    EXPECT_TRUE(tui::PointerVisible());
    EXPECT_EQ(tui::ScreenCells(), raised);
    EXPECT_EQ(tui::TextAttr(), 0x1F) << "white on blue, as the last raised button left it";
}

TEST_F(Picking, TheHitTestWaitsHalfASecondAfterTheClick) {
    // The click is already there when the wait begins, so no turn pauses.
    ClickOn(screens::ConfirmButtons, 1);
    MarkUntouched();
    tui::DrawButtonSet(screens::ConfirmButtons, 7);
    recorder.frames.clear();
    const auto start = Now();
    tui::PickButton(screens::ConfirmButtons, 7);
    ASSERT_GE(recorder.frames.size(), 2U);
    const ShownFrame& press = recorder.frames[recorder.frames.size() - 2];
    EXPECT_EQ(press.at - start, 500ms);
    EXPECT_EQ(Now() - start, 1100ms);
}

TEST_F(Picking, AnEnterTypedDuringAPressCountsAtTheNextPickLoop) {
    // The Enter arrives while the first pick shows its press; it stays waiting.
    ClickOn(screens::ConfirmButtons, 2);
    script.Pause(200ms).Key(13);
    EXPECT_EQ(Pick(screens::ConfirmButtons), 2);
    EXPECT_FALSE(script.ScriptDone()) << "the first pick loop must not take the Enter";
    // The pointer still rests on "Нет", so the Enter clicks it.
    EXPECT_EQ(tui::PickButton(screens::ConfirmButtons, 7), 2);
    EXPECT_TRUE(script.ScriptDone());
}

}  // namespace
}  // namespace kit_test

namespace kit_test {
namespace {

TEST_F(Picking, OneClickWhoseReleaseComesLaterPicksOnce) {
    // A terminal sends the release of a click a little after its press; it
    // arrives while the pick loop shows the press.
    const tui::ButtonBox& yes = screens::ConfirmButtons.boxes[1];
    const auto x = static_cast<std::int16_t>(yes.x1 * 8);
    const auto y = static_cast<std::int16_t>((yes.y1 - 1) * 8);
    script.MouseAt(x, y, 0).MouseAt(x, y, tui::LeftButton).Pause(100ms).MouseAt(x, y, 0);
    EXPECT_EQ(Pick(screens::ConfirmButtons), 1);
    // The next pick waits for a click of its own instead of taking a phantom one.
    script.Pause(5s);
    ClickOn(screens::ConfirmButtons, 2);
    const auto before = Now();
    EXPECT_EQ(Pick(screens::ConfirmButtons), 2);
    EXPECT_GE(Now() - before, 5s);
}

}  // namespace
}  // namespace kit_test

namespace kit_test {
namespace {

TEST_F(Picking, TheBreakKeyDuringThePressEndsTheProgramBeforeThePickReturns) {
    ClickOn(screens::ConfirmButtons, 1);
    script.Pause(100ms).BreakKey();
    try {
        Pick(screens::ConfirmButtons);
        FAIL() << "the pick returned after the break key";
    } catch (const scripted::ProgramEnded& end) {
        EXPECT_EQ(end.status, 255);
    }
}

}  // namespace
}  // namespace kit_test
