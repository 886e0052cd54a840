// The one writer of every file the teacher's tools make: reports, converted
// question files, copies in a lesson, archives. A file it makes is closed to
// students from its first byte: made new under a hidden name that nothing
// had (no link followed), given its rights whatever the umask, and only then
// written and given its name. It never writes through a file that stands at
// the name already, and never replaces another user's file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "tools/common/files.h"

namespace tools {

// Who may read a file a tool makes: its mode, and the group it is given
// before its first byte is written.
struct FileRights {
    mode_t mode = 0600;
    std::optional<gid_t> group;
};

// The rights of a new file `name` (a path relative to the open folder
// `folder`, AT_FDCWD: the current one). In a folder of the lab group, a protected lesson's or one
// beside the lessons that the group holds, 0640 with that group: the other
// teachers read it, no student does. Elsewhere 0600: the user alone.
FileRights ClosedRights(int folder, const std::string& name);

// Whether the name's folder is of the installed lab group: a protected
// lesson's, or one beside the lessons that the group holds.
bool InLabGroupFolder(int folder, const std::string& name);

// What the teacher asks for with a report meant for everyone (the grades on
// a class's board): the same, readable by all (0644).
FileRights ReadableRights(int folder, const std::string& name);

// Whether a student (a user in neither the owner nor the file's group) may
// read a file of this mode.
constexpr bool OpenToOthers(mode_t mode) { return (mode & S_IROTH) != 0; }

enum class WriteOutcome { Written, AlreadyExists, NotRegularFile, OtherUsersFile, Failed };
// Where a failed write stopped: making the temporary file, giving it its
// group and mode, writing and syncing the bytes, or giving it the name.
enum class WriteStep { Create, Protect, Write, Name };

struct FileWrite {
    WriteOutcome outcome = WriteOutcome::Failed;
    FileError error{};                   // when Failed
    WriteStep step = WriteStep::Create;  // when Failed
    uid_t owner = 0;                     // whose file stands at the name, when OtherUsersFile
};

// What may stand at the name already, and the rights of the new file.
struct NewFile {
    enum class Replace { Nothing, RegularFile, Anything };
    Replace replace = Replace::Nothing;  // Anything: a link or a device of the user's gives way too
    std::optional<FileRights> rights;    // empty: the ClosedRights of the name
};

// What stands at `name` in the folder, as far as a new file may take its
// place: Written when the name is free or may be taken.
FileWrite LookAtName(int folder, const std::string& name, NewFile::Replace replace);

// Makes `name` in the folder new (O_CREAT | O_EXCL, a link never followed)
// with `rights` whatever the umask, opened with `flags` (O_WRONLY, O_RDWR,
// O_APPEND...). The descriptor, or -1 with errno; a file made whose rights
// could not be given is taken back. `failedAt`, where given, tells which of
// the two failed.
int CreateClosedFile(int folder, const std::string& name, const FileRights& rights, int flags,
                     WriteStep* failedAt = nullptr);

// A file written a piece at a time, never held whole: the pieces go to a
// hidden temporary file beside the name, made closed, which takes the name
// when the writing is finished, so a failure never leaves half a file.
// `name` is relative to the open folder `folder`, which must stay open
// until Finish.
class NewFileWriter {
public:
    NewFileWriter(int folder, std::string name, const NewFile& form);
    ~NewFileWriter();
    NewFileWriter(const NewFileWriter&) = delete;
    NewFileWriter& operator=(const NewFileWriter&) = delete;

    // Why nothing can be written (the name is taken, the temporary file
    // could not be made or protected); Written when the writing may go on.
    const FileWrite& Opened() const { return opened_; }

    // Appends bytes; a failure is kept for Finish.
    void Write(std::string_view bytes);

    // Syncs the bytes and gives the file its name, after a last look at what
    // stands there; on any failure the temporary file is removed.
    FileWrite Finish();

private:
    void Discard();

    int folder_;
    std::string name_;
    NewFile form_;
    std::string temporary_;
    Descriptor file_{-1};
    FileWrite opened_;
    int writeError_ = 0;
};

// Writes a file in one piece with NewFileWriter.
FileWrite WriteWholeFile(int folder, const std::string& name, std::string_view bytes, const NewFile& form);

// A stream into a NewFileWriter, for a report made as it is written.
class NewFileStream {
public:
    NewFileStream(int folder, std::string name, const NewFile& form);
    const FileWrite& Opened() const { return writer_.Opened(); }
    std::ostream& Stream() { return stream_; }
    // Writes what is left and gives the file its name.
    FileWrite Finish();

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(NewFileWriter& writer);

    protected:
        int_type overflow(int_type ch) override;
        int sync() override;

    private:
        void Drain();
        NewFileWriter& writer_;
        std::array<char, 1 << 16> bytes_{};
    };

    NewFileWriter writer_;
    Buffer buffer_;
    std::ostream stream_;
};

// The Russian reason, after "name: ", of a file not written because another
// user's file has the name; `what` is the file not written, "отчёт",
// "перевод", "архив".
std::string OtherUsersFileText(uid_t owner, std::string_view what);

}  // namespace tools
