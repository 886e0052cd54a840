// The input decoder: byte sequences of real terminals to console events, fed
// at once and byte by byte, with made-up time for the lone-Esc timeout.
#include "tui/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cp866.h"

namespace {

using tui::InputEvent;
using tui::terminal::DecodeInput;
using tui::terminal::DecodeStep;
using tui::terminal::EscTimeout;
using tui::terminal::InputDecoder;
using tui::terminal::SteadyTime;
namespace scan = tui::scan;
using namespace std::chrono_literals;

// A Char event carries one byte of code page 866 or a control code, so the cases below write Enter
// as `Key(13)` and Esc as `Key(27)`.
InputEvent Key(std::uint8_t code) { return {InputEvent::Kind::Char, code}; }
// Keys without a character are told apart by their PC scan code: 0x3B is F1, 0x86 is F12. The code
// sits in the same field as a character's, so an event's kind has to be compared as well as its
// code.
InputEvent Scan(std::uint8_t code) { return {InputEvent::Kind::Scan, code}; }
InputEvent Break() { return {InputEvent::Kind::Break}; }
// A pointer report at 1-based cell (column, row), in mouse units, with
// `down` and `up` as it names them.
InputEvent Report(int column, int row, std::uint8_t down, std::uint8_t up) {
    InputEvent event{InputEvent::Kind::Mouse};
    // A cell is 8 mouse units wide and high and counting starts at 0 here, unlike in the
    // terminal's report: column 10, row 5 becomes x 72, y 32, and the last cell, 80 by 25, becomes
    // 632, 192.
    event.x = static_cast<std::int16_t>((column - 1) * 8);
    event.y = static_cast<std::int16_t>((row - 1) * 8);
    event.down = down;
    event.up = up;
    return event;
}
// The pointer at a cell with `held` the buttons held after the report (see AsHeld).
InputEvent MouseAt(int column, int row, std::uint8_t held) { return Report(column, row, held, 0); }

// The events with each pointer report turned into the buttons it leaves
// held, as the mouse driver takes the reports one after the other.
std::vector<InputEvent> AsHeld(std::vector<InputEvent> events) {
    // Nothing is held at the start of a list, so each list has to hold a button's press if a later
    // report in it is to count as a drag.
    std::uint8_t held = 0;
    for (InputEvent& event : events) {
        // Key and break events pass unchanged and leave `held` alone, so a button stays down
        // across keys that come between two reports.
        if (event.kind != InputEvent::Kind::Mouse) continue;
        // Runs the buttons through the list: a left press (down 1) makes `held` 1, a motion that
        // names no change keeps it 1, and the release (up 1) brings it back to 0.
        held = tui::ButtonsHeldAfter(held, event);
        // From here `down` means the whole held set and no longer the change, and `up` is cleared
        // to match what `MouseAt` builds. Reports whose raw `up` matters must be compared without
        // this step.
        event.down = held;
        event.up = 0;
    }
    return events;
}

// Takes text already in code page 866, where a character is one byte and so one key. UTF-8 passed
// here would give two keys for a Cyrillic letter. The cast brings bytes from 0x80 up, negative
// where char is signed, back to 128 to 255.
std::vector<InputEvent> Keys(std::string_view cp866) {
    std::vector<InputEvent> events;
    for (const char c : cp866) events.push_back(Key(static_cast<std::uint8_t>(c)));
    return events;
}

// X10 mouse report: every value 32 more.
std::string X10(int code, int column, int row) {
    // A press at column 10, row 5 has the values 0, 10 and 5 and goes out as a space, '*' and '%'
    // (32, 42, 37). The three bytes after 'M' are printable characters themselves, so a decoder
    // that ended the sequence at 'M' would let them out as typed keys.
    return {'\x1b', '[', 'M', static_cast<char>(code + 32), static_cast<char>(column + 32), static_cast<char>(row + 32)};
}

// The tests give their moments as offsets from this one and read no clock, so deadlines can be
// compared exactly and nothing has to sleep.
const SteadyTime T0 = SteadyTime{} + 1h;

// Takes the events out of the decoder, so a second call returns only what was decoded since. Bytes
// of an unfinished sequence are no event yet: they end the loop and stay in the decoder.
std::vector<InputEvent> Drain(InputDecoder& decoder) {
    std::vector<InputEvent> events;
    while (auto event = decoder.NextEvent()) events.push_back(*event);
    return events;
}

struct Case {
    const char* name;
    // A std::string and not a plain pointer, because one case holds a zero byte: "a\0b" is built
    // with its length of 3 and would otherwise end after the 'a'.
    std::string bytes;
    // What is expected once `AsHeld` has been applied, so pointer entries give the buttons held
    // and not the ones a report changes.
    std::vector<InputEvent> events;
};

// The table is built on the first call and shared by the two tests that feed it whole and in
// single bytes, so a new row is checked both ways.
const std::vector<Case>& Cases() {
    // A hex escape in a literal swallows every hex digit after it, so Esc before a letter such as
    // 'A' has to be split into two literals, "\x1b" "A"; joined, they would be one escape. Motion
    // codes are 32 plus the button, with 3 for none: 32 names the left button, 34 the right, 35 no
    // button.
    static const std::vector<Case> cases = {
        {"letters and digits", "aZ5", {Key('a'), Key('Z'), Key('5')}},
        {"enter is 13", "\r", {Key(13)}},
        {"backspace as DEL", "\x7f", {Key(8)}},
        {"backspace as BS", "\x08", {Key(8)}},
        {"ctrl letters", "\x01\x04\x06\x13\x1a", {Key(1), Key(4), Key(6), Key(19), Key(26)}},
        {"ctrl-c is the break", "a\x03", {Key('a'), Break()}},
        {"ctrl-space dropped", std::string("a\0b", 3), {Key('a'), Key('b')}},
        {"cyrillic", "Привет, Ёж", Keys(tui::Cp866("Привет, Ёж"))},
        {"character missing from cp866 dropped", "a€b✓c", {Key('a'), Key('b'), Key('c')}},
        {"invalid utf-8 dropped", "a\xff\xc3(b", {Key('a'), Key('('), Key('b')}},
        {"xterm arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {Scan(scan::Up), Scan(scan::Down), Scan(scan::Right), Scan(scan::Left)}},
        {"application arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {Scan(scan::Up), Scan(scan::Down), Scan(scan::Right), Scan(scan::Left)}},
        {"home and end", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
         {Scan(scan::Home), Scan(scan::End), Scan(scan::Home), Scan(scan::End), Scan(scan::Home), Scan(scan::End),
          Scan(scan::Home), Scan(scan::End)}},
        {"editing keys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
         {Scan(scan::Insert), Scan(scan::Delete), Scan(scan::PageUp), Scan(scan::PageDown)}},
        {"F1-F4 in SS3 form", "\x1bOP\x1bOQ\x1bOR\x1bOS", {Scan(0x3B), Scan(0x3C), Scan(0x3D), Scan(0x3E)}},
        {"F1-F12 in tilde form", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
         {Scan(0x3B), Scan(0x3C), Scan(0x3D), Scan(0x3E), Scan(0x3F), Scan(0x40), Scan(0x41), Scan(0x42), Scan(0x43),
          Scan(0x44), Scan(0x85), Scan(0x86)}},
        {"linux console F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
         {Scan(0x3B), Scan(0x3C), Scan(0x3D), Scan(0x3E), Scan(0x3F)}},
        {"modified keys as plain", "\x1b[1;5C\x1b[1;2A\x1b[3;5~\x1b[1;2P\x1bO5D\x1b[24;3~",
         {Scan(scan::Right), Scan(scan::Up), Scan(scan::Delete), Scan(0x3B), Scan(scan::Left), Scan(0x86)}},
        // Alt+key: Esc and the key's bytes, as 0 and the key's PC scan code.
        {"alt+letter", "\x1b" "x\x1b" "A\x1b" "q", {Scan(0x2D), Scan(0x1E), Scan(0x10)}},
        {"alt+shift+q is no Q", "\x1bQ", {Scan(0x10)}},
        {"alt+digit and sign keys", "\x1b" "1\x1b" "0\x1b=\x1b!\x1b;\x1b/\x1b`\x1b\\",
         {Scan(0x78), Scan(0x81), Scan(0x83), Scan(0x78), Scan(0x27), Scan(0x35), Scan(0x29), Scan(0x2B)}},
        {"alt+cyrillic letter is the key under it", "\x1bф\x1bЙ\x1bё\x1bю", {Scan(0x1E), Scan(0x10), Scan(0x29), Scan(0x34)}},
        {"alt+backspace, enter, tab and space", "\x1b\x7f\x1b\x08\x1b\r\x1b\t\x1b ",
         {Scan(0x0E), Scan(0x0E), Scan(0x1C), Scan(0xA5), Scan(0x39)}},
        {"esc before a character on no key", "\x1b€a\x1b\x01", {Key(27), Key('a'), Key(27), Key(1)}},
        {"esc before invalid utf-8", "\x1b\xff" "a", {Key(27), Key('a')}},
        {"two esc keys", "\x1b\x1b", {Key(27), Key(27)}},
        {"lone esc at the end, after the timeout", "a\x1b", {Key('a'), Key(27)}},
        {"unknown final consumed whole", "\x1b[Z", {}},
        {"unknown sequence mid-stream", "a\x1b[99;1Xb", {Key('a'), Key('b')}},
        {"unknown tilde number", "a\x1b[99~b", {Key('a'), Key('b')}},
        {"terminal reply dropped", "\x1b[?1;2c\x1b[>0;10;1cq", {Key('q')}},
        {"bracketed paste marks dropped", "\x1b[200~x\x1b[201~", {Key('x')}},
        {"unknown linux console key", "\x1b[[Zq", {Key('q')}},
        {"unknown SS3 key", "\x1bOzq", {Key('q')}},
        {"broken sequence: its next byte stands alone", "\x1b[1\x01", {Key(1)}},
        {"sgr press and release in one read", "\x1b[<0;10;5M\x1b[<0;10;5m", {MouseAt(10, 5, 1), MouseAt(10, 5, 0)}},
        {"sgr right and middle", "\x1b[<2;1;1M\x1b[<1;2;1M\x1b[<2;2;1m",
         {MouseAt(1, 1, tui::RightButton), MouseAt(2, 1, tui::RightButton | tui::MiddleButton),
          MouseAt(2, 1, tui::MiddleButton)}},
        {"motion without buttons moves the pointer", "\x1b[<35;3;4M\x1b[<35;4;4M", {MouseAt(3, 4, 0), MouseAt(4, 4, 0)}},
        {"drag keeps the button", "\x1b[<0;1;1M\x1b[<32;2;1M\x1b[<0;2;1m", {MouseAt(1, 1, 1), MouseAt(2, 1, 1), MouseAt(2, 1, 0)}},
        // rxvt-unicode reports plain movement after a click as motion with
        // the left button (32): only the press itself is a click.
        {"rxvt: movement after a click presses nothing",
         "\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<32;11;5M\x1b[<32;12;6M\x1b[<0;12;6M\x1b[<0;12;6m",
         {MouseAt(10, 5, 1), MouseAt(10, 5, 0), MouseAt(11, 5, 0), MouseAt(12, 6, 0), MouseAt(12, 6, 1),
          MouseAt(12, 6, 0)}},
        {"rxvt: motion after a right click presses nothing", "\x1b[<2;3;3M\x1b[<2;3;3m\x1b[<34;4;3M",
         {MouseAt(3, 3, tui::RightButton), MouseAt(3, 3, 0), MouseAt(4, 3, 0)}},
        {"rxvt: x10 movement after a click presses nothing", X10(0, 10, 5) + X10(3, 10, 5) + X10(32, 11, 5) + X10(0, 11, 5),
         {MouseAt(10, 5, 1), MouseAt(10, 5, 0), MouseAt(11, 5, 0), MouseAt(11, 5, 1)}},
        {"motion naming no button keeps a held one", "\x1b[<0;1;1M\x1b[<35;2;1M\x1b[<0;2;1m",
         {MouseAt(1, 1, 1), MouseAt(2, 1, 1), MouseAt(2, 1, 0)}},
        {"modifier bits do not change the button", "\x1b[<16;7;7M", {MouseAt(7, 7, 1)}},
        {"wheel is no button", "\x1b[<64;5;5M\x1b[<65;5;5Mk", {Key('k')}},
        {"cells beyond the screen clamp to its edge", "\x1b[<35;120;40M\x1b[<35;0;0M", {MouseAt(80, 25, 0), MouseAt(1, 1, 0)}},
        {"a press beyond the screen is no click", "\x1b[<0;70;30M\x1b[<0;70;30m", {MouseAt(70, 25, 0), MouseAt(70, 25, 0)}},
        {"a drag out of the screen keeps its button", "\x1b[<0;70;25M\x1b[<32;70;27M\x1b[<0;70;27m",
         {MouseAt(70, 25, 1), MouseAt(70, 25, 1), MouseAt(70, 25, 0)}},
        {"malformed sgr report dropped", "\x1b[<0;5Mz", {Key('z')}},
        {"x10 press and release", X10(0, 10, 5) + X10(3, 10, 5), {MouseAt(10, 5, 1), MouseAt(10, 5, 0)}},
        {"x10 motion and wheel", X10(35, 2, 2) + X10(64, 2, 2) + "w", {MouseAt(2, 2, 0), Key('w')}},
    };
    return cases;
}

TEST(InputDecoder, SequencesFedAtOnce) {
    for (const Case& c : Cases()) {
        // A new decoder for each row, so bytes left waiting by one row cannot join the next row's.
        InputDecoder decoder;
        decoder.Feed(c.bytes, T0);
        // Needed by rows that end in a waiting Esc: "a\x1b" gives `Key(27)` only once its deadline
        // is reached, and the deadline itself counts as reached.
        decoder.Tick(T0 + EscTimeout);
        EXPECT_EQ(AsHeld(Drain(decoder)), c.events) << c.name;
    }
}

TEST(InputDecoder, SequencesFedByteByByte) {
    for (const Case& c : Cases()) {
        InputDecoder decoder;
        // The view points at the loop variable and is good for this one call, so the decoder has
        // to keep its own copy of an unfinished sequence. All bytes carry the time T0, so no
        // timeout can fall between them.
        for (const char byte : c.bytes) decoder.Feed(std::string_view(&byte, 1), T0);
        decoder.Tick(T0 + EscTimeout);
        EXPECT_EQ(AsHeld(Drain(decoder)), c.events) << c.name;
    }
}

// A report names the buttons it puts down or lets go and no others; which
// are held is for the mouse driver to follow.
TEST(InputDecoder, AReportNamesOnlyTheButtonsItChanges) {
    // These events are compared as decoded, without `AsHeld`, which would hide the difference
    // between a release that names one button and one that lets all go.
    const struct {
        const char* name;
        std::string bytes;
        InputEvent event;
    } cases[] = {
        {"sgr press", "\x1b[<2;4;3M", Report(4, 3, tui::RightButton, 0)},
        {"sgr release names its button", "\x1b[<1;4;3m", Report(4, 3, 0, tui::MiddleButton)},
        {"sgr motion naming a button moves the pointer only", "\x1b[<32;4;3M", Report(4, 3, 0, 0)},
        {"sgr motion naming none moves the pointer only", "\x1b[<35;4;3M", Report(4, 3, 0, 0)},
        {"an x10 release lets all go", X10(3, 4, 3), Report(4, 3, 0, tui::AllButtons)},
        {"a press beyond the screen puts nothing down", "\x1b[<0;90;3M", Report(80, 3, 0, 0)},
        {"a release beyond the screen still lets go", "\x1b[<0;90;3m", Report(80, 3, 0, tui::LeftButton)},
    };
    for (const auto& c : cases) {
        // Decodes a single step from the start of the bytes with no decoder object, so neither the
        // queue, its limits nor the timeout plays a part.
        const DecodeStep step = DecodeInput(c.bytes);
        EXPECT_EQ(step.outcome, DecodeStep::Outcome::Event) << c.name;
        // The length tells how many bytes the step used up. Were it short, the rest of the report
        // would be read next as typed characters.
        EXPECT_EQ(step.length, c.bytes.size()) << c.name;
        EXPECT_EQ(step.event, c.event) << c.name;
    }
}

TEST(InputDecoder, IncompleteSequencesNeedMoreBytes) {
    // One or more beginnings of each form: Esc alone, the bracket, SS3 and Linux console forms,
    // both mouse reports, and UTF-8. "\x1b[M !" has two of its three value bytes, "\xd0" one byte
    // of two, "\xe2\x94" two of three.
    for (const std::string_view start : {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b[[", "\x1b[<0;10", "\x1b[M", "\x1b[M !",
                                         "\xd0", "\xe2\x94"}) {
        EXPECT_EQ(DecodeInput(start).outcome, DecodeStep::Outcome::NeedMore) << start;
    }
}

TEST(InputDecoder, LoneEscWaitsForTheTimeout) {
    InputDecoder decoder;
    decoder.Feed("\x1b", T0);
    // The deadline is what a caller can wait for before it calls `Tick`. It is set by the Esc's
    // arrival, before any tick.
    ASSERT_EQ(decoder.Deadline(), T0 + EscTimeout);
    // One millisecond early the Esc must still be held back, since the rest of an arrow key could
    // follow.
    decoder.Tick(T0 + EscTimeout - 1ms);
    EXPECT_EQ(decoder.NextEvent(), std::nullopt);
    decoder.Tick(T0 + EscTimeout);
    EXPECT_EQ(Drain(decoder), std::vector{Key(27)});
    // With the Esc handed out nothing is waiting, so there is no deadline left.
    EXPECT_FALSE(decoder.Deadline());
}

TEST(InputDecoder, SequenceSplitAcrossReadsWithinTheTimeout) {
    InputDecoder decoder;
    decoder.Feed("\x1b", T0);
    decoder.Feed("[", T0 + 5ms);
    decoder.Feed("1;5", T0 + 10ms);
    // The last byte completes the sequence inside `Feed`, with no `Tick` needed. The result is the
    // plain Left key: the modifier 5 is read and dropped.
    decoder.Feed("D", T0 + 20ms);
    EXPECT_EQ(Drain(decoder), std::vector{Scan(scan::Left)});
}

TEST(InputDecoder, EscThenKeyAfterTheTimeoutAreTwoKeys) {
    InputDecoder decoder;
    decoder.Feed("\x1b", T0);
    // No `Tick` comes between the two reads, so `Feed` itself has to settle the overdue Esc before
    // it adds the new bytes; joined, they would be the Up arrow.
    decoder.Feed("[A", T0 + EscTimeout + 10ms);  // Esc, then '[' and 'A' typed later
    EXPECT_EQ(Drain(decoder), (std::vector{Key(27), Key('['), Key('A')}));
}

TEST(InputDecoder, TimedOutPartialSequenceIsDroppedNotLeaked) {
    InputDecoder decoder;
    decoder.Feed("\x1b[1;", T0);
    // The timeout treats the two kinds of waiting bytes differently: a lone Esc becomes a key,
    // while a sequence already begun yields nothing, not even its Esc.
    decoder.Tick(T0 + EscTimeout);
    EXPECT_EQ(decoder.NextEvent(), std::nullopt);
    decoder.Feed("5C", T0 + 200ms);  // the rest, far too late: plain keys now
    EXPECT_EQ(Drain(decoder), (std::vector{Key('5'), Key('C')}));
}

TEST(InputDecoder, SplitUtf8Character) {
    InputDecoder decoder;
    decoder.Feed("\xd0", T0);
    // Half a character is neither an event nor invalid input yet. The two bytes D0 9F together
    // make one letter, 0x8F in code page 866.
    EXPECT_EQ(decoder.NextEvent(), std::nullopt);
    decoder.Feed("\x9f", T0 + 1ms);
    EXPECT_EQ(Drain(decoder), std::vector{Key(static_cast<std::uint8_t>(tui::Cp866("П").view()[0]))});
}

TEST(InputDecoder, TimeoutCountsFromTheStartOfTheWaitingSequence) {
    InputDecoder decoder;
    // The 'a' is decoded at once; only the two bytes after it wait.
    decoder.Feed("a\x1b[", T0);
    decoder.Feed("1", T0 + 40ms);  // still the same sequence: its wait began at T0
    EXPECT_EQ(decoder.Deadline(), T0 + EscTimeout);
    // The '~' ends "\x1b[1~", which is Home, and 'x' is a key of its own.
    decoder.Feed("~x\x1b", T0 + 45ms);  // complete; a new Esc begins its own wait
    EXPECT_EQ(decoder.Deadline(), T0 + 45ms + EscTimeout);
    // The last Esc is missing here because no tick has reached its deadline.
    EXPECT_EQ(Drain(decoder), (std::vector{Key('a'), Scan(scan::Home), Key('x')}));
}

TEST(InputDecoder, OverlongSequenceDroppedWhole) {
    // The sequence is 103 bytes long with its '~', and only the 'z' after it is a key. If the
    // decoder gave up partway, the remaining digits and the '~' would come out as typed text.
    const std::string bytes = "\x1b[" + std::string(100, '1') + "~z";
    InputDecoder whole;
    whole.Feed(bytes, T0);
    EXPECT_EQ(Drain(whole), std::vector{Key('z')});
    InputDecoder byteByByte;
    // Fed singly, the sequence passes through every unfinished length, so dropping it must carry
    // on from one `Feed` to the next until the '~'.
    for (const char byte : bytes) byteByByte.Feed(std::string_view(&byte, 1), T0);
    EXPECT_EQ(Drain(byteByByte), std::vector{Key('z')});
}

// A paste or a held key floods no further than a PC's keyboard buffer of 15
// keys; a burst of clicks keeps its first three presses, the rest only move
// the pointer; the break key always gets through.
TEST(InputDecoder, WaitingInputIsBounded) {
    struct Case {
        const char* name;
        std::string first;
        std::size_t taken;  // events taken before `then` arrives
        std::string then;
        std::size_t keys;     // key events waiting at the end
        std::size_t presses;  // pointer reports putting a button down
        bool breakKey;
    };
    std::string clicks;
    // A click is two reports, a press and a release, so this makes 400 reports.
    for (int i = 0; i < 200; ++i) clicks += "\x1b[<0;5;5M\x1b[<0;5;5m";
    std::string arrows;
    for (int i = 0; i < 40; ++i) arrows += "\x1b[B";
    const Case cases[] = {
        {"a 100 KB paste", std::string(100'000, 'a'), 0, "", 15, 0, false},
        {"the break key after a paste", std::string(100'000, 'a'), 0, "\x03", 15, 0, true},
        {"held arrow keys", arrows, 0, "", 15, 0, false},
        {"taking keys makes room", std::string(20, 'a'), 5, std::string(20, 'b'), 15, 0, false},
        {"200 clicks", clicks, 0, "", 0, 3, false},
        {"clicks and keys apart", clicks + std::string(20, '\r'), 0, "", 15, 3, false},
        {"taking a click makes room", clicks, 2, clicks, 0, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputDecoder decoder;
        decoder.Feed(c.first, T0);
        // Makes room between the bursts. Of 20 'a' 15 are kept, 5 are taken, and 5 of the 20 'b'
        // fit again: 15. For clicks, taking 2 events removes one press and its release, which
        // leaves room for one new press: 3.
        for (std::size_t i = 0; i < c.taken; ++i) decoder.NextEvent();
        decoder.Feed(c.then, T0);
        std::size_t keys = 0;
        std::size_t presses = 0;
        bool breakKey = false;
        std::size_t reports = 0;
        for (const InputEvent& event : Drain(decoder)) {
            keys += event.kind == InputEvent::Kind::Char || event.kind == InputEvent::Kind::Scan;
            // Only a report that puts a button down counts; releases and plain motion have `down`
            // 0. This reads the raw reports, so `AsHeld` must not be applied first.
            presses += event.kind == InputEvent::Kind::Mouse && event.down != 0;
            reports += event.kind == InputEvent::Kind::Mouse;
            breakKey = breakKey || event.kind == InputEvent::Kind::Break;
        }
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(presses, c.presses);
        EXPECT_EQ(breakKey, c.breakKey);
        if (c.presses > 0) {
            EXPECT_GT(reports, c.presses) << "the pointer reports beyond the presses still move it";
        }
    }
}

// While a line is read the console gives room for a line's keys: a burst
// typed or pasted into a field arrives whole, up to that room; narrowed
// again, the room keeps the keys that came first, and never drops the break
// key or a pointer report.
TEST(InputDecoder, KeyRoomKeepsABurstForALine) {
    constexpr std::size_t LineRoom = 142;
    // 30 keys in 55 bytes of UTF-8: the room counts decoded keys, not the bytes read.
    const std::string typed = "Константинопольская-Орлов\r10б\r";  // as the terminal sends it, UTF-8
    // Copied into a string because the converted text is a temporary that ends with this
    // statement. One byte is one character here, so `substr(0, 15)` below cuts between letters,
    // after "Константинополь".
    const std::string surnameAndClass(tui::Cp866("Константинопольская-Орлов\r10б\r").view());
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t room;
        std::size_t narrowedTo;  // 0: left as it is
        std::string keys;        // the keys kept, in code page 866
        bool breakKey;
        std::size_t reports;
    };
    const Case cases[] = {
        {"a surname and a class in one write", typed, LineRoom, 0, surnameAndClass, false, 0},
        {"the same in a keyboard buffer's room", typed, tui::KeyBufferKeys, 0, surnameAndClass.substr(0, 15),
         false, 0},
        {"a flood of Enters", std::string(1000, '\r'), LineRoom, 0, std::string(LineRoom, '\r'), false, 0},
        {"a flood narrowed after the line", std::string(1000, '\r'), LineRoom, tui::KeyBufferKeys, std::string(15, '\r'),
         false, 0},
        {"the first keys stay", std::string(20, 'a') + std::string(20, 'b'), LineRoom, tui::KeyBufferKeys,
         std::string(15, 'a'), false, 0},
        {"the break key and a click beyond the room", std::string(200, 'a') + "\x03\x1b[<0;5;5M", LineRoom,
         tui::KeyBufferKeys, std::string(15, 'a'), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputDecoder decoder;
        // A new decoder has room for 15 keys, as the test above shows, so the room is widened
        // before the burst arrives.
        decoder.SetKeyRoom(c.room);
        decoder.Feed(c.bytes, T0);
        // Narrowing acts on keys already waiting: of 200 'a' 142 are kept at first, then the first
        // 15, while the break and the click behind them stay.
        if (c.narrowedTo != 0) decoder.SetKeyRoom(c.narrowedTo);
        std::string keys;
        bool breakKey = false;
        std::size_t reports = 0;
        for (const InputEvent& event : Drain(decoder)) {
            // Gathers the kept keys in order, so the comparison shows which keys were dropped and
            // not just how many.
            if (event.kind == InputEvent::Kind::Char) keys += static_cast<char>(event.code);
            breakKey = breakKey || event.kind == InputEvent::Kind::Break;
            reports += event.kind == InputEvent::Kind::Mouse;
        }
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(breakKey, c.breakKey);
        EXPECT_EQ(reports, c.reports);
    }
}

}  // namespace
