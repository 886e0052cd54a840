// exam-journal --now [--watch] [--class КЛАСС] [--section N] [ПАПКА]: the
// command line of the class as it stands, and its run: once, or drawn in
// place until Ctrl+C.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "tools/common/command_line.h"
#include "tools/exam-journal/selection.h"

namespace examjournal {

struct NowRequest {
    std::string folder = ".";  // the lesson folder (a journal in it stands for it too)
    Selection selection;       // classes and sections only
    bool watch = false;
};

using NowCommand = std::variant<NowRequest, tools::ShowHelp, tools::ShowVersion, tools::BadCommand>;

// Whether the command line asks for --now (then ParseNow takes all of it).
bool AsksForNow(int argc, char** argv);

NowCommand ParseNow(int argc, char** argv);

// The exit status: 0, or 2 when the lesson's files could not be read or the
// terminal cannot be drawn in.
int RunNow(const NowRequest& request, std::ostream& out, std::ostream& err);

}  // namespace examjournal
