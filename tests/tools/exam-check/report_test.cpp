// The checker's messages word for word: what is wrong, what it does to a
// test, and what to do, with numbers and nouns that agree.
#include "tools/exam-check/report.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/folder.h"
#include "base/cp866.h"

namespace {

using test_support::Bytes;

// Rows write their line ends out through this constant, so a bare \n in a row's file is
// deliberate: it stands for an LF with no CR before it, which the check must report.
constexpr std::string_view CRLF = "\r\n";
// Russian text already in code page 866, so the rows with mixed line ends draw only the finding
// about line ends. The place of the lone LF decides the outcome. After "1) 8" it merges that line
// with "#1", the question loses its terminator and the test does not start (error 120). After the
// question text it merges only the question with "1) 8", "#1" keeps its own line, and the summary
// speaks of no refusal.
constexpr auto Question = tui::Cp866("Сколько бит в байте?");

// One file and the whole report expected for it. The path is part of the case, because the advice
// depends on it: a file named vopros3.txt is told to rename itself first, while "lesson/moi
// voprosy.txt" is quoted for its space and sent to lesson/vopros1.txt.
struct WordingCase {
    const char* name;
    // Raw bytes as they would lie on disk, in whatever encoding the case needs: code page 866,
    // Windows-1251 or UTF-8. Empty is a case of its own.
    std::string file;
    // How many questions the test takes from the file. It decides how grave a finding is: with 1
    // asked, a bad terminator in question 2 is only a note and the file is still in order, while
    // with 3 asked the same kind of mistake is an error.
    int asked;
    // Only printed, never opened: the check gets the bytes from the field above, so no such file
    // has to exist.
    std::string path;
    std::string expected;  // every line the check prints for the file, the summary last
};

// Builds the report from a single check: a line for each problem in the order the check lists
// them, then the summary. Since the result is compared as one string, the order of the findings is
// held as firmly as their wording.
std::string Report(const WordingCase& c) {
    const examcheck::BankCheck check = examcheck::CheckBank(c.file, c.asked);
    std::string text;
    // The check goes along with the problem, so a line may depend on more than its own finding. In
    // the UTF-8 row the second line points back to the command in the first instead of repeating
    // it.
    for (const examcheck::Problem& p : check.problems) text += examcheck::ProblemLine(c.path, p, check) + "\n";
    return text + examcheck::SummaryLine(c.path, check) + "\n";
}

// The whole report is compared, so a finding too many fails a row just as a missing or reworded
// one does. A change to any message has to be made here too, including the forms of the nouns
// after numbers.
TEST(ReportTest, EachFindingSaysWhatIsWrongWhatHappensAndWhatToDo) {
    std::string seventeen;
    for (int k = 1; k <= 17; ++k) seventeen += Bytes("L", std::to_string(k), CRLF);
    // Lengths straddle the panel's 68 characters: at 69 one character covers the frame; at 72 the
    // 69th and 70th cover it and the last two are not seen. In the end mark row the 3 bytes left
    // unread are B, CR and LF. Keep "\x1A" and "B" as separate arguments there: a hex escape takes
    // in every hex digit that follows, so "\x1AB" would not be the byte 1Ah and a letter.
    const std::vector<WordingCase> cases = {
        {"Empty", "", 1, "vopros2.txt",
         "vopros2.txt:1: вопрос 1: файл пуст — программа не начнёт тест (ошибка 120); запишите в файл вопросы\n"
         "vopros2.txt: в файле 0 вопросов, тест задаёт 1; программа не примет файл (ошибка 120) — 1 ошибка\n"},
        {"SeventeenLines", Bytes(seventeen, "#1", CRLF), 1, "vopros2.txt",
         "vopros2.txt:17: вопрос 1: в вопросе больше 16 строк текста (эта строка — 17-я) — программа не начнёт тест "
         "(ошибка 120); сократите вопрос до 16 строк вместе с вариантами ответа\n"
         "vopros2.txt: в файле 1 вопрос, тест задаёт 1; программа не примет файл (ошибка 120) — 1 ошибка\n"},
        {"Unfinished", Bytes("A", CRLF, "#1", CRLF, "B", CRLF), 2, "vopros2.txt",
         "vopros2.txt:3: вопрос 2: у этого вопроса нет строки-окончания (# и цифра ответа): файл заканчивается раньше — "
         "программа не начнёт тест (ошибка 120); допишите в конце строку-окончание, например #1\n"
         "vopros2.txt: в файле 1 вопрос, тест задаёт 2; программа не примет файл (ошибка 120) — 1 ошибка\n"},
        {"Terminators", Bytes("A", CRLF, "#", CRLF, "B", CRLF, "#x", CRLF, "C", CRLF, "# 4", CRLF), 3, "vopros2.txt",
         "vopros2.txt:2: вопрос 1: в строке-окончании после # нет цифры ответа — ни один ответ на этот вопрос не "
         "будет верным; допишите сразу после # цифру правильного ответа, например #3\n"
         "vopros2.txt:4: вопрос 2: в строке-окончании сразу после # стоит «x», а не цифра ответа от 1 до 5 — ни "
         "один ответ на этот вопрос не будет верным; напишите сразу после # цифру правильного ответа, например #3\n"
         "vopros2.txt:6: вопрос 3: между # и цифрой ответа стоит пробел — ни один ответ на этот вопрос не будет "
         "верным; уберите его: #4\n"
         "vopros2.txt: в файле 3 вопроса, тест задаёт 3 — 3 ошибки\n"},
        // A Windows-1251 file: the byte after # is named with the letter it is there.
        {"Windows1251Terminator", Bytes("\xC2\xEE\xEF\xF0\xEE\xF1 \xEE \xE1\xE0\xE9\xF2\xE5?", CRLF, "#\xC2", CRLF), 1,
         "vopros2.txt",
         "vopros2.txt:1: файл, судя по буквам, записан в кодировке Windows-1251, а программа читает только кодовую "
         "страницу 866 — вместо русских букв ученик увидит непонятные знаки; исправьте командой «mv -n vopros2.txt "
         "moi-vopros2.txt && exam-check --convert moi-vopros2.txt -o vopros2.txt»\n"
         "vopros2.txt:2: вопрос 1: в строке-окончании сразу после # стоит байт C2h (в Windows-1251 это «В»), а не "
         "цифра ответа от 1 до 5 — ни один ответ на этот вопрос не будет верным; напишите сразу после # цифру "
         "правильного ответа, например #3\n"
         "vopros2.txt: в файле 1 вопрос, тест задаёт 1 — 2 ошибки\n"},
        {"BlankAndEmptyQuestions", Bytes("A", CRLF, "#1", CRLF, CRLF, "#2", CRLF), 3, "vopros2.txt",
         "vopros2.txt:3: вопрос 2: пустая строка сразу после строки-окончания — программа примет её за отдельный "
         "вопрос без текста, и ответить на него правильно нельзя; удалите эту строку\n"
         "vopros2.txt:4: вопрос 3: строка-окончание сразу после предыдущей строки-окончания — это вопрос без текста: "
         "ученик увидит пустую панель; удалите лишнюю строку-окончание или допишите перед ней текст вопроса\n"
         "vopros2.txt: в файле 3 вопроса, тест задаёт 3 — 2 ошибки\n"},
        {"Lengths", Bytes(std::string(69, 'a'), CRLF, std::string(72, 'b'), CRLF, "#1", CRLF), 1, "vopros2.txt",
         "vopros2.txt:1: вопрос 1: строка длиной 69 символов, а в панель помещается 68 — 69-й символ закроет рамку "
         "панели; сократите строку или перенесите часть текста на следующую\n"
         "vopros2.txt:2: вопрос 1: строка длиной 72 символа, а в панель помещается 68 — 69-й и 70-й символы закроют "
         "рамку панели, а остальные ученик не увидит; сократите строку или перенесите часть текста на следующую\n"
         "vopros2.txt: в файле 1 вопрос, тест задаёт 1 — 2 ошибки\n"},
        {"QuestionsTheTestNeverReads", Bytes("A", CRLF, "#1", CRLF, "B", CRLF, "#7", CRLF, "C", CRLF), 1,
         "vopros2.txt",
         "vopros2.txt:4: замечание: вопрос 2: в строке-окончании сразу после # стоит «7», а не цифра ответа от 1 до "
         "5 — тест берёт из файла только первый вопрос и до этого вопроса не дойдёт\n"
         "vopros2.txt:5: замечание: вопрос 3: у этого вопроса нет строки-окончания (# и цифра ответа): файл "
         "заканчивается раньше — тест берёт из файла только первый вопрос и до этого вопроса не дойдёт\n"
         "vopros2.txt: в файле 2 вопроса, тест задаёт 1: вопросы после 1-го тест не читает — в порядке "
         "(2 замечания)\n"},
        // Mistakes the program takes without a word: options past the five
        // buttons, "#10" read as answer 1, a terminator line left out.
        {"OptionsAndAnswersTheButtonsDoNotReach",
         Bytes("A", CRLF, "1) a", CRLF, "2) b", CRLF, "3) c", CRLF, "4) d", CRLF, "5) e", CRLF, "6) f", CRLF, "7) g",
               CRLF, "#10", CRLF, "B", CRLF, "1) a  2) b  3) c  4) d  5) e  6) f", CRLF, "#2", CRLF, "C", CRLF, "1) a",
               CRLF, "2) b", CRLF, "D", CRLF, "1) a", CRLF, "2) b", CRLF, "#2", CRLF),
         3, "vopros2.txt",
         "vopros2.txt:7: вопрос 1: варианты ответа пронумерованы до 7), а кнопок «Вариант» на экране только 5 — "
         "варианты с 6) по 7) ученик выбрать не сможет; оставьте в вопросе не больше 5 вариантов или разделите его "
         "на два вопроса (а список, который не варианты ответа, пронумеруйте буквами: а) б) в))\n"
         "vopros2.txt:9: вопрос 1: в строке-окончании после # стоит число 10, а программа берёт только первую цифру "
         "после # — верным будет засчитан вариант 1, а остальное она пропустит как пометку; оставьте в вопросе не "
         "больше 5 вариантов и напишите после # одну цифру верного ответа, например #3\n"
         "vopros2.txt:11: вопрос 2: варианты ответа пронумерованы до 6), а кнопок «Вариант» на экране только 5 — "
         "вариант 6) ученик выбрать не сможет; оставьте в вопросе не больше 5 вариантов или разделите его на два "
         "вопроса (а список, который не варианты ответа, пронумеруйте буквами: а) б) в))\n"
         "vopros2.txt:17: вопрос 3: варианты ответа снова начинаются с 1): похоже, это уже следующий вопрос, а "
         "строки-окончания перед ним нет — программа покажет оба вопроса в одной панели с одним верным ответом; если "
         "это два вопроса, допишите после строки 15 строку-окончание (# и цифра верного ответа); если вопрос один, "
         "пронумеруйте первый список иначе, например а) б) в)\n"
         "vopros2.txt: в файле 3 вопроса, тест задаёт 3 — 4 ошибки\n"},
        {"EndMark", Bytes("A", CRLF, "#1", CRLF, "\x1A", "B", CRLF), 1, "vopros2.txt",
         "vopros2.txt:3: замечание: после метки конца файла (байт 1Ah, его ставят старые редакторы) в файле ещё "
         "3 байта — программа их не читает; если там нужные вопросы, удалите этот байт\n"
         "vopros2.txt: в файле 1 вопрос, тест задаёт 1 — в порядке (1 замечание)\n"},
        {"ControlCharacters", Bytes("A\bB", CRLF, "C\aD", CRLF, "E\x01", CRLF, "\tF", CRLF, "#1", CRLF), 1,
         "vopros2.txt",
         "vopros2.txt:1: вопрос 1: в строке невидимый знак «забой» (код 8) — на экране он сотрёт букву перед собой; "
         "удалите этот знак\n"
         "vopros2.txt:2: вопрос 1: в строке невидимый знак «звонок» (код 7) — на экране он пропадёт, и текст после "
         "него сдвинется влево; удалите этот знак\n"
         "vopros2.txt:3: вопрос 1: в строке управляющий знак с кодом 1 — на экране вместо него будет значок «☺»; "
         "удалите этот знак\n"
         "vopros2.txt:4: вопрос 1: в строке знак табуляции — на экране вместо него будет кружок ○, а отступ "
         "пропадёт; замените табуляцию пробелами (это делает и перевод: exam-check --convert)\n"
         "vopros2.txt: в файле 1 вопрос, тест задаёт 1 — 4 ошибки\n"},
        // A Linux editor's file in UTF-8: one command mends both, and it is named once.
        {"LineFeedsAndUtf8", "Сколько бит в байте?\n#1\n", 1, "lesson/moi voprosy.txt",
         "lesson/moi voprosy.txt:1: строки разделены только LF (так сохраняют редакторы Linux), а нужно CR LF — в "
         "таком виде программа прочтёт весь файл как одну строку, и тест не начнётся (ошибка 120); исправьте "
         "командой «exam-check --convert 'lesson/moi voprosy.txt' -o lesson/vopros1.txt» (вместо 1 — номер раздела); "
         "остальные сообщения — о файле после перевода\n"
         "lesson/moi voprosy.txt:1: файл записан в кодировке UTF-8, а программа читает только кодовую страницу "
         "866 — вместо русских букв ученик увидит непонятные знаки; исправьте той же командой "
         "exam-check --convert (см. выше)\n"
         "lesson/moi voprosy.txt: после перевода в файле 1 вопрос, тест задаёт 1; в нынешнем виде программа не "
         "примет файл (ошибка 120) — 2 ошибки\n"},
        {"MixedLineEndsInASectionFile", Bytes(Question, CRLF, "1) 8\n#1", CRLF), 1, "vopros3.txt",
         "vopros3.txt:2: в 1 строке из 3 конец строки только LF, без CR (первая такая строка — эта) — программа не "
         "видит конца такой строки и сливает её со следующей, и тест не начнётся (ошибка 120); исправьте командой "
         "«mv -n vopros3.txt moi-vopros3.txt && exam-check --convert moi-vopros3.txt -o vopros3.txt»; остальные сообщения — о файле после перевода\n"
         "vopros3.txt: после перевода в файле 1 вопрос, тест задаёт 1; в нынешнем виде программа не примет файл "
         "(ошибка 120) — 1 ошибка\n"},
        // Merged lines the program still takes: no refusal to speak of.
        {"MixedLineEndsTheProgramTakes", Bytes(Question, "\n1) 8", CRLF, "#1", CRLF), 1, "vopros3.txt",
         "vopros3.txt:1: в 1 строке из 3 конец строки только LF, без CR (первая такая строка — эта) — программа не "
         "видит конца такой строки и сливает её со следующей; исправьте командой «mv -n vopros3.txt moi-vopros3.txt && "
         "exam-check --convert moi-vopros3.txt -o vopros3.txt»; остальные сообщения — о файле после перевода\n"
         "vopros3.txt: после перевода в файле 1 вопрос, тест задаёт 1 — 1 ошибка\n"},
        {"ByteOrderMark", Bytes("\xEF\xBB\xBF", "A", CRLF, "#1", CRLF), 1, "vopros2.txt",
         "vopros2.txt:1: файл начинается с невидимой метки BOM (её ставит, например, Блокнот Windows) — перед "
         "текстом первого вопроса ученик увидит лишние знаки; исправьте командой «mv -n vopros2.txt moi-vopros2.txt && "
         "exam-check --convert moi-vopros2.txt -o vopros2.txt»\n"
         "vopros2.txt: в файле 1 вопрос, тест задаёт 1 — 1 ошибка\n"},
    };
    for (const WordingCase& c : cases) {
        // Names the row in a failure message; without it the long reports, many of them for the
        // same vopros2.txt, are hard to tell apart.
        SCOPED_TRACE(c.name);
        // EXPECT rather than ASSERT, so one changed wording does not hide the rows after it.
        EXPECT_EQ(Report(c), c.expected);
    }
}

// The commands never write over the teacher's own text (a section's file is
// renamed first) nor into a system folder (the result goes where the
// teacher stands); run as printed in ExamCheckProgramTest.
TEST(ReportTest, TheConvertCommandNamesAFileTheProgramReads) {
    // The file already bears the name the result must have, so it steps aside first. With -n, mv
    // leaves an existing moi-vopros6.txt alone, and && starts the conversion only if mv reports
    // success.
    EXPECT_EQ(examcheck::ConvertCommand("vopros6.txt"),
              "mv -n vopros6.txt moi-vopros6.txt && exam-check --convert moi-vopros6.txt -o vopros6.txt");
    // The folder is kept in all of the paths, so the renamed text and the result stay next to each
    // other whatever folder the command is run from.
    EXPECT_EQ(examcheck::ConvertCommand("/srv/exam/9a/vopros2.txt"),
              "mv -n /srv/exam/9a/vopros2.txt /srv/exam/9a/moi-vopros2.txt && exam-check --convert "
              "/srv/exam/9a/moi-vopros2.txt -o /srv/exam/9a/vopros2.txt");
    // No mv here: the source stays where it is, and the bare output name puts the result in the
    // current folder, where it cannot collide with the source.
    EXPECT_EQ(examcheck::ConvertCommand("/usr/share/exam/vopros2.txt"),
              "exam-check --convert /usr/share/exam/vopros2.txt -o vopros2.txt");
    // The second argument is the file the converted text is meant for. Under /usr/share only its
    // last part is kept, so vopros7.txt lands in the current folder.
    EXPECT_EQ(examcheck::ConvertBackCommand("v7.txt", "/usr/share/exam/vopros7.txt"),
              "exam-check --convert v7.txt -o vopros7.txt");
    // Outside the system folder the target keeps its full path and --force is added. The source is
    // a different file, so nothing has to be renamed first.
    EXPECT_EQ(examcheck::ConvertBackCommand("moi.txt", "/srv/exam/9a/vopros7.txt"),
              "exam-check --convert moi.txt -o /srv/exam/9a/vopros7.txt --force");
    // other.txt is not a section's name, so the command falls back to vopros1.txt and tells the
    // teacher to put the section's number in place of 1.
    EXPECT_EQ(examcheck::ConvertBackCommand("moi.txt", "/usr/share/exam/other.txt"),
              "exam-check --convert moi.txt -o vopros1.txt (вместо 1 — номер раздела)");
    // A name of the teacher's own needs no renaming, since the output is a different file.
    // Cyrillic letters and the hyphen do not call for quotes.
    EXPECT_EQ(examcheck::ConvertCommand("мои-вопросы.txt"),
              "exam-check --convert мои-вопросы.txt -o vopros1.txt (вместо 1 — номер раздела)");
    // A shell allows no escape inside single quotes, so the name closes them, adds \' and opens
    // them again: 'it'\''s.txt'. The backslash is doubled only for the C++ literal.
    EXPECT_EQ(examcheck::ConvertCommand("it's.txt"),
              "exam-check --convert 'it'\\''s.txt' -o vopros1.txt (вместо 1 — номер раздела)");
}

// Covers both outcomes for a sign that code page 866 lacks: a note when something took its place,
// and a refusal when the teacher must mend the spot by hand.
TEST(ReportTest, ConversionNotesNameTheSignAndWhatTookItsPlace) {
    using examcheck::Replacement;
    // Each replacement holds line, column, the sign and the text put in its place. For a tab the
    // length of that text gives the number, and 8, 4 and 1 try the three Russian noun forms. An
    // empty text means the sign was removed. Spaces and invisible signs are described in words,
    // since between « and » they would show nothing.
    const std::vector<std::pair<Replacement, std::string>> notes = {
        {{3, 7, U'—', "-"}, "f.txt:3:7: знак «—» заменён на «-»"},
        {{1, 1, U'…', "..."}, "f.txt:1:1: знак «…» заменён на «...»"},
        {{2, 1, U'\t', "        "}, "f.txt:2:1: табуляция заменена на 8 пробелов"},
        {{2, 5, U'\t', "    "}, "f.txt:2:5: табуляция заменена на 4 пробела"},
        {{2, 8, U'\t', " "}, "f.txt:2:8: табуляция заменена на 1 пробел"},
        {{4, 2, U'\u00A0', " "}, "f.txt:4:2: неразрывный пробел заменён обычным"},
        {{4, 3, U'\u2009', " "}, "f.txt:4:3: широкий или узкий пробел заменён обычным"},
        {{4, 4, U'\u00AD', ""}, "f.txt:4:4: невидимый мягкий перенос удалён"},
        {{4, 5, U'\u200B', ""}, "f.txt:4:5: невидимый знак нулевой ширины удалён"},
    };
    for (const auto& [replacement, line] : notes) EXPECT_EQ(examcheck::ReplacementLine("f.txt", replacement), line);
    // With the flag false the sign was decoded, so the line shows the sign itself. The byte E2h,
    // the first of the euro sign in UTF-8, is passed along but does not appear.
    EXPECT_EQ(examcheck::RefusalLine("f.txt", {5, 2, U'€', false, 0xE2}, examcheck::Encoding::Utf8),
              "f.txt:5:2: символа «€» нет в кодовой странице 866, и простой замены у него нет — замените его в своём "
              "файле сами");
    // With the flag true there is no sign to show, hence the 0, and the line names the byte and
    // the encoding instead. FFh occurs nowhere in valid UTF-8, so it suits the case.
    EXPECT_EQ(examcheck::RefusalLine("f.txt", {1, 9, 0, true, 0xFF}, examcheck::Encoding::Utf8),
              "f.txt:1:9: байт FFh не образует символа в кодировке UTF-8 — здесь файл, похоже, повреждён; напишите "
              "это место заново");
}

}  // namespace
