// Guessing the code page of a question file by its letters.
#include "tools/exam-check/encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "tools/exam-check/cp1251.h"
#include "base/cp866.h"

namespace examcheck {

namespace {

constexpr std::u32string_view CommonLetters = U"оеаинтсрОЕАИНТСР";

struct Utf8Evidence {
    std::size_t wellFormed = 0;  // multi-byte sequences that decode
    std::size_t malformed = 0;   // bytes that do not
    std::size_t cyrillic = 0;    // of the well-formed: letters of the Cyrillic block
};

Utf8Evidence LookForUtf8(std::string_view bytes) {
    Utf8Evidence evidence;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const tui::Utf8Step step = tui::DecodeUtf8(bytes.substr(at));
        if (step.length == 0) {  // cut short by the end of the data
            ++evidence.malformed;
            break;
        }
        if (step.invalid) ++evidence.malformed;
        else if (step.length > 1) {
            ++evidence.wellFormed;
            if (step.codePoint >= 0x0400 && step.codePoint <= 0x04FF) ++evidence.cyrillic;
        }
        at += step.length;
    }
    return evidence;
}

bool IsCommonLetter(char32_t ch) { return CommonLetters.find(ch) != std::u32string_view::npos; }

bool IsBoxDrawingIn866(std::uint8_t byte) { return byte >= 0xB0 && byte <= 0xDF; }

}  // namespace

Encoding GuessEncoding(std::string_view bytes) {
    if (bytes.starts_with(Utf8ByteOrderMark)) bytes.remove_prefix(Utf8ByteOrderMark.size());
    const Utf8Evidence utf8 = LookForUtf8(bytes);
    // A stray damaged byte or two does not make a UTF-8 file something else.
    if (utf8.wellFormed > 0 && utf8.malformed * 20 <= utf8.wellFormed) return Encoding::Utf8;

    long score866 = 0;
    long score1251 = 0;
    for (const char ch : bytes) {
        const auto byte = static_cast<std::uint8_t>(ch);
        if (byte < 0x80) continue;
        if (IsCommonLetter(tui::Cp866Glyphs[byte])) ++score866;
        if (IsBoxDrawingIn866(byte)) --score866;
        if (IsCommonLetter(FromWindows1251(byte))) ++score1251;
    }
    return score1251 > score866 ? Encoding::Windows1251 : Encoding::Cp866;
}

bool PlainlyUtf8(std::string_view bytes) {
    if (bytes.starts_with(Utf8ByteOrderMark)) return true;
    const Utf8Evidence utf8 = LookForUtf8(bytes);
    return utf8.cyrillic > 0 && utf8.malformed == 0;
}

bool PlainlyNotUtf8(std::string_view bytes) {
    const Utf8Evidence utf8 = LookForUtf8(bytes);
    return utf8.malformed > 0 && utf8.wellFormed == 0;
}

bool LooksLikeUtf16(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return true;
    // In UTF-16 every Latin letter, digit and space has a zero byte beside it
    // and every Russian letter a byte 04h, on the same side of each pair;
    // question files in a single-byte code have neither, and a file of zeros
    // alone has them on both sides.
    const std::string_view start = bytes.substr(0, 256);
    if (start.size() < 8) return false;
    std::array<std::size_t, 2> high{};
    for (std::size_t at = 0; at < start.size(); ++at) high[at % 2] += start[at] == '\0' || start[at] == '\x04' ? 1 : 0;
    const std::size_t pairs = start.size() / 2;
    return std::max(high[0], high[1]) * 10 >= pairs * 6 && std::min(high[0], high[1]) * 10 < pairs;
}

namespace {

// The names of each encoding: in messages, and the words --from takes, the
// first of them the one messages write.
struct EncodingNames {
    Encoding encoding;
    std::string_view shown;
    std::array<std::string_view, 3> fromWords;
};

constexpr std::array<EncodingNames, 3> Names = {{
    {Encoding::Utf8, "UTF-8", {"utf-8", "utf8", "UTF-8"}},
    {Encoding::Windows1251, "Windows-1251", {"cp1251", "windows-1251", "Windows-1251"}},
    {Encoding::Cp866, "866", {"cp866", "866", {}}},
}};

const EncodingNames& NamesOf(Encoding encoding) {
    return *std::find_if(Names.begin(), Names.end(), [&](const EncodingNames& n) { return n.encoding == encoding; });
}

}  // namespace

std::string_view EncodingName(Encoding encoding) { return NamesOf(encoding).shown; }

std::string_view FromWord(Encoding encoding) { return NamesOf(encoding).fromWords.front(); }

std::optional<Encoding> EncodingOfFromWord(std::string_view word) {
    for (const EncodingNames& names : Names)
        for (const std::string_view spelling : names.fromWords)
            if (!spelling.empty() && spelling == word) return names.encoding;
    return std::nullopt;
}

std::size_t CharacterCount(std::string_view bytes, Encoding encoding) {
    if (encoding != Encoding::Utf8) return bytes.size();
    std::size_t count = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const tui::Utf8Step step = tui::DecodeUtf8(bytes.substr(at));
        at += step.length == 0 ? 1 : step.length;  // a sequence cut short: its bytes count one by one
        ++count;
    }
    return count;
}

}  // namespace examcheck
