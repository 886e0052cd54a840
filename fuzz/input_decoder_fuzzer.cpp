// Feeds the terminal input decoder any byte stream, three times: whole at
// one instant, split into chunks that all arrive within the Esc timeout, and
// split into chunks with any pauses between them.
//
// Properties:
//  - only whole events come out: character codes the console can queue (never
//    0, which would read as a scan code, nor the Ctrl-C and DEL bytes, which
//    the decoder turns into the break and Backspace), scan codes of keys the
//    decoder knows, pointer positions on the 80x25 screen in whole cells of 8
//    units, buttons among left, right and middle, none both down and up;
//  - no piece of a sequence comes out as a key: with no timeout inside the
//    stream, an Esc key is an Esc byte that no '[' or 'O' follows (those two
//    after Esc always begin a sequence), scan codes and pointer reports come
//    from whole sequences or from Esc and a key's bytes (a key with Alt),
//    and no other key holds an Esc byte. Where each
//    event came from is found by stepping through the stream with the
//    decoder's pure front, DecodeInput, which must give the same events;
//  - how the bytes are split does not matter as long as they all arrive within
//    the timeout: the events are the same as for the whole stream;
//  - the deadline is kept: a tick before it settles nothing, a tick at it
//    settles everything waiting.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "tui/backend.h"
#include "tui/screen.h"
#include "tui/terminal/input_decoder.h"

namespace {

using tui::InputEvent;
using tui::terminal::InputDecoder;
using tui::terminal::SteadyTime;
using namespace std::chrono_literals;
namespace scan = tui::scan;

using Events = std::vector<InputEvent>;

constexpr SteadyTime Start = SteadyTime{} + 1h;
constexpr auto Later = 1h;  // long after anything waiting has timed out

constexpr std::array<std::uint8_t, 12> OtherScanCodes = {
    scan::Home, scan::Up,     scan::PageUp, scan::Left,   scan::Right, scan::End,
    scan::Down, scan::PageDown, scan::Insert, scan::Delete, scan::F11,   scan::F12,
};

// Alt with a key: the keys of the letter, digit and sign rows, Backspace,
// Tab, Enter and Space.
bool AltKeyScanCode(std::uint8_t code) {
    return (code >= 0x10 && code <= 0x1C) || (code >= 0x1E && code <= 0x29) || (code >= 0x2B && code <= 0x35) ||
           (code >= 0x78 && code <= 0x83) || code == 0x0E || code == 0x39 || code == 0xA5;
}

bool KnownScanCode(std::uint8_t code) {
    if (code >= scan::F1 && code <= scan::F1 + 9) return true;
    if (AltKeyScanCode(code)) return true;
    return std::find(OtherScanCodes.begin(), OtherScanCodes.end(), code) != OtherScanCodes.end();
}

using tui::MouseUnitsPerCell;
constexpr int LastMouseX = tui::MouseUnitsAtCell(tui::ScreenWidth);
constexpr int LastMouseY = tui::MouseUnitsAtCell(tui::ScreenHeight);
using tui::AllButtons;

void CheckEvent(const InputEvent& event) {
    switch (event.kind) {
        case InputEvent::Kind::Char:
            fuzz::Check(event.code != 0 && event.code != tui::keys::Break && event.code != tui::keys::Delete, "a character code the console cannot take");
            return;
        case InputEvent::Kind::Scan:
            fuzz::Check(KnownScanCode(event.code), "an unknown scan code");
            return;
        case InputEvent::Kind::Mouse:
            fuzz::Check(event.x >= 0 && event.x <= LastMouseX && event.x % MouseUnitsPerCell == 0, "pointer column off the screen");
            fuzz::Check(event.y >= 0 && event.y <= LastMouseY && event.y % MouseUnitsPerCell == 0, "pointer row off the screen");
            fuzz::Check(((event.down | event.up) & ~AllButtons) == 0, "a button that is not there");
            fuzz::Check((event.down & event.up) == 0, "a button both down and let go");
            return;
        case InputEvent::Kind::Break:
            return;
    }
    fuzz::Check(false, "an event of no known kind");
}

void Drain(InputDecoder& decoder, Events& events) {
    while (const auto event = decoder.NextEvent()) {
        CheckEvent(*event);
        events.push_back(*event);
    }
}

// An event with the bytes it came from.
struct SpannedEvent {
    InputEvent event;
    std::size_t from;
    std::size_t length;
};

bool IsParameterOrIntermediate(char c) { return c >= 0x20 && c <= 0x3F; }
bool IsFinal(char c) { return c >= 0x40 && c <= 0x7E; }

// The stream stepped through with DecodeInput, the decoder's pure front,
// noting where each event came from; bytes left waiting at the end are
// settled as the timeout settles them. It must give the decoder's events.
std::vector<SpannedEvent> StepThrough(std::string_view stream) {
    std::vector<SpannedEvent> events;
    bool skipping = false;  // inside a sequence too long for any key
    std::size_t at = 0;
    while (at < stream.size()) {
        if (skipping) {
            const char c = stream[at];
            if (IsParameterOrIntermediate(c)) {
                ++at;
                continue;
            }
            skipping = false;
            if (IsFinal(c)) ++at;
            continue;
        }
        const auto step = tui::terminal::DecodeInput(stream.substr(at));
        using Outcome = tui::terminal::DecodeStep::Outcome;
        if (step.outcome == Outcome::NeedMore) break;
        fuzz::Check(step.length > 0 && step.length <= stream.size() - at, "a step of no bytes or past the end");
        if (step.outcome == Outcome::Event) events.push_back({step.event, at, step.length});
        if (step.outcome == Outcome::Overlong) skipping = true;
        at += step.length;
    }
    if (stream.substr(at) == "\x1b") events.push_back({{InputEvent::Kind::Char, tui::keys::Esc}, at, 1});
    return events;
}

// No piece of an escape sequence comes out as a key of its own: the Esc key
// is one Esc byte that no '[' or 'O' follows, keys without a character code
// and pointer reports are whole sequences, and no other key holds an Esc.
void CheckNoSequenceInPieces(std::string_view stream, const std::vector<SpannedEvent>& events) {
    for (const SpannedEvent& spanned : events) {
        const std::string_view bytes = stream.substr(spanned.from, spanned.length);
        const bool escape = bytes.front() == '\x1b';
        const InputEvent& event = spanned.event;
        if (event.kind == InputEvent::Kind::Char && event.code == tui::keys::Esc) {
            fuzz::Check(bytes == "\x1b", "an Esc key made of more than the Esc byte");
            const std::size_t next = spanned.from + 1;
            fuzz::Check(next == stream.size() || (stream[next] != '[' && stream[next] != 'O'),
                        "an Esc key cut from the front of a sequence");
        } else if (event.kind == InputEvent::Kind::Scan) {
            // A key with Alt is Esc and the key's own bytes, at least two.
            const bool altKey = bytes.size() >= 2 && bytes[1] != '[' && bytes[1] != 'O';
            fuzz::Check(escape && (bytes.size() >= 3 || altKey), "a scan code from less than a whole sequence");
            if (altKey) fuzz::Check(AltKeyScanCode(event.code), "a key with Alt of a scan code no key has");
        } else if (event.kind == InputEvent::Kind::Mouse) {
            fuzz::Check(bytes.substr(0, 2) == "\x1b[" && bytes.size() >= 6, "a pointer report from less than a whole sequence");
        } else {
            fuzz::Check(bytes.find('\x1b') == std::string_view::npos, "a key holding part of a sequence");
        }
    }
}

// The stepped events as the decoder keeps them when none is taken meanwhile:
// keys beyond the keyboard buffer's are dropped, presses beyond the few kept
// move the pointer only.
Events AsKept(const std::vector<SpannedEvent>& spanned) {
    Events events;
    std::size_t keys = 0;
    std::size_t presses = 0;
    for (const SpannedEvent& s : spanned) {
        InputEvent event = s.event;
        if (event.kind == InputEvent::Kind::Char || event.kind == InputEvent::Kind::Scan) {
            if (keys == tui::KeyBufferKeys) continue;
            ++keys;
        }
        if (event.kind == InputEvent::Kind::Mouse && event.down != 0) {
            if (presses == tui::PressesKept) event.down = 0;
            else ++presses;
        }
        events.push_back(event);
    }
    return events;
}

Events DecodeWhole(const std::string& stream) {
    InputDecoder decoder;
    Events events;
    decoder.Feed(stream, Start);
    decoder.Tick(Start + Later);
    Drain(decoder, events);
    fuzz::Check(!decoder.Deadline(), "bytes still wait after the timeout");
    return events;
}

// Chunks of 1 to 16 bytes (the split taken from `control`), each arriving a
// little later than the one before, all within the Esc timeout of the first.
// Nothing is taken before the end, as with the whole stream, so the same
// keys and presses are kept.
Events DecodeSplitQuickly(const std::string& stream, FuzzedDataProvider& control) {
    InputDecoder decoder;
    Events events;
    auto now = Start;
    const auto lastArrival = Start + tui::terminal::EscTimeout - 1ms;
    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t length = std::min(stream.size() - at, control.ConsumeIntegralInRange<std::size_t>(1, 16));
        decoder.Feed(std::string_view(stream).substr(at, length), now);
        at += length;
        now = std::min(lastArrival, now + std::chrono::microseconds(control.ConsumeIntegralInRange(0, 3000)));
    }
    decoder.Tick(Start + Later);
    Drain(decoder, events);
    return events;
}

// Chunks with pauses of up to 120 ms between them, the clock ticking in the
// pauses: the timeout may settle waiting bytes at any point.
void DecodeSplitSlowly(const std::string& stream, FuzzedDataProvider& control) {
    InputDecoder decoder;
    Events events;
    auto now = Start;
    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t length = std::min(stream.size() - at, control.ConsumeIntegralInRange<std::size_t>(1, 16));
        decoder.Feed(std::string_view(stream).substr(at, length), now);
        Drain(decoder, events);
        at += length;
        if (const auto deadline = decoder.Deadline()) {
            fuzz::Check(*deadline > now, "a deadline that has already passed");
            decoder.Tick(*deadline - 1ns);
            fuzz::Check(!decoder.NextEvent() && decoder.Deadline() == deadline, "a tick before the deadline settled bytes");
            if (control.ConsumeBool()) {
                decoder.Tick(*deadline);
                fuzz::Check(!decoder.Deadline(), "a tick at the deadline left bytes waiting");
                Drain(decoder, events);
            }
        }
        now += std::chrono::milliseconds(control.ConsumeIntegralInRange(0, 120));
    }
    decoder.Tick(now + Later);
    Drain(decoder, events);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // The stream is the front of the input; what follows it says how to split it.
    const std::size_t streamLength = input.ConsumeIntegralInRange<std::size_t>(0, input.remaining_bytes());
    const std::string stream = input.ConsumeBytesAsString(streamLength);

    const Events whole = DecodeWhole(stream);
    const std::vector<SpannedEvent> stepped = StepThrough(stream);
    fuzz::Check(AsKept(stepped) == whole, "the decoder's events differ from its steps");
    CheckNoSequenceInPieces(stream, stepped);

    const Events split = DecodeSplitQuickly(stream, input);
    fuzz::Check(split == whole, "the events depend on how the bytes were split");

    DecodeSplitSlowly(stream, input);
    return 0;
}
