// Character by character conversion to code page 866, CR LF line ends.
#include "tools/exam-check/convert.h"

#include "tools/exam-check/cp1251.h"
#include "tui/cp866.h"

namespace examcheck {

namespace {

constexpr std::string_view LineEnd = "\r\n";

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
    return {tui::Cp866Glyphs[first], 1, false};
}

// Where the conversion stands.
struct Writer {
    Conversion result;
    std::uint32_t line = 1;
    std::uint32_t column = 1;

    void EndLine() {
        result.bytes += LineEnd;
        ++line;
        column = 1;
    }
    void Put(std::uint8_t byte) {
        result.bytes += static_cast<char>(byte);
        ++column;
    }
    void Refuse(const Decoded& decoded, std::uint8_t firstByte) {
        result.refused.push_back({line, column, decoded.character, decoded.malformed, firstByte});
        ++column;
    }
};

}  // namespace

Conversion ConvertToCp866(std::string_view input, Encoding from) {
    if (from == Encoding::Utf8 && input.starts_with(Utf8ByteOrderMark)) input.remove_prefix(Utf8ByteOrderMark.size());
    Writer writer;
    std::size_t at = 0;
    while (at < input.size()) {
        const std::string_view rest = input.substr(at);
        const auto firstByte = static_cast<std::uint8_t>(rest.front());
        if (firstByte == '\r' || firstByte == '\n') {
            at += rest.starts_with(LineEnd) ? 2 : 1;
            writer.EndLine();
            continue;
        }
        const Decoded decoded = DecodeNext(rest, from);
        at += decoded.length;
        if (from == Encoding::Cp866) {
            writer.Put(firstByte);  // the bytes are code page 866 already
            continue;
        }
        const auto byte = decoded.malformed ? std::nullopt : tui::ToCp866(decoded.character);
        if (byte) writer.Put(*byte);
        else writer.Refuse(decoded, firstByte);
    }
    if (writer.column > 1) writer.EndLine();
    writer.result.lines = writer.line - 1;
    return std::move(writer.result);
}

}  // namespace examcheck
