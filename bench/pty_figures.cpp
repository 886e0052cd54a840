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
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::string_view Title = "Выбор темы";
constexpr std::string_view SurnameLabel = "Фамилия:";
constexpr std::string_view ClassLabel = "Класс:";
constexpr std::string_view ExitLabel = "Выход";
// A left press and release on the "Выход" button (column 70, row 24).
constexpr std::string_view ExitClick = "\x1b[<0;70;24M\x1b[<0;70;24m";

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "pty_figures: %s\n", what);
    std::exit(1);
}

double Microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The program on the master side of a pseudo-terminal.
class Program {
public:
    Program(const fs::path& program, const fs::path& folder) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        spawned_ = Clock::now();
        pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ < 0) Fail("forkpty failed");
        if (pid_ == 0) {
            if (::chdir(folder.c_str()) != 0) std::_Exit(126);
            ::setenv("TERM", "xterm-256color", 1);
            ::unsetenv("COLORTERM");
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            std::_Exit(127);
        }
    }
    ~Program() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
    }

    Clock::time_point Spawned() const { return spawned_; }

    void Write(std::string_view bytes) {
        if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) Fail("write to the pty failed");
    }

    // Reads what is there within `wait`; false when nothing came (or the
    // program has closed the terminal).
    bool Read(std::chrono::milliseconds wait) {
        pollfd fd{master_, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(wait.count())) <= 0) return false;
        char chunk[65536];
        const ssize_t got = ::read(master_, chunk, sizeof chunk);
        if (got <= 0) return false;
        output_.append(chunk, static_cast<std::size_t>(got));
        return true;
    }

    // Reads until the output since `from` holds `text`; the time it came.
    Clock::time_point WaitFor(std::string_view text, std::size_t from, std::chrono::seconds limit = 10s) {
        const auto until = Clock::now() + limit;
        while (output_.find(text, from) == std::string::npos) {
            if (Clock::now() > until) Fail("the program did not show what was waited for");
            Read(100ms);
        }
        return Clock::now();
    }

    // Reads until nothing has come for `quiet`.
    void Settle(std::chrono::milliseconds quiet = 300ms) {
        while (Read(quiet)) {
        }
    }

    std::size_t OutputSize() const { return output_.size(); }

    // Waits for the end, reading meanwhile; the child's resource use.
    rusage WaitForEnd(int& status, std::chrono::seconds limit = 10s) {
        const auto until = Clock::now() + limit;
        rusage use{};
        while (Clock::now() < until) {
            const pid_t done = ::wait4(pid_, &status, WNOHANG, &use);
            if (done == pid_) {
                ended_ = true;
                return use;
            }
            Read(20ms);
        }
        Fail("the program did not end after \"Выход\"");
    }

private:
    int master_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    Clock::time_point spawned_;
    std::string output_;
};

fs::path MakeFolder(const fs::path& banks) {
    std::string pattern = (fs::temp_directory_path() / "exam-pty-figures-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) Fail("cannot make a temporary folder");
    const fs::path folder = pattern;
    for (const auto& entry : fs::directory_iterator(banks))
        if (entry.path().filename().string().rfind("vopros", 0) == 0) fs::copy_file(entry.path(), folder / entry.path().filename());
    std::ofstream(folder / "ball.txt").flush();
    return folder;
}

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
        Program exam(program, folder);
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
