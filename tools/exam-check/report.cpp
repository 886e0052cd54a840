// Wording of the checker's findings.
#include "tools/exam-check/report.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/limits.h"
#include "tools/common/plural.h"
#include "tools/common/section_words.h"
#include "tools/common/utf8.h"
#include "tools/exam-check/cp1251.h"
#include "tools/exam-check/names.h"
#include "base/cp866.h"

namespace examcheck {

namespace {

using tools::Counted;
namespace nouns = tools::nouns;

// "в 1 строке", "в 5 строках".
constexpr tools::NounForms InLines{"строке", "строках", "строках"};
// "больше 21 строки", "до 16 строк".
constexpr tools::NounForms BeyondLines{"строки", "строк", "строк"};

using exam::MaxTextLines;
using exam::PanelLineWidth;

// The texts that name the limits, built from them.
constexpr auto MaxLinesWords = tools::Joined(tui::Decimal(MaxTextLines), " ", tools::NounAfter(MaxTextLines, BeyondLines));
// The finding stands on the first line beyond the limit, so the text calls it line MaxTextLines +
// 1: with a limit of 16 it would be the 17th.
constexpr auto TooManyLinesWhat = tools::Joined("в вопросе больше ", MaxLinesWords, " текста (эта строка — ",
                                                tui::Decimal(MaxTextLines + 1), "-я)");
constexpr auto TooManyLinesFix = tools::Joined("сократите вопрос до ", MaxLinesWords, " вместе с вариантами ответа");
// Starts with a comma because it is appended to the line's length in the message on long lines.
constexpr auto PanelHolds = tools::Joined(", а в панель помещается ", tui::Decimal(PanelLineWidth));
// This text and the next name the characters that fall on the frame by their position in the line;
// LengthEffect picks between them.
constexpr auto OneCoversTheFrame = tools::Joined(tui::Decimal(PanelLineWidth + 1), "-й символ закроет рамку панели");
constexpr auto TwoCoverTheFrame = tools::Joined(tui::Decimal(PanelLineWidth + 1), "-й и ",
                                                tui::Decimal(PanelLineWidth + 2), "-й символы закроют рамку панели");
// A line kept whole reaches at most two characters past the panel: the frame's.
static_assert(exam::StoredLineLength == PanelLineWidth + 2, "the messages name the characters past the panel one by one");

// The answer buttons under the panel, "Вариант 1" to "Вариант 5".
constexpr auto Buttons = static_cast<std::size_t>(exam::AnswerCount);

constexpr std::string_view Refused = "программа не начнёт тест (ошибка 120)";
constexpr std::string_view NoAnswerRight = "ни один ответ на этот вопрос не будет верным";
constexpr std::string_view RemoveIt = "удалите этот знак";

std::string Number(std::size_t value) { return std::to_string(value); }

// "file:line:column: ".
std::string Place(std::string_view file, std::uint32_t line, std::uint32_t column) {
    std::string place(file);
    place += ':';
    place += Number(line);
    place += ':';
    place += Number(column);
    place += ": ";
    return place;
}

// The high four bits pick the first digit and the low four the second: 26 gives "1Ah", the form in
// which the message on the end mark writes that byte.
std::string HexByte(std::uint8_t byte) {
    constexpr std::string_view hex = "0123456789ABCDEF";
    std::string text;
    text += hex[byte >> 4];
    text += hex[byte & 0xF];
    text += 'h';
    return text;
}

std::string Quoted(std::string_view text) {
    // A quotation mark is shown bare: «"» would read as three of them.
    for (const std::string_view mark : {"«", "»", "\"", "“", "”", "„"})
        if (text == mark) return std::string(text);
    std::string quoted = "«";
    quoted += text;
    quoted += "»";
    return quoted;
}

// The terminator's second character as the teacher typed it.
std::string ShownCharacter(char ch, Encoding encoding) {
    // Converted to unsigned before the comparisons, since char may be signed: a byte such as E0h
    // would then be negative, fail the tests for 80h and above, and be no valid index into
    // Cp866Glyphs.
    const auto byte = static_cast<std::uint8_t>(ch);
    if (byte > 0x20 && byte < 0x7F) return Quoted(std::string_view(&ch, 1));
    if (byte == ' ') return "пробел";
    if (byte == '\t') return "знак табуляции";
    // A byte from 80h up is shown as a letter only where the encoding gives it one. In UTF-8 such
    // a byte is just part of a character, so it falls through to the bare hex form, as does a
    // Windows-1251 byte with no character.
    if (byte >= 0x80 && encoding == Encoding::Cp866) return Quoted(tools::Utf8Of(tui::Cp866Glyphs[byte]));
    if (byte >= 0x80 && encoding == Encoding::Windows1251 && FromWindows1251(byte) != NoCharacter)
        return "байт " + HexByte(byte) + " (в Windows-1251 это " + Quoted(tools::Utf8Of(FromWindows1251(byte))) + ")";
    return "байт " + HexByte(byte);
}

// A finding in three parts: what is wrong, what it does to a test (left out
// where the test never meets it), and what to do.
struct Wording {
    std::string what;
    std::string effect;
    std::string fix;
};

// These are the kinds whose wording in Describe calls ConvertFix, and the two have to agree:
// ConvertFix looks for the first of these in the list, and that one carries the full command. A
// tab is not among them, though converting mends it too, because its own wording names the
// conversion.
bool FixedByConverting(const Problem& p) {
    return p.kind == ProblemKind::ByteOrderMark || p.kind == ProblemKind::LoneLineFeed ||
           p.kind == ProblemKind::WrongEncoding;
}

// A command in «ёлочках»; the remark on the section's number after it stays outside.
std::string CommandQuoted(const std::string& command) {
    // The text searched for is the beginning of the remark that ConvertBackCommand appends. If one
    // changes without the other, the remark ends up inside the quotation marks and reads as part
    // of the command. The last occurrence is taken, so the same words in a file name before the
    // remark do not split the command early.
    const std::size_t remark = command.rfind(" (вместо 1");
    if (remark == std::string::npos) return Quoted(command);
    return Quoted(command.substr(0, remark)) + command.substr(remark);
}

// The first finding that converting mends names the whole command; the
// others refer to it.
std::string ConvertFix(const Problem& p, const BankCheck& check, std::string_view file) {
    // The comparison is by address, so `p` must be the element of check.problems itself. A copy
    // would never equal the first one found, and its message would point to a command given above
    // even when it was the first. The words "см. выше" also rely on the findings being shown in
    // the list's order.
    const auto first = std::find_if(check.problems.begin(), check.problems.end(), FixedByConverting);
    if (first != check.problems.end() && &*first != &p) return "исправьте той же командой exam-check --convert (см. выше)";
    return "исправьте командой " + CommandQuoted(ConvertCommand(file));
}

// Meant for lengths beyond PanelLineWidth. One character over names a single frame character, two
// over names both, and from three over the text adds that the rest is not seen, because
// StoredLineLength is PanelLineWidth + 2. A line that fits the panel would wrongly get the text
// for two.
std::string LengthEffect(std::size_t length) {
    if (length == PanelLineWidth + 1) return std::string(OneCoversTheFrame);
    if (length <= exam::StoredLineLength) return std::string(TwoCoverTheFrame);
    return std::string(TwoCoverTheFrame) + ", а остальные ученик не увидит";
}

Wording ControlWording(const Problem& p) {
    // For this kind `amount` is the character's code, not a count. The cases are the codes with a
    // wording of their own; others are described by the glyph that code page 866 has for them.
    switch (p.amount) {
        case '\t':
            return {"в строке знак табуляции", "на экране вместо него будет кружок ○, а отступ пропадёт",
                    "замените табуляцию пробелами (это делает и перевод: exam-check --convert)"};
        case '\b':
            return {"в строке невидимый знак «забой» (код 8)", "на экране он сотрёт букву перед собой",
                    std::string(RemoveIt)};
        case '\a':
            return {"в строке невидимый знак «звонок» (код 7)",
                    "на экране он пропадёт, и текст после него сдвинется влево", std::string(RemoveIt)};
        case 0:
            return {"в строке невидимый знак с кодом 0", "на экране вместо него будет пробел", std::string(RemoveIt)};
        default: break;
    }
    // The mask keeps the index within 0 to 255 whatever `amount` holds, while the message shows
    // the number unmasked.
    return {"в строке управляющий знак с кодом " + Number(p.amount),
            "на экране вместо него будет значок " + Quoted(tools::Utf8Of(tui::Cp866Glyphs[p.amount & 0xFF])),
            std::string(RemoveIt)};
}

Wording LineEndWording(const Problem& p, const BankCheck& check, std::string_view file) {
    std::string what;
    std::string effect;
    // When the whole file uses bare LF, a count of lines would add nothing, so the message speaks
    // of the file. In a mixed file it gives the share: an amount of 3 with 40 line ends reads as 3
    // lines out of 40.
    if (check.LineFeedsOnly()) {
        what = "строки разделены только LF (так сохраняют редакторы Linux), а нужно CR LF";
        effect = "в таком виде программа прочтёт весь файл как одну строку";
    } else {
        what = "в " + Counted(p.amount, InLines) + " из " + Number(check.lineEnds.all) +
               " конец строки только LF, без CR (первая такая строка — эта)";
        effect = "программа не видит конца такой строки и сливает её со следующей";
    }
    if (check.refused) effect += ", и тест не начнётся (ошибка 120)";
    // The closing remark is needed because merged lines would shift line and question numbers:
    // without it the teacher would look for the other findings in the file as it stands now.
    return {what, effect, ConvertFix(p, check, file) + "; остальные сообщения — о файле после перевода"};
}

Wording Describe(std::string_view file, const Problem& p, const BankCheck& check) {
    // What `amount` means depends on the kind: the code of a digit for SpaceBeforeAnswerDigit, the
    // number written after # for AnswerNumberTooLong, the highest option number for
    // TooManyOptions, a line number for TwoOptionLists, a length for long lines, a count of bytes
    // for DataAfterEndMark. The switch has no default, so compilers that warn of unhandled
    // enumerators can point out a new kind; the empty Wording at the end is for a value that
    // matches no case.
    switch (p.kind) {
        case ProblemKind::EmptyFile: return {"файл пуст", std::string(Refused), "запишите в файл вопросы"};
        case ProblemKind::TooManyTextLines:
            return {std::string(TooManyLinesWhat), std::string(Refused), std::string(TooManyLinesFix)};
        case ProblemKind::EndsInsideQuestion:
            return {"у этого вопроса нет строки-окончания (# и цифра ответа): файл заканчивается раньше",
                    std::string(Refused), "допишите в конце строку-окончание, например #1"};
        case ProblemKind::NoAnswerDigit:
            return {"в строке-окончании после # нет цифры ответа", std::string(NoAnswerRight),
                    "допишите сразу после # цифру правильного ответа, например #3"};
        case ProblemKind::AnswerDigitOutOfRange:
            return {"в строке-окончании сразу после # стоит " + ShownCharacter(p.answer, check.encoding) +
                        ", а не цифра ответа от 1 до " + std::to_string(exam::AnswerCount),
                    std::string(NoAnswerRight), "напишите сразу после # цифру правильного ответа, например #3"};
        case ProblemKind::SpaceBeforeAnswerDigit:
            // The amount is cast back to a character to build the corrected ending: code 51 is the
            // digit 3, so the advice reads "#3".
            return {"между # и цифрой ответа стоит " + ShownCharacter(p.answer, check.encoding),
                    std::string(NoAnswerRight), "уберите его: #" + std::string(1, static_cast<char>(p.amount))};
        case ProblemKind::AnswerNumberTooLong:
            // Here `amount` is the whole number and `answer` its first digit as a character. For
            // "#12" the message names 12 and says that option 1 will count as right.
            return {"в строке-окончании после # стоит число " + Number(p.amount) +
                        ", а программа берёт только первую цифру после #",
                    "верным будет засчитан вариант " + std::string(1, p.answer) + ", а остальное она пропустит как пометку",
                    "оставьте в вопросе не больше " + Number(Buttons) +
                        " вариантов и напишите после # одну цифру верного ответа, например #3"};
        case ProblemKind::TooManyOptions:
            // The wording turns on how many options lie past the buttons. With five buttons, an
            // amount of 6 speaks of option 6) alone, and an amount of 8 of options 6) to 8).
            return {"варианты ответа пронумерованы до " + Number(p.amount) + "), а кнопок «Вариант» на экране только " +
                        Number(Buttons),
                    (p.amount == Buttons + 1 ? "вариант " + Number(p.amount) + ")"
                                             : "варианты с " + Number(Buttons + 1) + ") по " + Number(p.amount) + ")") +
                        " ученик выбрать не сможет",
                    "оставьте в вопросе не больше " + Number(Buttons) +
                        " вариантов или разделите его на два вопроса (а список, который не варианты ответа, "
                        "пронумеруйте буквами: а) б) в))"};
        case ProblemKind::TwoOptionLists:
            // The finding is about the place where the numbering starts again, while `amount`
            // gives the line after which the missing ending belongs.
            return {"варианты ответа снова начинаются с 1): похоже, это уже следующий вопрос, а строки-окончания перед "
                    "ним нет",
                    "программа покажет оба вопроса в одной панели с одним верным ответом",
                    "если это два вопроса, допишите после строки " + Number(p.amount) +
                        " строку-окончание (# и цифра верного ответа); если вопрос один, пронумеруйте первый список "
                        "иначе, например а) б) в)"};
        case ProblemKind::BlankQuestion:
            return {"пустая строка сразу после строки-окончания",
                    "программа примет её за отдельный вопрос без текста, и ответить на него правильно нельзя",
                    "удалите эту строку"};
        case ProblemKind::QuestionWithoutText:
            return {"строка-окончание сразу после предыдущей строки-окончания",
                    "это вопрос без текста: ученик увидит пустую панель",
                    "удалите лишнюю строку-окончание или допишите перед ней текст вопроса"};
        case ProblemKind::PastThePanel:
        case ProblemKind::CutWhenStored:
        case ProblemKind::RestSkipped:
            // Three kinds share one wording, because LengthEffect tells from the length alone what
            // the pupil will see.
            return {"строка длиной " + Counted(p.amount, nouns::Character) + std::string(PanelHolds),
                    LengthEffect(p.amount), "сократите строку или перенесите часть текста на следующую"};
        case ProblemKind::DataAfterEndMark:
            return {"после метки конца файла (байт 1Ah, его ставят старые редакторы) в файле ещё " +
                        Counted(p.amount, nouns::Byte),
                    "программа их не читает", "если там нужные вопросы, удалите этот байт"};
        case ProblemKind::ByteOrderMark:
            return {"файл начинается с невидимой метки BOM (её ставит, например, Блокнот Windows)",
                    "перед текстом первого вопроса ученик увидит лишние знаки", ConvertFix(p, check, file)};
        case ProblemKind::LoneLineFeed: return LineEndWording(p, check, file);
        case ProblemKind::ControlCharacter: return ControlWording(p);
        case ProblemKind::WrongEncoding:
            // UTF-8 is stated as a fact, any other encoding as a guess from the letters. The
            // encoding's name is appended only to the second text, since the first already
            // contains it.
            return {std::string(check.encoding == Encoding::Utf8 ? "файл записан в кодировке UTF-8"
                                                                 : "файл, судя по буквам, записан в кодировке ") +
                        std::string(check.encoding == Encoding::Utf8 ? "" : EncodingName(check.encoding)) +
                        ", а программа читает только кодовую страницу 866",
                    "вместо русских букв ученик увидит непонятные знаки", ConvertFix(p, check, file)};
    }
    return {};
}

// "только первые 10 вопросов", "только первый вопрос".
std::string FirstQuestions(int asked) {
    if (asked == 1) return "только первый вопрос";
    return "только первые " + Counted(static_cast<std::size_t>(asked), nouns::Question);
}

}  // namespace

// Joins the file and line, "замечание" for what the test does not meet, the question's number if
// there is one, and then the parts of the Wording. `problem` has to be an element of
// check.problems, not a copy, because ConvertFix compares its address with the elements of that
// list.
std::string ProblemLine(std::string_view file, const Problem& problem, const BankCheck& check) {
    std::string line(file);
    line += ':';  // one piece at a time: GCC warns (-Wrestrict) wrongly on ":" + Number(...)
    line += Number(problem.line);
    line += ": ";
    if (!problem.inTest) line += "замечание: ";
    if (problem.question > 0) {
        line += "вопрос ";
        line += Number(static_cast<std::size_t>(problem.question));
        line += ": ";
    }
    const Wording wording = Describe(file, problem, check);
    line += wording.what;
    // Both conditions are needed: a remark tied to no question is not explained by how many
    // questions the test asks, so it goes on to its effect and fix below.
    if (!problem.inTest && problem.question > 0) {
        // A question the test never reads: nothing goes wrong, nothing to do.
        line += " — тест берёт из файла ";
        line += FirstQuestions(check.asked);
        line += " и до этого вопроса не дойдёт";
        return line;
    }
    if (!wording.effect.empty()) {
        line += " — ";
        line += wording.effect;
    }
    line += "; ";
    line += wording.fix;
    return line;
}

std::string SummaryLine(std::string_view file, const BankCheck& check) {
    std::string line(file);
    line += check.asConverted ? ": после перевода в файле " : ": в файле ";
    line += Counted(static_cast<std::size_t>(check.questions), nouns::Question);
    const std::string asked = Number(static_cast<std::size_t>(check.asked));
    // A file refused even after converting gets just the two counts and the refusal; advice on
    // missing or surplus questions would not help while the program does not take the file.
    if (check.refusedAsConverted) {
        line += ", тест задаёт " + asked + "; программа не примет файл (ошибка 120)";
    } else {
        // With 10 questions asked, a file of 8 warns of blank panels, a file of 12 says that those
        // after the 10th are not read, and a file of 10 gets the bare number.
        if (check.Missing() > 0)
            line += ", а тест задаёт " + asked +
                    ": вместо недостающих вопросов ученик увидит пустые панели, ответить на них правильно нельзя; "
                    "допишите вопросы";
        else if (check.questions > check.asked)
            line += ", тест задаёт " + asked + ": вопросы после " + asked + "-го тест не читает";
        else
            line += ", тест задаёт " + asked;
        // Refused only for its line ends, which converting mends.
        if (check.refused) line += "; в нынешнем виде программа не примет файл (ошибка 120)";
    }
    // Notes are counted by the same `inTest` flag that makes ProblemLine write "замечание", so the
    // summary agrees with the lines above it.
    const std::size_t faults = check.Errors();
    const auto notes = static_cast<std::size_t>(
        std::count_if(check.problems.begin(), check.problems.end(), [](const Problem& p) { return !p.inTest; }));
    // Notes alone do not spoil a file: with no errors and two notes it is still in order, and the
    // notes go in brackets.
    if (faults == 0) {
        line += " — в порядке";
        if (notes > 0) line += " (" + Counted(notes, nouns::Note) + ")";
    } else {
        line += " — " + Counted(faults, nouns::Error);
        if (notes > 0) line += ", " + Counted(notes, nouns::Note);
    }
    return line;
}

std::string ReplacementLine(std::string_view file, const Replacement& r) {
    std::string line = Place(file, r.line, r.column);
    switch (r.character) {
        // The replacement of a tab is a run of spaces of one byte each, so its size is the number
        // of spaces.
        case U'\t': return line + "табуляция заменена на " + Counted(r.by.size(), nouns::Space);
        case U'\u00A0':
        case U'\u2007':
        case U'\u202F': return line + "неразрывный пробел заменён обычным";
        case U'\u00AD': return line + "невидимый мягкий перенос удалён";
        default: break;
    }
    // Characters the switch did not name are described by what replaced them: a space, nothing, or
    // other text. The named ones have to be handled first, since a no-break space also becomes a
    // space and a soft hyphen also disappears, and they would get the vaguer wording here.
    if (r.by == " ") return line + "широкий или узкий пробел заменён обычным";
    if (r.by.empty()) return line + "невидимый знак нулевой ширины удалён";
    return line + "знак " + Quoted(tools::Utf8Of(r.character)) + " заменён на " + Quoted(r.by);
}

std::string RefusalLine(std::string_view file, const Unconvertible& bad, Encoding from) {
    std::string line = Place(file, bad.line, bad.column);
    // Malformed input has no character to show, so the message gives the raw byte and the encoding
    // it was read in. Otherwise the character is known and merely has no place in code page 866.
    if (bad.malformed)
        return line + "байт " + HexByte(bad.byte) + " не образует символа в кодировке " +
               std::string(EncodingName(from)) + " — здесь файл, похоже, повреждён; напишите это место заново";
    return line + "символа " + Quoted(tools::Utf8Of(bad.character)) +
           " нет в кодовой странице 866, и простой замены у него нет — замените его в своём файле сами";
}

namespace {

// Whether the teacher's files may go into the folder: one they can write
// that is not the system's (an install's samples under /usr, say).
bool TeachersFolder(std::string_view folder) {
    // An empty folder part means a bare file name, so the current folder is the one tested.
    const std::string path(folder.empty() ? "." : folder);
    std::error_code error;
    // Resolving links and ".." lets a path that leads into a system folder in a roundabout way be
    // recognised, and the weak form accepts a path whose end does not exist yet. On an error the
    // path is compared as it was given.
    const std::string full = std::filesystem::weakly_canonical(path, error).string();
    const std::string_view shown = error ? std::string_view(path) : std::string_view(full);
    // The prefixes end in '/', so that "/usrdata" is not taken for "/usr/". The second test adds a
    // '/' to catch the system folder itself, such as "/usr".
    for (const std::string_view system : {"/usr/", "/etc/", "/opt/", "/bin/", "/lib/", "/sbin/", "/var/lib/"})
        if (shown.starts_with(system) || std::string(shown) + "/" == system) return false;
    // A folder that is not there yet (a name the teacher typed) is theirs to make.
    return ::access(path.c_str(), W_OK) == 0 || errno == ENOENT;
}

// Where the section's file goes: beside `near` when the teacher may write
// there, else in the current folder.
std::string SectionTarget(std::string_view near, std::string_view name) {
    // The folder is judged by `near`, but the result carries `name`: beside "/usr/share/x/a.txt"
    // the target is just the bare name, which lands in the current folder.
    const std::string_view folder = FolderPart(near);
    return TeachersFolder(folder) ? InFolder(folder.empty() ? "." : folder, name) : std::string(name);
}

}  // namespace

// `copy` is the text to convert, while `original` decides only where the result goes: to the
// section's file if the name is one, otherwise to a file for section 1, with a remark that the
// teacher should put in the right number.
std::string ConvertBackCommand(std::string_view copy, std::string_view original) {
    std::string command = "exam-check --convert " + ShellWord(copy) + " -o ";
    if (SectionOfName(original)) {
        // The section's file is replaced where the teacher keeps it, never in a system folder.
        if (TeachersFolder(FolderPart(original))) return command + ShellWord(original) + " --force";
        // The target is now the bare name in the current folder and no longer the original, so
        // --force is not added.
        return command + ShellWord(BaseName(original));
    }
    return command + ShellWord(SectionTarget(original, SectionFileName(1))) + " (вместо 1 — номер раздела)";
}

std::string ConvertCommand(std::string_view file) {
    const std::optional<int> section = SectionOfName(file);
    // Without a section in the name the file serves both as the source and as the guide to the
    // target, and nothing has to be renamed because the output has another name.
    if (!section) return ConvertBackCommand(file, file);
    const std::string_view folder = FolderPart(file);
    const std::string name = SectionFileName(*section);
    // A file in a system folder is read where it is and converted into the current folder, so the
    // command has no mv, which would need the right to write there.
    if (!TeachersFolder(folder)) return "exam-check --convert " + ShellWord(file) + " -o " + ShellWord(name);
    // The teacher's own text keeps a name of its own, and the program's file
    // is written from it: converting in place would lose the source.
    std::string source = InFolder(folder.empty() ? "." : folder, "moi-" + name);
    // Looks for the first free name: for vopros3.txt it tries moi-vopros3.txt, then
    // moi-2-vopros3.txt, moi-3-vopros3.txt and so on, so an earlier source of the teacher's is not
    // chosen as the target of the move.
    for (int n = 2; std::filesystem::exists(source); ++n)
        source = InFolder(folder.empty() ? "." : folder, "moi-" + std::to_string(n) + "-" + name);
    // The move comes first and frees the section's name, so the conversion can write it without
    // --force. The -n keeps mv from overwriting a file that took the chosen name after the loop
    // looked.
    return "mv -n " + ShellWord(file) + " " + ShellWord(source) + " && exam-check --convert " + ShellWord(source) +
           " -o " + ShellWord(file);
}

}  // namespace examcheck
