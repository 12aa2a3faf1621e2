/*
 * Reads a file, or an already open descriptor, into memory in 64 KiB pieces up to a byte limit,
 * and turns each failure into a message that names the file. readPath opens the path and passes
 * the descriptor to readFrom, which refuses a directory and then has readUpTo fill the bytes until
 * the limit or end of input. notARegularFile only describes what kind of thing a path is.
 */
#include "files/format/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

std::string cannot(const char* what, const std::string& name, int error) {
    return std::string("cannot ") + what + " " + name + ": " + std::strerror(error);
}

// Up to `most` bytes from `fd`; false with the message when a read fails.
bool readUpTo(int fd, const std::string& name, size_t most, FileBytes& out) {
    constexpr size_t kChunk = 1 << 16;
    while (out.bytes.size() < most) {
        const size_t at = out.bytes.size();
        out.bytes.resize(at + std::min(kChunk, most - at));
        const ssize_t n = ::read(fd, out.bytes.data() + at, out.bytes.size() - at);
        // The buffer is grown before each read and cut back to what arrived. When read fails, n is
        // -1 and the size returns to `at`, so no unfilled bytes are kept.
        out.bytes.resize(at + static_cast<size_t>(std::max<ssize_t>(n, 0)));
        // An interrupted read is tried again from the same place, since the size was already
        // restored.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Reading a directory fails with EISDIR. This covers the case where readFrom's fstat
            // gave no answer.
            out.message = errno == EISDIR ? name + " is a directory" : cannot("read", name, errno);
            out.bytes.clear();
            return false;
        }
        if (n == 0) break;
    }
    return true;
}

FileBytes readFrom(int fd, const std::string& name, size_t limit, bool refuseLonger) {
    FileBytes out;
    struct stat st;
    // A failed fstat is not treated as an error here; the read that follows decides.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        out.message = name + " is a directory";
        return out;
    }
    // One byte past the limit tells a file that is too large.
    if (!readUpTo(fd, name, refuseLonger ? limit + 1 : limit, out)) return out;
    if (refuseLonger && out.bytes.size() > limit) {
        out.bytes.clear();
        out.message = name + " is larger than " + std::to_string(limit) + " bytes";
        return out;
    }
    out.ok = true;
    return out;
}

FileBytes readPath(const std::string& path, size_t limit, bool refuseLonger) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        FileBytes out;
        out.message = cannot("open", path, errno);
        return out;
    }
    FileBytes out = readFrom(fd, path, limit, refuseLonger);
    ::close(fd);
    return out;
}

}  // namespace

FileBytes readWholeFile(const std::string& path, size_t limit) { return readPath(path, limit, true); }

FileBytes readFileStart(const std::string& path, size_t count) { return readPath(path, count, false); }

FileBytes readWholeStream(int fd, const std::string& name, size_t limit) { return readFrom(fd, name, limit, true); }

std::optional<std::string> notARegularFile(const std::string& path) {
    struct stat st;
    // A path that cannot be looked at gives nothing, just as a regular file does.
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return std::nullopt;
    if (S_ISDIR(st.st_mode)) return "it is a directory";
    if (S_ISFIFO(st.st_mode)) return "it is a FIFO, not a file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "it is a device, not a file";
    if (S_ISSOCK(st.st_mode)) return "it is a socket, not a file";
    return "it is not a regular file";
}
