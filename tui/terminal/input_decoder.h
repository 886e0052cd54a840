// Turns the bytes a terminal sends into the console's input events: keys as
// code page 866 bytes or PC scan codes, mouse reports in mouse units, and the
// break key. No input or output happens here; the caller passes the time, so
// the lone-Esc timeout can be tested with made-up clocks.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "tui/backend.h"
#include "tui/keys.h"

namespace tui::terminal {

using SteadyTime = std::chrono::steady_clock::time_point;

// How long an Esc waits for the rest of a sequence before it counts as the
// Esc key by itself. Terminals send a whole sequence in one write, so its
// bytes arrive well within this.
inline constexpr std::chrono::milliseconds EscTimeout{50};

// What the front of the input holds.
struct DecodeStep {
    enum class Outcome : std::uint8_t {
        Event,     // `length` bytes make `event`
        Dropped,   // `length` bytes mean nothing to the program (an unknown sequence)
        NeedMore,  // the bytes are the start of something; wait for the rest
        Overlong,  // `length` bytes start a sequence longer than any key: drop
                   // them and the rest of it up to its final byte
    };
    Outcome outcome = Outcome::NeedMore;
    std::size_t length = 0;
    InputEvent event{};
};

// Decodes the first key or report in `bytes`, keys as the codes of
// tui/keys.h. A mouse event gives the buttons its report names down or up.
DecodeStep DecodeInput(std::string_view bytes);

class InputDecoder {
public:
    // Takes bytes that arrived at `now`. Bytes left waiting from before that
    // are past the Esc timeout are settled first.
    void Feed(std::string_view bytes, SteadyTime now);

    // Lets time pass: an incomplete sequence waiting since more than the Esc
    // timeout is settled, a lone Esc as the Esc key, anything else dropped.
    void Tick(SteadyTime now);

    // When Tick must be called next to settle waiting bytes; empty when none wait.
    std::optional<SteadyTime> Deadline() const;

    // At most `keys` key events wait from now on (Backend::SetKeyRoom).
    void SetKeyRoom(std::size_t keys);

    bool HasBreak() const;  // the break key is among the events not yet taken
    std::optional<InputEvent> NextEvent();

private:
    std::size_t DecodePending();  // decodes what is complete; gives the bytes used
    void Queue(InputEvent event);  // within the bounds of what may wait (tui/backend.h)

    std::string pending_;  // bytes of an incomplete sequence
    SteadyTime pendingSince_{};
    std::deque<InputEvent> events_;
    std::size_t waitingKeys_ = 0;     // key events among them
    std::size_t keyRoom_ = KeyBufferKeys;  // how many may wait
    std::size_t waitingPresses_ = 0;  // pointer reports among them that put a button down
    bool skippingSequence_ = false;  // inside an overlong sequence
};

}  // namespace tui::terminal
