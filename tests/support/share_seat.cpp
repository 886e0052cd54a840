// One seat of a lab on a network share, for the share model's test: the
// program's own journal code for one finished test (the start, the head,
// the tail and the close), in the lesson folder given, with the surname
// given, started at the given instant so that all seats finish together.
//   exam_share_seat FOLDER SURNAME START_MS   (CLOCK_REALTIME, milliseconds)
// The exit status is the error number, 0 when the result is recorded.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/exam_state.h"
#include "core/journal.h"

int main(int argc, char** argv) {
    if (argc != 4 || ::chdir(argv[1]) != 0) return 90;
    const std::chrono::system_clock::time_point start{std::chrono::milliseconds(std::strtoll(argv[3], nullptr, 10))};
    std::this_thread::sleep_until(start);
    exam::CandidateRecord candidate;
    candidate.surname.Assign(argv[2]);
    candidate.className.Assign("9");
    if (const auto e = exam::OpenJournal().error) return e;
    exam::WriteJournalHead(candidate, 1);
    if (const auto e = exam::WriteJournalTail(7, 3).error) return e;
    return exam::CloseJournal().error;
}
