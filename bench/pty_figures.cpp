// Figures of the real program on a pseudo-terminal of 80x25, as a student's
// terminal would run it:
//  - start-up: from the spawn to the first output that holds the title;
//  - key to frame: a key written at the surname field until the first byte
//    of its echo frame comes back (SAMPLES keys, a letter and Backspace in
//    turn so the line stays short);
//  - peak memory: the program's largest resident size, taken from the
//    kernel when it has ended, after the fields are filled in and "Выход"
//    is clicked.
//
//   exam_pty_figures PROGRAM BANKS_FOLDER [SAMPLES]
//
// The program runs in a fresh temporary folder with the question files and
// an empty journal.
#include <algorithm>
#include <string_view>
#include <vector>

#include "bench/pty_program.h"

namespace {

using namespace pty_bench;

constexpr std::string_view Title = "Выбор темы";
constexpr std::string_view SurnameLabel = "Фамилия:";
constexpr std::string_view ClassLabel = "Класс:";
constexpr std::string_view ExitLabel = "Выход";
// A left press and release on the "Выход" button (column 70, row 24).
constexpr std::string_view ExitClick = "\x1b[<0;70;24M\x1b[<0;70;24m";

double Microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PROGRAM BANKS_FOLDER [SAMPLES]\n", argv[0]);
        return 2;
    }
    const fs::path program = fs::absolute(argv[1]);
    const int samples = argc > 3 ? std::max(1, std::atoi(argv[3])) : 200;
    const fs::path folder = MakeFolder(argv[2]);
    {
        Program exam(program, folder, {{"TERM", "xterm-256color"}, {"COLORTERM", nullptr}});
        const auto titled = exam.WaitFor(Title, 0);
        std::printf("start-up to the first frame with the title: %.2f ms\n", Microseconds(titled - exam.Spawned()) / 1000);
        exam.WaitFor(SurnameLabel, 0);
        exam.Settle();

        std::vector<double> latencies;
        for (int i = 0; i < samples; ++i) {
            const std::size_t before = exam.OutputSize();
            const auto sent = Clock::now();
            exam.Write(i % 2 == 0 ? "a" : "\x7f");
            while (exam.OutputSize() == before)
                if (!exam.Read(2000ms)) Fail("no echo came for a key");
            latencies.push_back(Microseconds(Clock::now() - sent));
            exam.Settle(20ms);
        }
        std::printf("key to its echo frame (%d keys): median %.0f us, 90%% %.0f us, worst %.0f us\n", samples,
                    Percentile(latencies, 0.5), Percentile(latencies, 0.9), Percentile(latencies, 1.0));

        std::size_t from = exam.OutputSize();
        exam.Write("\r");
        exam.WaitFor(ClassLabel, from);
        exam.Settle();
        from = exam.OutputSize();
        exam.Write("9\r");
        exam.WaitFor(ExitLabel, from);
        exam.Settle();
        exam.Write(ExitClick);
        int status = 0;
        const rusage use = exam.WaitForEnd(status);
        std::printf("peak memory (largest resident size) of a run to \"Выход\": %ld KiB", use.ru_maxrss);
        std::printf(", exit status %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    fs::remove_all(folder);
    return 0;
}
