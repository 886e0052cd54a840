// Character by character conversion between the teacher's editor and the
// program's format: code page 866 with CR LF line ends.
#include "tools/exam-check/convert.h"

#include <array>
#include <optional>

#include "tools/exam-check/cp1251.h"
#include "base/cp866.h"

namespace examcheck {

namespace {

constexpr std::string_view CarriageReturnLineFeed = "\r\n";
constexpr std::string_view Spaces = "        ";  // a tab's spaces: TabStop of them at most
static_assert(Spaces.size() == TabStop);

// What word processors and autocorrection put into a text, in the plain
// signs a question file can hold. Looked up before code page 866 itself, as
// that has a no-break space of its own that shows as nothing special.
struct StandIn {
    char32_t character;
    std::string_view by;
};

inline constexpr std::array StandIns = {
    StandIn{U'«', "\""},  StandIn{U'»', "\""},  StandIn{U'“', "\""},  StandIn{U'”', "\""},
    StandIn{U'„', "\""},  StandIn{U'‟', "\""},  StandIn{U'″', "\""},  StandIn{U'‘', "'"},
    StandIn{U'’', "'"},   StandIn{U'‚', "'"},   StandIn{U'‛', "'"},   StandIn{U'′', "'"},
    StandIn{U'—', "-"},   StandIn{U'–', "-"},   StandIn{U'‒', "-"},   StandIn{U'―', "-"},
    StandIn{U'‐', "-"},   StandIn{U'‑', "-"},   StandIn{U'−', "-"},   StandIn{U'…', "..."},
    StandIn{U'≤', "<="},  StandIn{U'≥', ">="},  StandIn{U'≠', "<>"},  StandIn{U'×', "*"},
    StandIn{U'÷', "/"},
    // Spaces of other widths, the no-break space among them.
    StandIn{U'\u00A0', " "}, StandIn{U'\u2002', " "}, StandIn{U'\u2003', " "}, StandIn{U'\u2004', " "},
    StandIn{U'\u2005', " "}, StandIn{U'\u2006', " "}, StandIn{U'\u2007', " "}, StandIn{U'\u2008', " "},
    StandIn{U'\u2009', " "}, StandIn{U'\u200A', " "}, StandIn{U'\u202F', " "}, StandIn{U'\u205F', " "},
    // Invisible signs: a soft hyphen, zero-width spaces and joiners, a byte-order mark inside the text.
    StandIn{U'\u00AD', ""},  StandIn{U'\u200B', ""},  StandIn{U'\u200C', ""},  StandIn{U'\u200D', ""},
    StandIn{U'\u2060', ""},  StandIn{U'\uFEFF', ""},
};

std::optional<std::string_view> StandInFor(char32_t character) {
    if (character < U'\u00A0') return std::nullopt;  // ASCII and the rest of Latin-1's low half have none
    for (const StandIn& entry : StandIns)
        if (entry.character == character) return entry.by;
    return std::nullopt;
}

// One character of the input and the bytes it took.
struct Decoded {
    char32_t character = 0;
    std::size_t length = 1;
    bool malformed = false;
};

Decoded DecodeNext(std::string_view rest, Encoding from) {
    const auto first = static_cast<std::uint8_t>(rest.front());
    switch (from) {
        case Encoding::Utf8: {
            const tui::Utf8Step step = tui::DecodeUtf8(rest);
            if (step.length == 0) return {0, rest.size(), true};  // cut short by the end of the file
            return {step.codePoint, step.length, step.invalid};
        }
        case Encoding::Windows1251: {
            const char32_t character = FromWindows1251(first);
            return {character, 1, character == NoCharacter};
        }
        case Encoding::Cp866: break;
    }
    // The low bytes are themselves here, not the pictures the screen shows for them.
    return {first < 0x80 ? char32_t{first} : tui::Cp866Glyphs[first], 1, false};
}

// Where the conversion stands: the line, the column of the input, and the
// column of the output that tabs are counted from.
struct Writer {
    Conversion result;
    std::string_view lineEnd;
    std::uint32_t line = 1;
    std::uint32_t column = 1;
    std::size_t outColumn = 1;

    void EndLine() {
        result.bytes += lineEnd;
        ++line;
        column = 1;
        outColumn = 1;
    }
    void Put(std::string_view bytes, std::size_t characters) {
        result.bytes += bytes;
        outColumn += characters;
    }
    void Tab() {
        const std::size_t spaces = TabStop - (outColumn - 1) % TabStop;
        result.replaced.push_back({line, column, U'\t', Spaces.substr(0, spaces)});
        Put(Spaces.substr(0, spaces), spaces);
    }
    void Replace(char32_t character, std::string_view by) {
        result.replaced.push_back({line, column, character, by});
        Put(by, by.size());
    }
    void Refuse(const Decoded& decoded, std::uint8_t firstByte) {
        result.refused.push_back({line, column, decoded.character, decoded.malformed, firstByte});
    }
};

// Walks the input line by line, ending a line at CR LF, CR or LF; `put`
// writes one decoded character, a tab too unless tabs are put in spaces.
enum class Tabs { Kept, ToSpaces };

template <typename Put>
Conversion Convert(std::string_view input, Encoding from, std::string_view lineEnd, Tabs tabs, Put put) {
    if (from == Encoding::Utf8 && input.starts_with(Utf8ByteOrderMark)) input.remove_prefix(Utf8ByteOrderMark.size());
    Writer writer;
    writer.lineEnd = lineEnd;
    std::size_t at = 0;
    while (at < input.size()) {
        const std::string_view rest = input.substr(at);
        const auto firstByte = static_cast<std::uint8_t>(rest.front());
        if (firstByte == '\r' || firstByte == '\n') {
            at += rest.starts_with(CarriageReturnLineFeed) ? 2 : 1;
            writer.EndLine();
            continue;
        }
        const Decoded decoded = DecodeNext(rest, from);
        at += decoded.length;
        if (decoded.character == U'\t' && tabs == Tabs::ToSpaces) writer.Tab();
        else put(writer, decoded, rest.substr(0, decoded.length));
        ++writer.column;
    }
    if (writer.column > 1) writer.EndLine();
    writer.result.lines = writer.line - 1;
    return std::move(writer.result);
}

}  // namespace

Conversion ConvertToCp866(std::string_view input, Encoding from) {
    return Convert(input, from, CarriageReturnLineFeed, Tabs::ToSpaces,
                   [from](Writer& writer, const Decoded& decoded, std::string_view bytes) {
                       if (from == Encoding::Cp866) {
                           writer.Put(bytes, 1);  // the bytes are code page 866 already
                           return;
                       }
                       if (decoded.malformed) {
                           writer.Refuse(decoded, static_cast<std::uint8_t>(bytes.front()));
                           return;
                       }
                       if (const auto standIn = StandInFor(decoded.character)) {
                           writer.Replace(decoded.character, *standIn);
                           return;
                       }
                       if (const auto byte = tui::ToCp866(decoded.character)) {
                           const char ch = static_cast<char>(*byte);
                           writer.Put(std::string_view(&ch, 1), 1);
                           return;
                       }
                       writer.Refuse(decoded, static_cast<std::uint8_t>(bytes.front()));
                   });
}

Conversion ConvertToUtf8(std::string_view input, Encoding from, LineEndStyle ends) {
    const std::string_view lineEnd = ends == LineEndStyle::LineFeed ? "\n" : CarriageReturnLineFeed;
    return Convert(input, from, lineEnd, Tabs::Kept, [](Writer& writer, const Decoded& decoded, std::string_view bytes) {
        if (decoded.malformed) {
            writer.Refuse(decoded, static_cast<std::uint8_t>(bytes.front()));
            return;
        }
        std::array<char, 4> utf8{};
        writer.Put(std::string_view(utf8.data(), tui::EncodeUtf8(decoded.character, utf8.data())), 1);
    });
}

}  // namespace examcheck
