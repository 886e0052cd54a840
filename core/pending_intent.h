// The merge's intent "merge" in the pending folder (core/pending.h): what a
// holder of the journal's lock is about to append, kept so that the next
// holder can finish it after a crash, and so that readers without the lock
// know which bytes and files count. Used by the merge and the view only.
//
// The file, in ASCII, one item a line:
//   exam-merge 1 <appending|appended> <token>
//   ball <dev> <inode> <size before> <line end first: 0, 1 (LF) or 2 (CR LF)>
//   otvety <dev> <inode> <size before> <line end first>      or "otvety -"
//   <committed file name>     one a line, in the order appended
// It is written as "merge.new", synchronised and renamed over "merge"; when
// the merge is done, "merge" is renamed back to "merge.new", which stays
// for the next intent (its room is kept: a full disk does not stop a merge).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_id.h"

namespace exam {

enum class IntentState : std::uint8_t { Appending, Appended };

struct IntendedFile {
    bool present = false;  // false: this file gets nothing (the lesson keeps no answers record)
    tui::FileId id;        // the file: its device and inode
    off_t before = 0;      // its size before the merge's first byte
    int lead = 0;          // line end bytes put first: 0, 1 ("\n") or 2 ("\r\n")

    bool Names(const struct stat& info) const { return present && tui::FileId::Of(info) == id; }
};

struct MergeIntent {
    IntentState state = IntentState::Appending;
    std::string token;  // tells two intents apart that name the same files
    IntendedFile journal;
    IntendedFile answers;
    std::vector<std::string> names;
};

// The intent's bytes, and the intent of bytes (false: not an intent).
std::string IntentBytes(const MergeIntent& intent);
bool ParseIntent(std::string_view bytes, MergeIntent& intent);

// Reads "merge": 0 with the intent, ENOENT when there is none, EINVAL when
// the file holds no intent, another errno when it cannot be read. `raw`
// gets its bytes (for comparing two reads).
int ReadIntent(int pendingFolder, MergeIntent& intent, std::string* raw = nullptr);

// Writes the intent as "merge.new", synchronised, renamed over "merge",
// the folder synchronised. 0 or the errno.
int WriteIntent(int pendingFolder, const MergeIntent& intent, mode_t mode);

// Ends the intent: "merge" becomes "merge.new" again (none is fine), the
// folder synchronised. 0 or the errno.
int RemoveIntent(int pendingFolder);

// The line end bytes an intent's `lead` stands for.
std::string_view LeadBytes(int lead);

}  // namespace exam
