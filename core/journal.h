// The results journal "ball.txt": one line per completed test, written in two
// halves. The head is kept in memory and the whole line goes into the file in
// one write with the tail, so the journal only ever receives whole lines, also
// when several tests share one folder or the program stops in between.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/test_state.h"

namespace exam {

inline constexpr std::string_view JournalName = "ball.txt";

// Opens the existing journal for reading and writing and cuts an end-of-file
// mark among its last 128 bytes. 0, or the error number.
std::uint16_t OpenJournal();

// Fields 1 to 5: surname, class and section. 0 (it only fills memory).
std::uint16_t WriteJournalHead(const CandidateRecord& candidate, std::int16_t section);

// Fields 6 to 10 and the line end; appends the whole line at the end of the
// file under a lock. A short write leaves the file as it was and gives 101.
std::uint16_t WriteJournalTail(std::int16_t correct, std::int16_t grade);

// Flushes the journal to disk and closes it. 0, or the error number.
std::uint16_t CloseJournal();

// Closes the file if open and forgets the line, as at program start (for tests).
void ResetJournal();

}  // namespace exam
