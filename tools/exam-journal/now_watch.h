// exam-journal --now --watch: the view of the class drawn in place on the
// teacher's terminal about once a second, and at once when a file of the
// lesson changes (inotify, where the file system tells; a share such as NFS
// does not, and the second's redraw covers it), until Ctrl+C.
//
// It takes the terminal's other screen and hides the cursor, and keys typed
// are not echoed; every way out gives the terminal back as it was: Ctrl+C and
// the other ending signals, Ctrl+Z (given back while stopped, taken again on
// continuing), a fatal signal (one restore string prepared in advance,
// then the signal again) and a second Ctrl+C while a redraw hangs on a share
// that stopped answering (the same string, then the end). A frame is the whole view written over the last
// one in a single write, each line cleared to its end, so nothing flickers;
// an unchanged view is not written at all.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace examjournal {

// The frame for a terminal of `columns` x `rows` cells: each line cut to
// `columns` characters, at most `rows` lines (the last saying how many more
// there are when they do not fit), from the top left, each line cleared to
// its end and the rest of the screen below cleared.
std::string NowFrame(std::string_view text, int columns, int rows);

// Draws `compose()` on the terminal `terminal` (standard output) until an
// ending signal, watching the folders `watched` for changes. The exit status;
// a terminal that is not one is refused on `err`.
int WatchNow(int terminal, const std::vector<std::string>& watched, const std::function<std::string()>& compose,
             std::ostream& err);

}  // namespace examjournal
