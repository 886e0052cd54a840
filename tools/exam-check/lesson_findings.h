// The findings of a lesson folder's check as exam-check prints them: a
// line each, the errors counted for the folder's last line.
#pragma once

#include <sys/types.h>

#include <ostream>
#include <string>

namespace examcheck {

struct Findings {
    std::ostream& out;
    int errors = 0;

    void Error(const std::string& path, const std::string& text) {
        out << path << ": " << text << "\n";
        ++errors;
    }
    void Note(const std::string& path, const std::string& text) { out << path << ": замечание: " << text << "\n"; }
};

// A file's mode as the findings show it: "0640", "02751".
inline std::string Octal(mode_t mode) {
    std::string text;
    mode &= 07777;
    for (int shift = mode > 0777 ? 9 : 6; shift >= 0; shift -= 3) text += static_cast<char>('0' + ((mode >> shift) & 7));
    return "0" + text;
}

}  // namespace examcheck
