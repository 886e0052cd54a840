// The merge of a lesson's pending results into its journal and answers
// record, as the teacher's tools make it before they read: the journal's
// lock taken exclusive without waiting, then the core's merge.
#pragma once

#include <filesystem>

#include "core/pending.h"

namespace test_support {

// Merges the pending results of the lesson folder `work`; a lock that is
// not free fails the test (the outcome then says nothing was merged).
exam::MergeOutcome MergeAsTheTeacher(const std::filesystem::path& work);

// The committed results waiting in the lesson's pending folder.
int PendingResults(const std::filesystem::path& work);

}  // namespace test_support
