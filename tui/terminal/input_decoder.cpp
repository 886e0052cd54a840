#include "tui/terminal/input_decoder.h"

#include <algorithm>
#include <array>

#include "base/cp866.h"
#include "tui/screen.h"

namespace tui::terminal {

namespace {

constexpr char EscByte = static_cast<char>(keys::Esc);

// A sequence longer than this is no key of any terminal; it is dropped
// rather than held while it grows.
constexpr std::size_t LongestSequence = 32;

// Keys of the form CSI n ~ (xterm, the Linux console, rxvt), by n.
struct TildeKey {
    int number;
    std::uint8_t scanCode;
};
constexpr std::array<TildeKey, 20> TildeKeys = {{
    {1, scan::Home},     {2, scan::Insert},   {3, scan::Delete},   {4, scan::End},
    {5, scan::PageUp},   {6, scan::PageDown}, {7, scan::Home},     {8, scan::End},
    {11, scan::F1},      {12, scan::F1 + 1},  {13, scan::F1 + 2},  {14, scan::F1 + 3},
    {15, scan::F1 + 4},  {17, scan::F1 + 5},  {18, scan::F1 + 6},  {19, scan::F1 + 7},
    {20, scan::F1 + 8},  {21, scan::F1 + 9},  {23, scan::F11},     {24, scan::F12},
}};

// Keys named by the final byte of CSI [params] X or SS3 [params] X.
struct FinalKey {
    char final;
    std::uint8_t scanCode;
};
constexpr std::array<FinalKey, 10> FinalKeys = {{
    {'A', scan::Up},   {'B', scan::Down},   {'C', scan::Right},  {'D', scan::Left},
    {'H', scan::Home}, {'F', scan::End},    {'P', scan::F1},     {'Q', scan::F1 + 1},
    {'R', scan::F1 + 2}, {'S', scan::F1 + 3},
}};

DecodeStep Event(std::size_t length, InputEvent event) { return {DecodeStep::Outcome::Event, length, event}; }
DecodeStep Dropped(std::size_t length) { return {DecodeStep::Outcome::Dropped, length, {}}; }
DecodeStep NeedMore() { return {}; }

DecodeStep CharKey(std::size_t length, std::uint8_t code) {
    return Event(length, {InputEvent::Kind::Char, code});
}
DecodeStep ScanKey(std::size_t length, std::uint8_t scanCode) {
    return Event(length, {InputEvent::Kind::Scan, scanCode});
}

DecodeStep FinalKeyOrDrop(std::size_t length, char final) {
    for (const FinalKey& key : FinalKeys)
        if (key.final == final) return ScanKey(length, key.scanCode);
    return Dropped(length);
}

// The numbers of a parameter string "12;5": at most `numbers.size()`, empty
// fields as 0. Empty when the string holds anything but digits and ';'.
template <std::size_t N>
std::optional<std::size_t> ParseNumbers(std::string_view params, std::array<int, N>& numbers) {
    numbers.fill(0);
    std::size_t count = params.empty() ? 0 : 1;
    for (const char c : params) {
        if (c == ';') {
            if (++count > N) return std::nullopt;
        } else if (c >= '0' && c <= '9') {
            int& n = numbers[count - 1];
            n = std::min(n * 10 + (c - '0'), 100000);  // no key needs more; stops overflow
        } else {
            return std::nullopt;
        }
    }
    return count;
}

// Terminals number the buttons left 0, middle 1, right 2.
constexpr std::array<std::uint8_t, 3> ButtonBits = {LeftButton, MiddleButton, RightButton};

// Mouse button codes: bits 0-1 the button (3: none), bits 2-4 Shift, Meta
// and Ctrl, bit 5 motion, bit 6 the wheel, bit 7 the extra buttons.
constexpr int ButtonMask = 0x03;
constexpr int NoButton = 3;
constexpr int MotionFlag = 0x20;
constexpr int WheelOrExtraFlags = 0x40 | 0x80;

// A pointer report at 1-based cell (column, row) with button code `code`;
// `release` for an SGR release, which names its button. Only presses and
// releases change the buttons. A motion report moves the pointer and nothing
// else: the button it names cannot be trusted, since rxvt-unicode reports
// plain movement after a click as motion with the left button (32), where
// others send 35. An X10 release names no button: it lets all of them go.
//
// A terminal larger than the screen reports cells beyond it: the pointer
// stops at the nearest edge cell, but a button pressed out there is no click
// on that cell, so such a report puts no button down.
InputEvent MouseReport(int column, int row, int code, bool release) {
    InputEvent event{InputEvent::Kind::Mouse};
    const int button = code & ButtonMask;
    if ((code & MotionFlag) == 0 && button == NoButton) event.up = AllButtons;
    if ((code & MotionFlag) == 0 && button != NoButton) {
        const std::uint8_t bit = ButtonBits[static_cast<std::size_t>(button)];
        (release ? event.up : event.down) = bit;
    }
    const bool offScreen = column < 1 || column > ScreenWidth || row < 1 || row > ScreenHeight;
    if (offScreen) event.down = 0;
    event.x = static_cast<std::int16_t>(MouseUnitsAtCell(std::clamp(column, 1, ScreenWidth)));
    event.y = static_cast<std::int16_t>(MouseUnitsAtCell(std::clamp(row, 1, ScreenHeight)));
    return event;
}

// ESC [ < code ; column ; row M (press or motion) or m (release).
DecodeStep DecodeSgrMouse(std::size_t length, std::string_view params, char final) {
    std::array<int, 3> numbers{};
    if (ParseNumbers(params, numbers) != 3 || (final != 'M' && final != 'm')) return Dropped(length);
    const int code = numbers[0];
    if (code & WheelOrExtraFlags) return Dropped(length);  // the wheel is no button
    return Event(length, MouseReport(numbers[1], numbers[2], code, final == 'm'));
}

// ESC [ M code column row, each byte 32 more than its value: the old form,
// sent by terminals without the SGR reports.
DecodeStep DecodeX10Mouse(std::string_view bytes) {
    constexpr std::size_t length = 6;
    if (bytes.size() < length) return NeedMore();
    const auto value = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]) - 32; };
    const int code = value(3);
    if (code < 0 || (code & WheelOrExtraFlags)) return Dropped(length);
    return Event(length, MouseReport(value(4), value(5), code, false));
}

// What a complete CSI sequence means: `params` between "ESC [" and `final`.
DecodeStep InterpretCsi(std::size_t length, std::string_view params, char final) {
    if (!params.empty() && params.front() == '<') return DecodeSgrMouse(length, params.substr(1), final);
    std::array<int, 4> numbers{};
    if (!ParseNumbers(params, numbers)) return Dropped(length);  // replies and private forms
    if (final == '~') {
        for (const TildeKey& key : TildeKeys)
            if (key.number == numbers[0]) return ScanKey(length, key.scanCode);
        return Dropped(length);
    }
    // Modified keys put the modifier second (ESC [ 1 ; 5 C); the key is the same.
    return FinalKeyOrDrop(length, final);
}

bool IsParameterOrIntermediate(char c) { return c >= 0x20 && c <= 0x3F; }
bool IsFinal(char c) { return c >= 0x40 && c <= 0x7E; }

DecodeStep DecodeCsi(std::string_view bytes) {
    if (bytes.size() < 3) return NeedMore();
    if (bytes[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A..E
        if (bytes.size() < 4) return NeedMore();
        const char key = bytes[3];
        if (key >= 'A' && key <= 'E') return ScanKey(4, static_cast<std::uint8_t>(scan::F1 + (key - 'A')));
        return Dropped(IsFinal(key) ? 4 : 3);
    }
    if (bytes[2] == 'M') return DecodeX10Mouse(bytes);
    std::size_t end = 2;
    while (end < bytes.size() && end < LongestSequence && IsParameterOrIntermediate(bytes[end])) ++end;
    if (end == LongestSequence) return {DecodeStep::Outcome::Overlong, end, {}};
    if (end == bytes.size()) return NeedMore();
    // A byte that cannot continue a sequence ends it broken; that byte then
    // stands on its own.
    if (!IsFinal(bytes[end])) return Dropped(end);
    return InterpretCsi(end + 1, bytes.substr(2, end - 2), bytes[end]);
}

// ESC O X: keys in the terminal's application mode, with an optional modifier.
DecodeStep DecodeSs3(std::string_view bytes) {
    std::size_t end = 2;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
    if (end >= LongestSequence) return {DecodeStep::Outcome::Overlong, end, {}};
    if (end == bytes.size()) return NeedMore();
    if (!IsFinal(bytes[end])) return Dropped(end);
    return FinalKeyOrDrop(end + 1, bytes[end]);
}

// Terminals send a key pressed with Alt as Esc and the key's own bytes: a
// printable byte, Backspace, Tab or Enter, or the UTF-8 of a letter. It is
// that key with Alt, 0 and its scan code as on a PC. Esc before anything else
// is the Esc key, and what follows is a key of its own.
DecodeStep DecodeAltKey(std::string_view bytes) {
    const auto second = static_cast<unsigned char>(bytes[1]);
    std::size_t length = 2;
    char32_t character = second;
    if (second >= 0x80) {
        const Utf8Step step = DecodeUtf8(bytes.substr(1));
        if (step.length == 0) return NeedMore();
        if (step.invalid) return CharKey(1, keys::Esc);
        length = 1 + step.length;
        character = step.codePoint;
    }
    if (const auto scanCode = AltScanCode(character)) return ScanKey(length, *scanCode);
    return CharKey(1, keys::Esc);
}

DecodeStep DecodeEscape(std::string_view bytes) {
    if (bytes.size() < 2) return NeedMore();
    if (bytes[1] == '[') return DecodeCsi(bytes);
    if (bytes[1] == 'O') return DecodeSs3(bytes);
    return DecodeAltKey(bytes);
}

// A UTF-8 character as its code page 866 byte; characters the code page lacks
// cannot be shown or stored, so they are dropped.
DecodeStep DecodeCharacter(std::string_view bytes) {
    const Utf8Step step = DecodeUtf8(bytes);
    if (step.length == 0) return NeedMore();
    if (step.invalid) return Dropped(step.length);
    const auto byte = ToCp866(step.codePoint);
    if (!byte) return Dropped(step.length);
    return CharKey(step.length, *byte);
}

bool IsKey(const InputEvent& event) {
    return event.kind == InputEvent::Kind::Char || event.kind == InputEvent::Kind::Scan;
}

}  // namespace

DecodeStep DecodeInput(std::string_view bytes) {
    if (bytes.empty()) return NeedMore();
    const auto first = static_cast<std::uint8_t>(bytes[0]);
    if (bytes[0] == EscByte) return DecodeEscape(bytes);
    if (first == keys::Break) return Event(1, {InputEvent::Kind::Break});
    if (first == keys::Delete || first == keys::Backspace) return CharKey(1, keys::Backspace);
    if (first == 0) return Dropped(1);  // Ctrl-Space: a character code of 0 would read as a scan code
    if (first < 0x80) return CharKey(1, first);  // letters, digits, Enter (13), Ctrl+letter 1-26
    return DecodeCharacter(bytes);
}

void InputDecoder::Feed(std::string_view bytes, SteadyTime now) {
    Tick(now);
    const bool wasWaiting = !pending_.empty();
    pending_.append(bytes);
    // Bytes still waiting after this are the start of something new unless
    // the earlier incomplete sequence is still the one waiting.
    if (DecodePending() > 0 || !wasWaiting) pendingSince_ = now;
}

void InputDecoder::Tick(SteadyTime now) {
    if (pending_.empty() || now - pendingSince_ < EscTimeout) return;
    // Nothing completed the bytes in time: a lone Esc is the key; the rest of
    // a broken sequence must not turn into keys.
    if (pending_.size() == 1 && pending_[0] == EscByte) Queue({InputEvent::Kind::Char, keys::Esc});
    pending_.clear();
}

std::optional<SteadyTime> InputDecoder::Deadline() const {
    if (pending_.empty()) return std::nullopt;
    return pendingSince_ + EscTimeout;
}

bool InputDecoder::HasBreak() const {
    return std::any_of(events_.begin(), events_.end(),
                       [](const InputEvent& e) { return e.kind == InputEvent::Kind::Break; });
}

std::optional<InputEvent> InputDecoder::NextEvent() {
    if (events_.empty()) return std::nullopt;
    const InputEvent event = events_.front();
    events_.pop_front();
    if (IsKey(event)) --waitingKeys_;
    if (event.kind == InputEvent::Kind::Mouse && event.down != 0) --waitingPresses_;
    return event;
}

void InputDecoder::SetKeyRoom(std::size_t keys) {
    keyRoom_ = keys;
    if (waitingKeys_ <= keys) return;
    std::size_t kept = 0;
    std::erase_if(events_, [&](const InputEvent& event) { return IsKey(event) && ++kept > keys; });
    waitingKeys_ = keys;
}

// A paste or a held key floods no further than the room for keys: keys
// beyond it are dropped, and presses beyond a few move the pointer only (the
// release that follows one lets go of a button not held, which changes
// nothing). The break key always gets through.
void InputDecoder::Queue(InputEvent event) {
    switch (event.kind) {
        case InputEvent::Kind::Char:
        case InputEvent::Kind::Scan:
            if (waitingKeys_ >= keyRoom_) return;
            ++waitingKeys_;
            break;
        case InputEvent::Kind::Mouse:
            if (event.down == 0) break;
            if (waitingPresses_ == PressesKept) event.down = 0;
            else ++waitingPresses_;
            break;
        case InputEvent::Kind::Break:
            break;
    }
    events_.push_back(event);
}

std::size_t InputDecoder::DecodePending() {
    std::size_t at = 0;
    while (at < pending_.size()) {
        if (skippingSequence_) {
            const char c = pending_[at];
            if (IsParameterOrIntermediate(c)) {
                ++at;
                continue;
            }
            skippingSequence_ = false;
            if (IsFinal(c)) ++at;
            continue;
        }
        const DecodeStep step = DecodeInput(std::string_view(pending_).substr(at));
        if (step.outcome == DecodeStep::Outcome::NeedMore) break;
        if (step.outcome == DecodeStep::Outcome::Event) Queue(step.event);
        if (step.outcome == DecodeStep::Outcome::Overlong) skippingSequence_ = true;
        at += step.length;
    }
    pending_.erase(0, at);
    return at;
}

}  // namespace tui::terminal
