// Wording of the checker's findings.
#include "tools/exam-check/report.h"

#include <array>
#include <cstdint>

#include "tui/cp866.h"

namespace examcheck {

namespace {

constexpr std::string_view Refused = " — программа не начнёт тест (ошибка 120)";
constexpr std::string_view NoAnswerRight = " — ни один ответ не будет верным";
constexpr std::string_view ConvertHint = "; переведите файл: exam-check --convert ";

std::string Number(std::size_t value) { return std::to_string(value); }

std::string Utf8(char32_t ch) {
    std::array<char, 4> bytes{};
    return {bytes.data(), tui::EncodeUtf8(ch, bytes.data())};
}

// The terminator's second character as the teacher typed it.
std::string ShownCharacter(char ch, Encoding encoding) {
    const auto byte = static_cast<std::uint8_t>(ch);
    if (byte > 0x20 && byte < 0x7F) return "«" + std::string(1, ch) + "»";
    if (byte == ' ') return "пробел";
    if (byte >= 0x80 && encoding == Encoding::Cp866) return "«" + Utf8(tui::Cp866Glyphs[byte]) + "»";
    constexpr std::string_view hex = "0123456789ABCDEF";
    return std::string("байт ") + hex[byte >> 4] + hex[byte & 0xF] + "h";
}

std::string Message(std::string_view file, const Problem& p, const BankCheck& check) {
    switch (p.kind) {
        case ProblemKind::EmptyFile: return std::string("файл пуст") + std::string(Refused);
        case ProblemKind::TooManyTextLines: return "больше 16 строк текста" + std::string(Refused);
        case ProblemKind::EndsInsideQuestion:
            return "файл кончается внутри вопроса, у него нет строки-окончания" + std::string(Refused);
        case ProblemKind::NoAnswerDigit:
            return "в строке-окончании нет цифры ответа" + std::string(NoAnswerRight);
        case ProblemKind::AnswerDigitOutOfRange:
            return "в строке-окончании после # стоит " + ShownCharacter(p.answer, check.encoding) +
                   ", а не цифра от 1 до 5" + std::string(NoAnswerRight);
        case ProblemKind::BlankQuestion:
            return "пустая строка сразу после строки-окончания — это отдельный пустой вопрос, "
                   "ответить на него правильно нельзя";
        case ProblemKind::QuestionWithoutText:
            return "строка-окончание сразу после предыдущей — вопрос без текста, панель будет пустой";
        case ProblemKind::PastThePanel:
            return "строка длиной " + Number(p.amount) + " символов — после 68-го они лягут на рамку панели и за неё";
        case ProblemKind::CutWhenStored:
            return "строка длиной " + Number(p.amount) +
                   " символов — видны 68, символы после 70-го программа не хранит";
        case ProblemKind::RestSkipped:
            return "строка длиной " + Number(p.amount) +
                   " символов — видны 68, после 255-го программа пропускает остаток строки";
        case ProblemKind::DataAfterEndMark:
            return "после метки конца файла (байт 1Ah) ещё " + Number(p.amount) + " байт — программа их не читает";
        case ProblemKind::ByteOrderMark:
            return "файл начинается с метки порядка байтов UTF-8 (BOM) — в начале первой строки будут лишние "
                   "знаки" + std::string(ConvertHint) + std::string(file);
        case ProblemKind::LoneLineFeed:
            return "конец строки LF без CR (всего таких " + Number(p.amount) +
                   ") — программа не считает его концом строки, строки сливаются" + std::string(ConvertHint) +
                   std::string(file);
        case ProblemKind::ControlCharacter:
            return "в строке управляющий символ с кодом " + Number(p.amount) +
                   (p.amount == 9 ? " (табуляция)" : "") +
                   " — на экране он не станет пробелом или буквой: текст сдвинется или появится значок";
        case ProblemKind::WrongEncoding:
            return "файл, похоже, в кодировке " + std::string(EncodingName(check.encoding)) +
                   ", а не в кодовой странице 866 — русские буквы на экране будут искажены" +
                   (check.encoding == Encoding::Utf8 ? " (длины строк посчитаны в символах, не в байтах)" : "") +
                   std::string(ConvertHint) + std::string(file);
    }
    return {};
}

}  // namespace

std::string ProblemLine(std::string_view file, const Problem& problem, const BankCheck& check) {
    std::string line(file);
    line += ':';  // one piece at a time: GCC warns (-Wrestrict) wrongly on ":" + Number(...)
    line += Number(problem.line);
    line += ": ";
    if (!problem.inTest) line += "замечание: ";
    if (problem.question > 0) line += "вопрос " + Number(static_cast<std::size_t>(problem.question)) + ": ";
    line += Message(file, problem, check);
    if (!problem.inTest && problem.question > 0)
        line += " (этот вопрос тест не читает: он задаёт только первые " +
                Number(static_cast<std::size_t>(check.asked)) + ")";
    return line;
}

std::string SummaryLine(std::string_view file, const BankCheck& check) {
    std::string line(file);
    line += ": вопросов в файле " + Number(static_cast<std::size_t>(check.questions)) + ", тест задаёт " +
            Number(static_cast<std::size_t>(check.asked));
    if (check.refused) line += "; программа не примет файл (ошибка 120)";
    else if (check.Missing() > 0)
        line += "; недостающие " + Number(static_cast<std::size_t>(check.Missing())) +
                " будут пустыми, ответить на них правильно нельзя";
    else if (check.questions > check.asked)
        line += "; вопросы после " + Number(static_cast<std::size_t>(check.asked)) + "-го тест не читает";
    std::size_t faults = 0;
    std::size_t notes = 0;
    for (const Problem& p : check.problems) ++(p.inTest ? faults : notes);
    if (check.Missing() > 0) ++faults;
    line += faults == 0 ? " — в порядке" : " — ошибок: " + Number(faults);
    if (notes > 0) line += faults == 0 ? " (замечаний: " + Number(notes) + ")" : ", замечаний: " + Number(notes);
    return line;
}

}  // namespace examcheck
