// What the folders and files of a protected lesson must be, as facts about a
// stat of each, the lab group and the student who runs the program: the
// program refuses what breaks the facts it relies on (core/lab_group.cpp
// words its refusals), exam-check reports every one the teacher can mend,
// and exam-lesson gives its folders only modes that keep them
// (core/lesson_modes.h). The rules live here alone, so that the checker
// cannot pass a folder the program refuses.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace exam {

// The places of a protected lesson: its folder, the folder of pending
// results in it (ball.d) and its files.
enum class LessonPlace : std::uint8_t { LessonFolder, PendingFolder, QuestionFile, Journal, AnswersRecord };

// One broken fact each.
enum class Fault : std::uint8_t {
    NotAFolder,        // a folder's place holds no folder
    NotTheLabGroup,    // not of the lab group
    TheStudentsOwn,    // owned by the student who runs the program
    WritableByAll,     // others may write it
    ClosedToTheGroup,  // the lab group cannot do there what the program does: create files in
                       // ball.d, read a question file, read and write the journal and the record
    OwnerNotATeacher,  // owned by neither root nor a member of the lab group: its owner may change
                       // it, whatever its modes, and is refused it when taking the test
    OpenToStudents,    // others may read the file (the answers, the grades) or enter or list ball.d
    ClosedToStudents,  // students cannot enter the lesson folder to start the test there
    NoGroupForNewFiles,  // the lesson folder lacks the setgid bit: files made in it get another group
};

// The faults found in one place.
class Faults {
public:
    constexpr bool Has(Fault fault) const { return (bits_ & Bit(fault)) != 0; }
    constexpr bool None() const { return bits_ == 0; }
    constexpr void Add(Fault fault) { bits_ = static_cast<std::uint16_t>(bits_ | Bit(fault)); }

private:
    static constexpr std::uint16_t Bit(Fault fault) { return static_cast<std::uint16_t>(1u << static_cast<unsigned>(fault)); }
    std::uint16_t bits_ = 0;
};

// What the lab group needs of `place` for the program's steps there.
constexpr mode_t GroupNeeds(LessonPlace place) {
    switch (place) {
        case LessonPlace::LessonFolder: return 0;
        case LessonPlace::PendingFolder: return S_IRWXG;
        case LessonPlace::QuestionFile: return S_IRGRP;
        case LessonPlace::Journal:
        case LessonPlace::AnswersRecord: break;
    }
    return S_IRGRP | S_IWGRP;
}

// The faults that depend on `place` and the mode bits alone, of a folder or
// file of the lab group with the mode `mode` there: exam-lesson's modes
// have none.
constexpr Faults ModeFaults(mode_t mode, LessonPlace place) {
    Faults faults;
    const bool folder = place == LessonPlace::LessonFolder || place == LessonPlace::PendingFolder;
    if ((mode & S_IWOTH) != 0) faults.Add(Fault::WritableByAll);
    if ((mode & GroupNeeds(place)) != GroupNeeds(place)) faults.Add(Fault::ClosedToTheGroup);
    if (place == LessonPlace::PendingFolder ? (mode & S_IRWXO) != 0 : !folder && (mode & S_IROTH) != 0)
        faults.Add(Fault::OpenToStudents);
    if (place == LessonPlace::LessonFolder && (mode & S_IXOTH) == 0) faults.Add(Fault::ClosedToStudents);
    if (place == LessonPlace::LessonFolder && (mode & S_ISGID) == 0) faults.Add(Fault::NoGroupForNewFiles);
    return faults;
}

// Every fault of `info` as the lesson's `place`, in a lesson of the group
// `lab`, for the student `student` who runs the program (none: the teacher's
// tools ask for any student). A folder's place holding no folder has that
// fault alone.
Faults ProtectionFaults(const struct stat& info, LessonPlace place, gid_t lab, std::optional<uid_t> student);

// The same but for OwnerNotATeacher, which asks the user and group
// databases: for a caller that has no use for it.
Faults FaultsBesidesTheOwner(const struct stat& info, LessonPlace place, gid_t lab, std::optional<uid_t> student);

// A teacher: root, or a member of the lab group (its own group or one of its
// groups in the group database).
bool TeacherAccount(uid_t account, gid_t lab);

// Whether the running user's session is in `group`: its real group or one
// of its supplementary groups (one added since the login is not there yet).
bool SessionInGroup(gid_t group);

}  // namespace exam
