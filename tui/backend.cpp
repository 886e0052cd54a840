/*
 * Holds a non-owning pointer to the back end in use; UseBackend must set it before CurrentBackend
 * dereferences it.
 */
#include "tui/backend.h"

#include <cassert>
#include <thread>

namespace tui {

namespace {
Backend* current = nullptr;
}

void Backend::Sleep(Nanoseconds span) { std::this_thread::sleep_for(span); }

void UseBackend(Backend& backend) { current = &backend; }

Backend& CurrentBackend() {
    assert(current != nullptr && "the program starts a back end before it uses the console");
    return *current;
}

}  // namespace tui
