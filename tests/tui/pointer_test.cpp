#include <functional>

#include "tests/tui/kit_fixture.h"
#include "tests/tui/input_wait.h"
#include "tui/pointer.h"

namespace kit_test {
namespace {

using Script = std::function<void(scripted::ScriptedBackend&)>;

// A turn of the wait in which nothing happens sleeps until input arrives, with
// no timeout: a wait with nothing more to come does not end by itself (the
// scripted back end then throws). The idle count thus counts turns that a
// report of the pointer where it stands began.
constexpr tui::Nanoseconds Turn = 10ms;

class PointerInput : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        tui::SetMouse(StartX, StartY);
    }

    tui::PointerState Wait() {
        tui::PointerState p;
        p.key = 0xEE;  // values on entry are not used
        p.button = 0xEE;
        tui::WaitInput(p.key, p.button, p.x, p.y);
        return p;
    }

    // `n` reports of the pointer where it is, one a turn.
    void Rests(int n, std::int16_t x = StartX, std::int16_t y = StartY) {
        for (int i = 0; i < n; ++i) script.MouseAt(x, y);
    }

    static constexpr std::int16_t StartX = 200;
    static constexpr std::int16_t StartY = 80;
};

struct WaitCase {
    const char* name;
    Script script;
    std::uint16_t key, button;
    std::int16_t x, y;
};

TEST_F(PointerInput, KeysAndClicksEndTheWaitOrMoveThePointer) {
    const WaitCase cases[] = {
        // Pointer moves do not end the wait; the 'q' typed after them does.
        {"left arrow", [](auto& s) { s.ScanKey(0x4B).Key('q'); }, 'q', 0, 196, 80},
        {"right arrow", [](auto& s) { s.ScanKey(0x4D).Key('q'); }, 'q', 0, 204, 80},
        {"up arrow", [](auto& s) { s.ScanKey(0x48).Key('q'); }, 'q', 0, 200, 76},
        {"down arrow", [](auto& s) { s.ScanKey(0x50).Key('q'); }, 'q', 0, 200, 84},
        {"capital K", [](auto& s) { s.Key('K').Key('q'); }, 'q', 0, 196, 80},
        {"capital M", [](auto& s) { s.Key('M').Key('q'); }, 'q', 0, 204, 80},
        {"capital H", [](auto& s) { s.Key('H').Key('q'); }, 'q', 0, 200, 76},
        {"capital P", [](auto& s) { s.Key('P').Key('q'); }, 'q', 0, 200, 84},
        {"small k", [](auto& s) { s.Key('k'); }, 0x6B, 0, 200, 80},
        {"F1 gives its scan code", [](auto& s) { s.ScanKey(0x3B); }, 0x3B, 0, 200, 80},
        {"Enter clicks", [](auto& s) { s.Key(13); }, 13, 1, 200, 80},
        {"Enter clicks where the arrows left the pointer",
         [](auto& s) { s.ScanKey(0x4B).ScanKey(0x4B).ScanKey(0x50).Key(13); }, 13, 1, 192, 84},
        {"left button", [](auto& s) { s.MouseAt(300, 40, tui::LeftButton); }, 0, 1, 300, 40},
        {"right button", [](auto& s) { s.MouseAt(300, 40, tui::RightButton); }, 0, 2, 300, 40},
        {"middle button", [](auto& s) { s.MouseAt(300, 40, tui::MiddleButton); }, 0, 4, 300, 40},
        {"quick click between two turns",
         [](auto& s) { s.MouseAt(8, 16, tui::LeftButton).MouseAt(8, 16, 0); }, 0, 1, 8, 16},
        // An arrow in the same turn as a held button: the wait ends at once
        // with the position as computed, past the driver's left edge.
        {"arrow with a button held at the left edge",
         [](auto& s) { s.MouseAt(0, 40, tui::LeftButton).Key('K'); }, 0, 1, -4, 40},
    };
    for (const auto& c : cases) {
        script = scripted::ScriptedBackend{};
        SetUp();
        c.script(script);
        const tui::PointerState p = Wait();
        EXPECT_TRUE(script.ScriptDone()) << c.name << ": the wait ended early";
        EXPECT_EQ(p.key, c.key) << c.name;
        EXPECT_EQ(p.button, c.button) << c.name;
        EXPECT_EQ(p.x, c.x) << c.name;
        EXPECT_EQ(p.y, c.y) << c.name;
    }
}

TEST_F(PointerInput, ArrowsMoveTheDriversPointer) {
    script.ScanKey(0x4B).Key('H').Key('q');
    Wait();
    std::uint16_t button = 0;
    std::int16_t x = 0, y = 0;
    tui::GetMouse(button, x, y);
    EXPECT_EQ(x, StartX - 4);
    EXPECT_EQ(y, StartY - 4);
}

TEST_F(PointerInput, ARestingPointerEndsTheWaitAfter5001Turns) {
    // The first turn comes without input, each later one after a report.
    Rests(5000);
    const tui::PointerState p = Wait();
    EXPECT_EQ(p.key, 0);
    EXPECT_EQ(p.button, 0);
    EXPECT_EQ(p.x, StartX);
    EXPECT_EQ(p.y, StartY);
    EXPECT_TRUE(script.ScriptDone());

    script = scripted::ScriptedBackend{};
    SetUp();
    Rests(4999);
    EXPECT_THROW(Wait(), scripted::ScriptExhausted) << "5000 turns do not end the wait";
}

TEST_F(PointerInput, AnUntouchedWaitSleepsWithoutEnding) {
    script.Pause(std::chrono::hours(2)).Key('x');
    EXPECT_EQ(Wait().key, 'x');
    EXPECT_EQ(Now(), std::chrono::hours(2));
}

TEST_F(PointerInput, AKeySeenInTheLastTurnOfTheRestStillCounts) {
    Rests(5000);
    script.Key('x');
    EXPECT_EQ(Wait().key, 'x');
}

TEST_F(PointerInput, AKeyAfterTheRestIsLeftForTheNextReader) {
    Rests(5000);
    script.Pause(1s).Key('x');
    EXPECT_EQ(Wait().key, 0);
    EXPECT_EQ(tui::ReadKey(), 'x');
}

TEST_F(PointerInput, AMoveStartsTheRestAgain) {
    Rests(3000);
    script.MouseAt(208, 80);
    Rests(5001, 208, 80);  // the turn that sees the move counts 0
    const tui::PointerState p = Wait();
    EXPECT_EQ(p.key, 0);
    EXPECT_EQ(p.x, 208);
    EXPECT_TRUE(script.ScriptDone());

    script = scripted::ScriptedBackend{};
    SetUp();
    Rests(3000);
    script.MouseAt(208, 80);
    Rests(5000, 208, 80);
    EXPECT_THROW(Wait(), scripted::ScriptExhausted) << "the rest did not start again at the move";
}

TEST_F(PointerInput, AnArrowKeyMoveStartsTheRestAgain) {
    Rests(3000);
    script.ScanKey(0x4D);
    Rests(4990, StartX + 4, StartY);
    EXPECT_THROW(Wait(), scripted::ScriptExhausted) << "the rest did not start again at the arrow's move";

    script = scripted::ScriptedBackend{};
    SetUp();
    Rests(3000);
    script.ScanKey(0x4D);
    Rests(6000, StartX + 4, StartY);
    const tui::PointerState p = Wait();
    EXPECT_EQ(p.x, StartX + 4);
    EXPECT_FALSE(script.ScriptDone()) << "the rest ended the wait before the reports ran out";
}

TEST_F(PointerInput, AMovingPointerNeverEndsTheWaitByItself) {
    for (int i = 0; i < 20000; ++i) script.Pause(Turn).MouseAt(static_cast<std::int16_t>(i % 2 == 0 ? 300 : 304), 80);
    script.Key('z');
    const tui::PointerState p = Wait();
    EXPECT_EQ(p.key, 'z');
    EXPECT_GE(Now(), 20000 * Turn);
}

TEST_F(PointerInput, ShowAndHideReachTheDriver) {
    EXPECT_FALSE(tui::PointerVisible());
    tui::MouseCall(tui::ShowPointer);
    EXPECT_TRUE(tui::PointerVisible());
    tui::MouseCall(tui::HidePointer);
    EXPECT_FALSE(tui::PointerVisible());
}

// MouseCall takes no input and gives none back: of the driver's functions
// it calls show and hide, and with the number of one that reads or moves
// the pointer it does nothing (a quick click stays to be read, the pointer
// where it was).
TEST_F(PointerInput, MouseCallShowsAndHidesAndLeavesTheOtherFunctionsAlone) {
    struct Case {
        std::uint8_t n;
        bool visible;  // after a hide, the call, and a show
    };
    const Case cases[] = {{tui::ShowPointer, true}, {tui::HidePointer, false}, {0, false},
                          {3, false},               {4, false},             {5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.n));
        tui::ResetMouse();  // hidden once
        tui::AcceptMouseReport({tui::InputEvent::Kind::Mouse, 0, 80, 16, tui::LeftButton});
        tui::AcceptMouseReport({tui::InputEvent::Kind::Mouse, 0, 80, 16, 0, tui::LeftButton});
        tui::MouseCall(tui::HidePointer);
        tui::MouseCall(c.n);
        tui::MouseCall(tui::ShowPointer);
        EXPECT_EQ(tui::PointerVisible(), c.visible);
        const tui::MouseReading reading = tui::ReadMouse();
        EXPECT_EQ(reading.buttons, tui::LeftButton);
        EXPECT_EQ(reading.x, 80);
        EXPECT_EQ(reading.y, 16);
    }
}

// The pointer is read as a PC's driver follows the real button: a release
// that came while the program paused counts, a button held through it stays down.
TEST_F(PointerInput, AReleaseThatArrivedDuringAPauseIsSeenButAHeldButtonStaysDown) {
    const auto buttons = [] {
        std::uint16_t button = 0;
        std::int16_t x = 0;
        std::int16_t y = 0;
        tui::GetMouse(button, x, y);
        return button;
    };
    // The release comes 100 ms after the press, while the program pauses.
    script.MouseAt(80, 16, tui::LeftButton).Pause(100ms).MouseAt(80, 16, 0);
    console_test::IdleUntilInput(10ms);
    EXPECT_EQ(buttons(), tui::LeftButton);
    tui::Delay(1100);
    EXPECT_EQ(buttons(), 0) << "a button let go is not a held one";

    // A button really held through the pause still reads as down.
    script.MouseAt(80, 16, tui::RightButton);
    console_test::IdleUntilInput(10ms);
    EXPECT_EQ(buttons(), tui::RightButton);
    tui::Delay(1100);
    EXPECT_EQ(buttons(), tui::RightButton);
}

}  // namespace
}  // namespace kit_test
