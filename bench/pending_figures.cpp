// Time and peak memory of the pending results: the merge of 40 committed
// results into a journal and its answers record (in this process, as the
// finishing program and the tools run it, repeated for a median), and
// exam-journal over a lesson with 10,000 pending results, once with the
// journal's lock free (it merges them first) and once with the lock held by
// another process (it reads the consistent view). The figures of the
// children come from wait4 (wall time, peak resident memory).
//
//   exam_pending_figures EXAM_JOURNAL [PENDING]
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/cp866.h"
#include "base/text.h"
#include "bench/peak_memory.h"
#include "core/journal_format.h"
#include "core/pending.h"

namespace {

namespace fs = std::filesystem;

constexpr auto Surname = tui::Cp866("Ученик");
constexpr auto ClassName = tui::Cp866("9А");
constexpr auto AnswersTail = tui::Cp866(
    "  ответы: 1:1+ 2:2+ 3:3- 4:4+ 5:5+ 6:1- 7:2+ 8:3+ 9:4+ 10:5+  время вышло: нет  затрачено: 05:00  "
    "контрольная сумма: 12345678");

using Line = tui::Text<512>;

// Test `n`'s committed file: its journal line and its answers line.
std::string ResultOf(std::size_t n) {
    const std::string surname = std::string(Surname.view()) + std::to_string(n);
    Line journal;
    exam::AppendJournalHead(journal, surname, ClassName.view(), 2);
    Line head = journal;
    journal.Append(exam::JournalCorrectLabel);
    exam::AppendRightAligned(journal, tui::Decimal(static_cast<int>(n % 11)), exam::JournalCorrectWidth);
    journal.Append(exam::JournalGradeLabel);
    journal.Append(tui::Decimal(static_cast<int>(2 + n % 4)));
    journal.Append(exam::JournalLineEnd);
    Line answers("03.01.2027 10:15:00  ");
    answers.Append(head.View());
    answers.Append(AnswersTail.view());
    answers.Append(exam::JournalLineEnd);
    return std::string(journal.View()) + std::string(answers.View());
}

std::string IdOf(std::size_t n) {
    char id[64];
    std::snprintf(id, sizeof id, "1767463200.M%06zuP42R%08zx.bench", n % 1000000, n);
    return id;
}

// A lesson folder with an empty journal and record and `count` committed
// results in ball.d, written as the program commits them.
void MakeLesson(const fs::path& folder, std::size_t count) {
    fs::remove_all(folder);
    fs::create_directories(folder / "ball.d");
    std::ofstream(folder / "ball.txt", std::ios::binary);
    std::ofstream(folder / "otvety.txt", std::ios::binary);
    const int pending = ::open((folder / "ball.d").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t n = 0; n < count; ++n) {
        const int temporary = exam::CreatePendingTemporary(pending, IdOf(n), 0640);
        if (temporary < 0 || exam::CommitPending(pending, temporary, IdOf(n), ResultOf(n)) != 0) std::exit(2);
        ::close(temporary);
    }
    ::close(pending);
}

// One merge of the folder's results, as its lock holder: the seconds it took.
double MergeOnce(const fs::path& folder) {
    const int lesson = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int pending = ::open((folder / "ball.d").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int journal = ::open((folder / "ball.txt").c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    const int answers = ::open((folder / "otvety.txt").c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    const auto start = std::chrono::steady_clock::now();
    ::flock(journal, LOCK_EX);
    exam::MergeFiles files;
    files.pendingFolder = pending;
    files.journal = journal;
    files.answers = answers;
    files.lessonFolder = lesson;
    files.journalName = "ball.txt";
    const exam::MergeOutcome outcome = exam::MergePending(files);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const int fd : {answers, journal, pending, lesson}) ::close(fd);
    if (outcome.error != 0 || outcome.left != 0) std::exit(3);
    return seconds;
}

// A process that holds the journal's lock until it is ended.
pid_t HoldLock(const fs::path& journal) {
    int ready[2];
    if (::pipe(ready) != 0) std::exit(2);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(journal.c_str(), O_RDWR | O_CLOEXEC);
        ::flock(fd, LOCK_EX);
        [[maybe_unused]] const ssize_t n = ::write(ready[1], "x", 1);
        for (;;) ::pause();
    }
    char byte = 0;
    [[maybe_unused]] const ssize_t n = ::read(ready[0], &byte, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s EXAM_JOURNAL [PENDING]\n", argv[0]);
        return 2;
    }
    const std::string program = argv[1];
    const std::size_t many = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 10000;
    std::string made = (fs::temp_directory_path() / "exam-pending-bench-XXXXXX").string();
    if (::mkdtemp(made.data()) == nullptr) return 2;
    const fs::path folder = fs::path(made) / "lesson";

    // The merge of 40 results, 50 times over.
    constexpr int Rounds = 50;
    constexpr std::size_t Classroom = 40;
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        MakeLesson(folder, Classroom);
        times.push_back(MergeOnce(folder));
    }
    std::sort(times.begin(), times.end());
    std::printf("merge of %zu pending results (journal and record), %d rounds: median %.2f ms, slowest %.2f ms\n",
                Classroom, Rounds, times[times.size() / 2] * 1000, times.back() * 1000);

    std::printf("%-44s %9s %10s %7s\n", "exam-journal over pending results", "seconds", "peak MiB", "status");
    const auto row = [&](const char* what, const bench::Figures& figures) {
        std::printf("%-44s %9.2f %10.1f %7d\n", what, figures.seconds, static_cast<double>(figures.peakKib) / 1024,
                    figures.status);
        std::fflush(stdout);
    };
    MakeLesson(folder, Classroom);
    row("40, the lock free (merged first)", bench::RunMeasured({program, folder.string()}));
    MakeLesson(folder, many);
    {
        const pid_t holder = HoldLock(folder / "ball.txt");
        row((std::to_string(many) + ", the lock held (the view read)").c_str(),
            bench::RunMeasured({program, folder.string()}));
        row((std::to_string(many) + ", the lock held: --questions").c_str(),
            bench::RunMeasured({program, "--questions", folder.string()}));
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
    }
    row((std::to_string(many) + ", the lock free (merged first)").c_str(), bench::RunMeasured({program, folder.string()}));
    row((std::to_string(many) + " merged, the table again").c_str(), bench::RunMeasured({program, folder.string()}));
    fs::remove_all(made);
    return 0;
}
