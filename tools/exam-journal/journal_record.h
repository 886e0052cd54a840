// Which answers record belongs to a journal. The program keeps its record
// otvety.txt beside its journal ball.txt; the archive moves both on the same
// day into ball-YYYY-MM-DD.txt and otvety-YYYY-MM-DD.txt (ArchiveName), and
// an archive archived again gains another date the same way. A journal's
// record is therefore the file named as the journal is, with the record's
// name in place of the journal's: every command that reads or moves a
// journal with its record takes it from here, and a journal of any other
// name has none.
#pragma once

#include <string>
#include <string_view>

namespace examjournal {

// The path of the answers record of `journal`, whether or not it is there:
// for the lesson's ball.txt (the one the program takes in its folder, DOS
// names too) the otvety.txt the program writes beside it; for an archive
// of it, ball-2027-01-03.txt, the archive of the record made with it,
// otvety-2027-01-03.txt. Empty for any other name.
std::string RecordOfJournal(const std::string& journal);

// The same, where the record is there and a plain file; empty otherwise.
std::string RecordBeside(const std::string& journal);

// Whether `path` names the answers record or an archive of it
// (otvety.txt, OTVETY.TXT, otvety-2027-01-03.txt), by its name alone.
bool IsRecordName(std::string_view path);

}  // namespace examjournal
