/*
 * Merges a lesson's pending results for a test and counts those still waiting. The merge opens the
 * lesson folder, its pending folder, the journal and the answers file, takes the journal's lock,
 * and only then passes the descriptors to the core. The count goes by file names alone and takes
 * no lock.
 */
#include "tests/support/teacher_merge.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/lesson_name_match.h"

namespace test_support {

exam::MergeOutcome MergeAsTheTeacher(const std::filesystem::path& work) {
    const int folder = ::open(work.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int pending = ::open((work / exam::PendingFolderName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int journal = ::open((work / exam::JournalName).c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    const int answers = ::open((work / exam::AnswersName).c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    exam::MergeOutcome outcome;
    // A journal that did not open ends in the failure branch too, as flock refuses -1.
    if (::flock(journal, LOCK_EX | LOCK_NB) == 0) {
        exam::MergeFiles files;
        files.pendingFolder = pending;
        files.journal = journal;
        files.answers = answers;
        files.lessonFolder = folder;
        files.journalName = exam::JournalName;
        outcome = exam::MergePending(files);
    } else {
        ADD_FAILURE() << "the journal's lock is not free";
    }
    // Closing the journal's descriptor also gives up its lock, so it must come after the merge.
    for (const int fd : {folder, pending, journal, answers})
        if (fd >= 0) ::close(fd);
    return outcome;
}

int PendingResults(const std::filesystem::path& work) {
    int count = 0;
    const std::filesystem::path pending = work / exam::PendingFolderName;
    if (!std::filesystem::exists(pending)) return 0;
    for (const auto& entry : std::filesystem::directory_iterator(pending))
        if (!exam::CommittedId(entry.path().filename().string()).empty()) ++count;
    return count;
}

}  // namespace test_support
