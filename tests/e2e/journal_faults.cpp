// Faults of a lab's file systems, put into the real program with LD_PRELOAD
// (this shared library is built for the end-to-end tests only):
//   EXAM_FAULT_FLOCK=ENOLCK or EOPNOTSUPP  every flock() fails so, as on a
//                                          share without a lock service
//   EXAM_FAULT_FSYNC=EIO, EDQUOT or ESTALE every fsync() fails so, after the
//                                          bytes written have reached the file
// Without the variables both calls are passed on to the C library.
#include <dlfcn.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace {

struct NamedError {
    std::string_view name;
    int err;
};

constexpr std::array NamedErrors = {
    NamedError{"ENOLCK", ENOLCK},
    NamedError{"EOPNOTSUPP", EOPNOTSUPP},
    NamedError{"EIO", EIO},
    NamedError{"EDQUOT", EDQUOT},
    NamedError{"ESTALE", ESTALE},
};

// The error the variable asks for, or 0.
int FaultFrom(const char* variable) {
    const char* wanted = std::getenv(variable);
    if (wanted == nullptr) return 0;
    for (const NamedError& named : NamedErrors)
        if (named.name == wanted) return named.err;
    return 0;
}

template <typename Function>
Function Next(const char* symbol) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, symbol));
}

}  // namespace

extern "C" int flock(int fd, int operation) {
    if (const int err = FaultFrom("EXAM_FAULT_FLOCK")) {
        errno = err;
        return -1;
    }
    static const auto next = Next<int (*)(int, int)>("flock");
    return next(fd, operation);
}

extern "C" int fsync(int fd) {
    if (const int err = FaultFrom("EXAM_FAULT_FSYNC")) {
        errno = err;
        return -1;
    }
    static const auto next = Next<int (*)(int)>("fsync");
    return next(fd);
}
