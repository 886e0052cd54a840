#include "tests/tui/console_fixture.h"

#include <string>
#include <vector>

namespace {

using MouseDriver = ConsoleTest;
using Timer = ConsoleTest;
using WaysOut = ConsoleTest;

using tui::ReadMouse;

TEST_F(MouseDriver, ShowsAndHidesNestLikeAPcDriver) {
    EXPECT_FALSE(tui::PointerVisible());  // hidden at start
    tui::ShowMousePointer();
    EXPECT_TRUE(tui::PointerVisible());
    tui::ShowMousePointer();  // a second show does not need a second hide
    tui::HideMousePointer();
    EXPECT_FALSE(tui::PointerVisible());
    tui::HideMousePointer();
    tui::ShowMousePointer();
    EXPECT_FALSE(tui::PointerVisible());  // two hides need two shows
    tui::ShowMousePointer();
    EXPECT_TRUE(tui::PointerVisible());
}

TEST_F(MouseDriver, MovesAndReportsInUnitsOfEightPerCell) {
    tui::MoveMousePointer(600, 56);
    const auto state = ReadMouse();
    EXPECT_EQ(state.buttons, 0);
    EXPECT_EQ(state.x, 600);
    EXPECT_EQ(state.y, 56);
    EXPECT_EQ(tui::PointerColumn(), 76);
    EXPECT_EQ(tui::PointerRow(), 8);
}

TEST_F(MouseDriver, PositionsStayOnTheScreen) {
    const struct {
        std::int16_t x, y, cx, dx;
    } cases[] = {{-4, -4, 0, 0}, {640, 200, 639, 199}, {5000, 3, 639, 3}};
    for (const auto& c : cases) {
        tui::MoveMousePointer(c.x, c.y);
        const auto state = ReadMouse();
        EXPECT_EQ(state.x, c.cx);
        EXPECT_EQ(state.y, c.dx);
    }
}

TEST_F(MouseDriver, AQuickClickIsSeenOnceEvenAfterItsRelease) {
    tui::AcceptMouseReport({tui::InputEvent::Kind::Mouse, 0, 80, 16, tui::RightButton});
    tui::AcceptMouseReport({tui::InputEvent::Kind::Mouse, 0, 80, 16, 0, tui::RightButton});
    EXPECT_EQ(ReadMouse().buttons, tui::RightButton);
    EXPECT_EQ(ReadMouse().buttons, 0);
}

TEST_F(MouseDriver, AHeldButtonReadsDownUntilReleased) {
    tui::AcceptMouseReport({tui::InputEvent::Kind::Mouse, 0, 8, 8, tui::LeftButton});
    EXPECT_EQ(ReadMouse().buttons, tui::LeftButton);
    EXPECT_EQ(ReadMouse().buttons, tui::LeftButton);
    tui::AcceptMouseReport({tui::InputEvent::Kind::Mouse, 0, 16, 8, 0, tui::AllButtons});
    const auto state = ReadMouse();
    EXPECT_EQ(state.buttons, 0);
    EXPECT_EQ(state.x, 16);
}

TEST_F(MouseDriver, ReportsReachTheDriverThroughTheKeyTest) {
    backend.MouseAt(160, 80, 0);
    EXPECT_FALSE(tui::KeyWaiting());
    EXPECT_EQ(ReadMouse().x, 160);
    EXPECT_EQ(tui::PointerRow(), 11);
}

TEST_F(MouseDriver, AClickIsTakenWithItsReleaseSoTheButtonDoesNotStayDown) {
    // Press and release arrived together; the program then pauses (as the pick
    // loop does) before it reads the driver again.
    backend.MouseAt(80, 16, tui::LeftButton).MouseAt(80, 16, 0).Key('a');
    console_test::IdleUntilInput(std::chrono::milliseconds(10));
    tui::Delay(1100);
    EXPECT_EQ(ReadMouse().buttons, tui::LeftButton);  // the click itself
    EXPECT_EQ(ReadMouse().buttons, 0);                // and no phantom second one
    EXPECT_EQ(tui::ReadKey(), 'a');          // the key behind it still comes
}

TEST_F(Timer, TheMachineHandlerCountsUntilAnotherIsAttachedAndAgainAfter) {
    // A tick handler is a lambda without captures, so its counter must be static. It is set to 0
    // again because a static keeps its value if the test is repeated.
    static int programTicks = 0;
    programTicks = 0;
    EXPECT_EQ(tui::GetTickHandler(), &tui::MachineTick);
    backend.Advance(std::chrono::seconds(1));
    EXPECT_EQ(tui::MachineTickCount(), 18U);

    const tui::TickHandler saved = tui::GetTickHandler();
    tui::SetTickHandler([]() noexcept { ++programTicks; });
    backend.Advance(std::chrono::seconds(10));
    EXPECT_EQ(tui::MachineTickCount(), 18U);
    // At about 18.2 ticks a second, 200 ticks have passed after 11 s. The first 18 went to the
    // machine handler, which leaves 182.
    EXPECT_EQ(programTicks, 182);

    tui::SetTickHandler(saved);
    backend.Advance(std::chrono::seconds(1));
    EXPECT_EQ(programTicks, 182);
    EXPECT_EQ(tui::MachineTickCount(), 18U + 18U);  // from 11 s to 12 s: ticks 201 to 218
}

// Each time is worked out from the tick number, not by adding up rounded ticks: 16320 times
// 54925401 ns would fall 2516 ns short.
TEST_F(Timer, TickTimesFollowTheTimerInputClockExactly) {
    EXPECT_EQ(scripted::TickTime(0).count(), 0);
    EXPECT_EQ(scripted::TickTime(1).count(), 54925401);        // 65536 / 1193182 s
    EXPECT_EQ(scripted::TickTime(16320).count(), 896382546836);  // about 14 min 56 s
}

TEST_F(Timer, TimeOfDayComesFromTheBackEnd) {
    backend.SetLocalTime({13, 5, 59, 99});
    const auto t = tui::GetTime();
    EXPECT_EQ(t.hours, 13);
    EXPECT_EQ(t.minutes, 5);
    EXPECT_EQ(t.seconds, 59);
    EXPECT_EQ(t.hundredths, 99);
}

// The end with a report (the run-time error report's way out).
TEST_F(WaysOut, LeavingWithAReportReleasesTheTickHandlerFirstAndLeavesWithTheStatus) {
    static bool released = false;
    released = false;
    tui::SetReleaseHook([]() noexcept { released = true; });
    tui::MoveCursor(4, 4);
    tui::WriteText("kept");
    try {
        tui::LeaveWithReport(5, "Runtime error 005 at 0002:0010!\n", "ball.txt: нет доступа");
    } catch (const scripted::ProgramEnded& end) {
        EXPECT_EQ(end.status, 5);
        EXPECT_EQ(end.report, "Runtime error 005 at 0002:0010!\n");
        EXPECT_EQ(end.message, "ball.txt: нет доступа\n");
    }
    EXPECT_TRUE(released);
    EXPECT_EQ(RowText(4, 4, 7), "kept");  // the screen is not cleared
}

// The lines noted for standard error are written once, on the way out:
// however many and however long (a refusal naming a folder in Cyrillic),
// each comes whole, none is cut inside a character and none is dropped,
// in the order noted, each once; the message comes last.
TEST_F(WaysOut, EveryNotedLineLeavesWholeHoweverLong) {
    std::vector<std::string> notes;
    for (int n = 1; n <= 12; ++n) {
        std::string note = "урок " + std::to_string(n) + ": папка /home/учитель/";
        for (int k = 0; k < 20; ++k) note += "Информатика";
        note += " — не папка урока";
        notes.push_back(note);
    }
    std::string wanted;
    for (const std::string& note : notes) {
        tui::NoteOnLeaving(note);
        tui::NoteOnLeaving(note);  // noted twice, written once
        wanted += note + "\n";
    }
    ASSERT_GT(wanted.size(), 4096U);
    try {
        tui::LeaveWithReport(2, "Runtime error 002 at 0001:0010!\n", "vopros2.txt: файла вопросов нет");
    } catch (const scripted::ProgramEnded& end) {
        EXPECT_EQ(end.message, wanted + "vopros2.txt: файла вопросов нет\n");
    }
}

// Nothing before the end waits for input or presents the screen, so the last frame can match only
// if EndProgram itself shows it.
TEST_F(WaysOut, TheNormalEndShowsTheLastFrame) {
    tui::SetBackground(0);
    tui::ClearScreen();
    tui::MoveCursor(1, 1);
    tui::WriteText("bye");
    try {
        tui::EndProgram(0);
    } catch (const scripted::ProgramEnded& end) {
        EXPECT_EQ(end.status, 0);
        EXPECT_TRUE(end.report.empty());
        EXPECT_TRUE(end.message.empty());
    }
    EXPECT_EQ(backend.LastFrame().cells, tui::ScreenCells());
}

}  // namespace
