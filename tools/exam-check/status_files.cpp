/*
 * Walks the folder once, picks entries by name suffix and counts those whose status cannot be read
 * or fails the time check against the caller's `now`.
 */
#include "tools/exam-check/status_files.h"

#include <dirent.h>

#include <string_view>

#include "core/pending.h"
#include "core/test_status_format.h"

namespace examcheck {

std::size_t UnaccountedStatusFiles(const std::string& pending, std::int64_t now) {
    DIR* listing = ::opendir(pending.c_str());
    if (listing == nullptr) return 0;
    std::size_t unaccounted = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (!std::string_view(entry->d_name).ends_with(exam::PendingStatusSuffix)) continue;
        // Read relative to the listing's own descriptor, so renaming the folder meanwhile cannot
        // redirect the lookup; closedir releases that descriptor.
        const auto status = exam::ReadTestStatusFile(::dirfd(listing), entry->d_name);
        // The test for no status comes first, since the right side dereferences it.
        if (!status || !exam::WithinTimeLimit(*status, now)) ++unaccounted;
    }
    ::closedir(listing);
    return unaccounted;
}

}  // namespace examcheck
