// Starting a new journal: every line of ball.txt moves into the day's
// archive ball-YYYY-MM-DD.txt beside it (appended when that exists), and
// ball.txt is left empty, the same file with its owner, group and mode.
//
// The answers record otvety.txt beside the journal, when it is there, moves
// with it into otvety-YYYY-MM-DD.txt under its own lock, taken after the
// journal's: both move or neither.
//
// All of it happens under the lock the program takes to append its line, so
// a test that ends meanwhile puts its line whole either into the archive or
// into the emptied journal. The archive is written and synchronised to disk
// before the journal is emptied; on any failure the journal stays as it was
// and the archive as it was before. A journal or record with the append-only
// attribute (chattr +a) can never be emptied: it is refused before anything
// moves, with the attribute named.
#pragma once

#include <ctime>
#include <ostream>
#include <string>

namespace examjournal {

// "ball.txt" and 24 December 2026 give "ball-2026-12-24.txt", in the same folder.
std::string ArchiveName(const std::string& journal, const std::tm& day);

// Moves the lines; reports to `out`, failures to `err`, in Russian. Answers
// the exit status (0 done or nothing to move, 2 failed).
int ArchiveJournal(const std::string& journal, std::ostream& out, std::ostream& err);

}  // namespace examjournal
