// What a file step of the program gives back: nothing wrong, or the error
// number with all that its error line needs (core/file_failure_line.h). The
// question file's open and close, the journal's check, tail and close, the
// test's own pending file and the answers record's append all return one,
// and the driver tests each step's the same way: nothing about a failure
// is left behind in a global to be asked for afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/error_numbers.h"
#include "core/lesson_name_match.h"

namespace exam {

// What an error came from, where the error number alone does not say it.
enum class FileCause : std::uint8_t {
    System,        // the system's answer `systemError` (0 where none is known: a short write)
    LockHeld,      // another program held the file's lock all the patience long
    KeptReplaced,  // the file kept being replaced under its name while the line went in
    PendingFolderRefused,  // the lesson's folder of pending results is missing or may not be used: `detail` says why
};

struct FileOutcome {
    std::uint16_t error = 0;  // 0, or the error number
    int systemError = 0;      // the errno the error came from; 0 when none or not known
    FileCause cause = FileCause::System;
    LessonFileName file;      // the name the file was opened under in the folder (BALL.TXT from a DOS disk too)
    std::string detail;       // for PendingFolderRefused, why

    bool Failed() const { return error != 0; }
};

// Error `number`, from the system's answer `err` (0: none known) or `cause`.
inline FileOutcome Failure(std::uint16_t number, int err = 0, FileCause cause = FileCause::System) {
    FileOutcome outcome;
    outcome.error = number;
    outcome.systemError = err;
    outcome.cause = cause;
    return outcome;
}

// A system call's failure with `err`.
inline FileOutcome SystemFailure(int err, Transfer transfer) { return Failure(ErrorNumber(err, transfer), err); }

// `outcome` for the file that stands under `name` in the folder.
inline FileOutcome OfFile(FileOutcome outcome, std::string_view name) {
    outcome.file.Assign(name);
    return outcome;
}

}  // namespace exam
