// The fixture of the end-to-end tests: a fresh temporary folder per test,
// with a work folder that holds only the files the test puts there (copies
// of the sample banks, or files of its own) and a folder for the records of
// the run.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "tests/e2e/exam_seat.h"

namespace e2e {

inline const fs::path ProgramPath = EXAM_PROGRAM_PATH;
inline const fs::path SampleBanks = EXAM_SAMPLES_DIR;

class ExamFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
        fs::create_directories(Work());
    }

    fs::path Work() const { return folder_.Path() / "work"; }
    fs::path Records() const { return folder_.Path() / "records"; }
    fs::path Journal() const { return Work() / "ball.txt"; }

    void CopySamples(std::initializer_list<const char*> names) const {
        for (const char* name : names) fs::copy_file(SampleBanks / name, Work() / name);
    }

    // Starts the program in the work folder (through `launcher`, if any);
    // fails the test if tmux cannot.
    ExamSeat& StartSeat(Hand hand = Hand::Mouse, const std::string& launcher = {}) {
        seat_ = std::make_unique<ExamSeat>(ProgramPath, Work(), Records(), hand, launcher);
        EXPECT_TRUE(seat_->Run().Started()) << "tmux did not start a session";
        return *seat_;
    }

private:
    ScratchFolder folder_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::unique_ptr<ExamSeat> seat_;  // ended (its server killed) before the folder goes
};

}  // namespace e2e
