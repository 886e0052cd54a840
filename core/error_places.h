// The places named in the run-time error report ("at SSSS:OOOO"). Each file
// operation that can fail has its own place, so a teacher who reads the report
// knows which file and which step went wrong: segment 0001 is the question
// bank, segment 0002 the journal.
#pragma once

#include <cstdint>

#include "core/run_error.h"

namespace exam::places {

inline constexpr std::uint16_t BankSegment = 0x0001;
inline constexpr std::uint16_t JournalSegment = 0x0002;

inline constexpr ErrorPlace BankOpen{BankSegment, 0x0010};     // opening vopros<N>.txt
inline constexpr ErrorPlace BankRead{BankSegment, 0x0020};     // reading a line of it
inline constexpr ErrorPlace BankRefused{BankSegment, 0x0030};  // a question the test cannot hold
inline constexpr ErrorPlace BankClose{BankSegment, 0x0040};    // closing it

inline constexpr ErrorPlace JournalOpen{JournalSegment, 0x0010};   // checking ball.txt and preparing the test's line at the start
inline constexpr ErrorPlace JournalHead{JournalSegment, 0x0020};   // the first half of the line, kept in memory
inline constexpr ErrorPlace JournalTail{JournalSegment, 0x0030};   // the append: ball.txt opened again, locked, the line in and on disk
inline constexpr ErrorPlace JournalClose{JournalSegment, 0x0040};  // flushing to disk and closing

}  // namespace exam::places
