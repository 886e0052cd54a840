// Feeds exam-check's check and conversions any bytes as a question file.
//
// Whatever the file holds, the check of it and every message about it are
// made without a fault; a finding's line lies inside the file; and a file in
// code page 866 taken to UTF-8 and back comes out as converting it directly
// gives it (tabs put in spaces alike), but for its own no-break space, which
// the way through UTF-8 puts in a plain space. Out-of-bounds reads and
// writes are the sanitizers' to catch.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "tools/exam-check/bank_check.h"
#include "tools/exam-check/convert.h"
#include "tools/exam-check/report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int asked = input.ConsumeIntegralInRange<int>(1, 20);
    const std::string file = input.ConsumeRemainingBytesAsString();

    const examcheck::BankCheck check = examcheck::CheckBank(file, asked);
    const auto lines = static_cast<std::uint32_t>(std::count(file.begin(), file.end(), '\r') +
                                                  std::count(file.begin(), file.end(), '\n') + 1);
    for (const examcheck::Problem& problem : check.problems) {
        fuzz::Check(problem.line >= 1 && problem.line <= lines, "a finding's line is a line of the file");
        fuzz::Check(!examcheck::ProblemLine("f", problem, check).empty(), "every finding has its line");
    }
    fuzz::Check(!examcheck::SummaryLine("f", check).empty(), "every file has its summary");

    for (const examcheck::Encoding from :
         {examcheck::Encoding::Utf8, examcheck::Encoding::Windows1251, examcheck::Encoding::Cp866}) {
        const examcheck::Conversion conversion = examcheck::ConvertToCp866(file, from);
        for (const examcheck::Replacement& r : conversion.replaced) (void)examcheck::ReplacementLine("f", r);
        for (const examcheck::Unconvertible& u : conversion.refused) (void)examcheck::RefusalLine("f", u, from);
    }

    const examcheck::Conversion there =
        examcheck::ConvertToUtf8(file, examcheck::Encoding::Cp866, examcheck::LineEndStyle::LineFeed);
    fuzz::Check(there.refused.empty(), "every byte of code page 866 has its character");
    const examcheck::Conversion back = examcheck::ConvertToCp866(there.bytes, examcheck::Encoding::Utf8);
    fuzz::Check(back.refused.empty(), "the way back refuses nothing");
    std::string direct = examcheck::ConvertToCp866(file, examcheck::Encoding::Cp866).bytes;
    std::replace(direct.begin(), direct.end(), '\xFF', ' ');
    fuzz::Check(back.bytes == direct, "code page 866 through UTF-8 and back is the file converted directly");
    return 0;
}
