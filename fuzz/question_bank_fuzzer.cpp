// Feeds the question bank loader any bytes as vopros1.txt, with any question
// count from 1 to 20 and any order of the slots taken from the input.
//
// Whatever the file holds, loading either stops with the program's refusal
// of the file (the run-time error way out), or leaves every slot the test
// goes on to ask with at least one stored line, at most 17, none longer than
// 70 characters, and the slots it does not ask empty. Out-of-bounds reads and
// writes are the sanitizers' and the checked tables' to catch.
#include <fcntl.h>
#include <unistd.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "core/error_numbers.h"
#include "core/question_bank.h"
#include "core/exam_state.h"
#include "tui/backend.h"

namespace {

// The program's way out, as an exception, so one run of the loader can end
// with the run-time error and the next one start.
struct ProgramEnded {
    int status;
};

class LeavingBackend final : public tui::Backend {
public:
    void Present(const tui::Frame&) override {}
    std::optional<tui::InputEvent> NextEvent(std::optional<tui::Nanoseconds>) override { return std::nullopt; }
    tui::Nanoseconds Now() override { return tui::Nanoseconds{0}; }
    tui::TimeOfDay LocalTime() override { return {}; }
    [[noreturn]] void Leave(int status, std::string_view, std::string_view) override { throw ProgramEnded{status}; }
};

LeavingBackend Backend;
std::string Folder;   // the private folder the loader reads its file from
int StartFolder = -1; // where libFuzzer keeps its corpus and findings
constexpr const char* BankName = "vopros1.txt";
constexpr std::int16_t Section = 1;

void RemoveFolder() {
    if (Folder.empty()) return;
    ::unlink((Folder + "/" + BankName).c_str());
    ::rmdir(Folder.c_str());
}

void WriteBank(std::string_view bytes) {
    const int fd = ::open((Folder + "/" + BankName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    fuzz::Check(fd >= 0, "cannot create the question file");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        fuzz::Check(n > 0, "cannot write the question file");
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// A permutation of 1..count, the rest of the table 0 as the driver leaves it.
exam::OrderTable OrderFrom(FuzzedDataProvider& input, std::int16_t count) {
    exam::OrderTable order{};
    std::vector<std::int16_t> slots(static_cast<std::size_t>(count));
    std::iota(slots.begin(), slots.end(), std::int16_t{1});
    for (std::size_t i = slots.size(); i > 1; --i)
        std::swap(slots[i - 1], slots[input.ConsumeIntegralInRange<std::size_t>(0, i - 1)]);
    for (std::size_t i = 0; i < slots.size(); ++i) order[i + 1] = slots[i];
    return order;
}

void CheckAskedSlot(std::int16_t slot) {
    const std::int16_t lineCount = exam::QuestionBank.LineCount[static_cast<std::size_t>(slot)];
    fuzz::Check(lineCount >= 2, "an asked slot holds no line");
    fuzz::Check(static_cast<std::size_t>(lineCount) <= exam::MaxBlockLines + 1, "a slot holds more than 17 lines");
    for (std::int16_t line = 1; line < lineCount; ++line) {
        const auto& text = exam::QuestionBank.QuestionText[static_cast<std::size_t>(line)][static_cast<std::size_t>(slot)];
        fuzz::Check(text.Size() <= exam::StoredLineLength, "a stored line is longer than 70");
    }
    int right = 0;
    for (std::int16_t answer = 1; answer <= 5; ++answer) right += exam::IsRightAnswer(slot, answer) ? 1 : 0;
    fuzz::Check(right <= 1, "more than one right answer");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = "/tmp/exam-fuzz-bank-XXXXXX";
    fuzz::Check(::mkdtemp(pattern.data()) != nullptr, "cannot make a temporary folder");
    Folder = pattern;
    StartFolder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fuzz::Check(StartFolder >= 0, "cannot hold on to the current folder");
    std::atexit(RemoveFolder);
    tui::UseBackend(Backend);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto count = input.ConsumeIntegralInRange<std::int16_t>(1, static_cast<std::int16_t>(exam::MaxQuestions));
    const exam::OrderTable order = OrderFrom(input, count);
    WriteBank(input.ConsumeRemainingBytesAsString());

    exam::ResetQuestionBank();
    // The loader opens its file in the current folder; libFuzzer's own
    // paths may be relative to the folder it started in, so only the open
    // happens in the private one.
    fuzz::Check(::chdir(Folder.c_str()) == 0, "cannot enter the temporary folder");
    const std::uint16_t opened = exam::OpenQuestionBank(Section).error;
    fuzz::Check(::fchdir(StartFolder) == 0, "cannot go back to the starting folder");
    fuzz::Check(opened == 0, "the question file does not open");
    try {
        exam::LoadQuestionBank(count, order);
    } catch (const ProgramEnded& ended) {
        // The only way a readable file stops the program is the refusal of
        // its contents.
        fuzz::Check(ended.status == exam::MalformedBank, "the loader stopped with an unexpected status");
        exam::ResetQuestionBank();
        return 0;
    }
    for (std::int16_t i = 1; i <= count; ++i) CheckAskedSlot(order[static_cast<std::size_t>(i)]);
    for (auto slot = static_cast<std::size_t>(count) + 1; slot <= exam::MaxQuestions; ++slot)
        fuzz::Check(exam::QuestionBank.LineCount[slot] == 0, "a slot the test does not ask was written");
    fuzz::Check(exam::CloseQuestionBank().error == 0, "the question file does not close");
    return 0;
}
