// Bytes on the wire, our renderer against ncurses: the program and its
// ncurses peer (exam_ncurses_peer: the same driver and screens, ncurses'
// screen update) each on an 80x25 pseudo-terminal, given the same input, at
// TERM=xterm-256color (256 colours), TERM=xterm (16 colours; ncurses takes 8)
// and COLORTERM=truecolor with TERM=xterm-256color (24-bit colour for the
// program; ncurses stays at 256):
//  - the start screen: from the start, "Иванов" Enter "9А" Enter typed key
//    by key, until the whole start screen with its section buttons is shown;
//  - the pointer moved by one cell there (one mouse motion report);
//  - one whole test of ten questions: section 2 clicked, each question
//    answered and confirmed, the result screen, Q twice, to the program's
//    end (the start screen included).
//
//   exam_bytes_vs_ncurses PROGRAM PEER BANKS_FOLDER
//
// Each run has a fresh folder with the question files and an empty journal;
// the six runs go at once, so the whole takes about as long as one test.
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/pty_program.h"

namespace {

using namespace pty_bench;

struct Setting {
    const char* name;
    Environment environment;
};

const Setting Settings[] = {
    {"TERM=xterm-256color", {{"TERM", "xterm-256color"}, {"COLORTERM", nullptr}, {"LANG", "C.UTF-8"}}},
    {"TERM=xterm", {{"TERM", "xterm"}, {"COLORTERM", nullptr}, {"LANG", "C.UTF-8"}}},
    {"COLORTERM=truecolor", {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}, {"LANG", "C.UTF-8"}}},
};

struct Bytes {
    std::size_t startScreen = 0;
    std::size_t pointerMove = 0;
    std::size_t wholeTest = 0;
};

// Longer than the longest pause of the pick loop (500 ms): once nothing has
// come for this long, the screen is drawn.
constexpr auto Drawn = 700ms;

std::string Click(int column, int row) {
    const std::string cell = std::to_string(column) + ";" + std::to_string(row);
    return "\x1b[<0;" + cell + "M\x1b[<0;" + cell + "m";
}

Bytes Run(const fs::path& program, const fs::path& banks, const Environment& environment) {
    const fs::path folder = MakeFolder(banks);
    Bytes bytes;
    {
        Program exam(program, folder, environment);
        exam.WaitFor("Фамилия:", 0);
        exam.Settle(Drawn);
        for (const std::string_view key : {"И", "в", "а", "н", "о", "в", "\r", "9", "А", "\r"}) {
            exam.Write(key);
            exam.Settle(50ms);
        }
        exam.Settle(Drawn);
        bytes.startScreen = exam.OutputSize();

        exam.Write("\x1b[<35;42;13M");  // the pointer from cell (41, 13) to (42, 13)
        exam.Settle(300ms);
        bytes.pointerMove = exam.OutputSize() - bytes.startScreen;

        exam.Write(Click(70, 10));  // section 2: ten questions
        exam.Settle(Drawn);
        for (int question = 1; question <= 10; ++question) {
            exam.Write(Click(10, 23));  // answer 1
            exam.Settle(Drawn);
            exam.Write(Click(33, 11));  // "Да"
            exam.Settle(Drawn);
        }
        exam.Write("Q");
        exam.Settle(300ms);
        exam.Write("Q");
        int status = -1;
        exam.WaitForEnd(status);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("a whole test did not end with status 0");
        bytes.wholeTest = exam.OutputSize();
    }
    fs::remove_all(folder);
    return bytes;
}

void PrintRow(const char* setting, const char* what, std::size_t ours, std::size_t theirs) {
    std::printf("%-20s %-24s %8zu %8zu   %.2fx\n", setting, what, ours, theirs,
                theirs == 0 ? 0.0 : static_cast<double>(ours) / static_cast<double>(theirs));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PROGRAM PEER BANKS_FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path program = fs::absolute(argv[1]);
    const fs::path peer = fs::absolute(argv[2]);
    const fs::path banks = fs::absolute(argv[3]);

    constexpr std::size_t Count = std::size(Settings);
    std::vector<Bytes> ours(Count);
    std::vector<Bytes> theirs(Count);
    {
        std::vector<std::jthread> runs;
        for (std::size_t i = 0; i < Count; ++i) {
            runs.emplace_back([&, i] { ours[i] = Run(program, banks, Settings[i].environment); });
            runs.emplace_back([&, i] { theirs[i] = Run(peer, banks, Settings[i].environment); });
        }
    }
    std::printf("%-20s %-24s %8s %8s   %s\n", "", "bytes", "exam", "ncurses", "ratio");
    for (std::size_t i = 0; i < Count; ++i) {
        PrintRow(Settings[i].name, "start screen", ours[i].startScreen, theirs[i].startScreen);
        PrintRow(Settings[i].name, "pointer moved one cell", ours[i].pointerMove, theirs[i].pointerMove);
        PrintRow(Settings[i].name, "whole 10-question test", ours[i].wholeTest, theirs[i].wholeTest);
    }
    return 0;
}
