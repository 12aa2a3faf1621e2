/*
 * Writes a file through a temporary beside the target and renames it into place on commit. open
 * creates the temporary with a name of its own, write and seek go through a buffered stdio stream,
 * and commit flushes, closes and renames. The first failure is kept in error_ and makes every
 * later call return false, and discard, run by the destructor, removes a temporary that was never
 * committed.
 */
#include "headless/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// Shared by all threads, so files opened at the same time in one process get different temporary
// names.
std::atomic<unsigned> temporaryCount{0};

}  // namespace

OutputFile::~OutputFile() { discard(); }

void OutputFile::fail(const char* what) {
    // Only the first failure is recorded, so a later close or rename error cannot hide the cause;
    // errno must still hold the failing call's error when this runs.
    if (error_.empty()) error_ = std::string("cannot ") + what + " " + path_ + ": " + std::strerror(errno);
}

void OutputFile::discard() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool OutputFile::open(const std::string& path) {
    path_ = path;
    // A name of our own beside the target, so the final rename stays on one
    // file system; O_EXCL keeps us off anybody else's file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(temporaryCount++);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // A name already taken is skipped; any other error stops at once, and a hundred taken
        // names in a row also end in failure.
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) break;
        file_ = ::fdopen(fd, "wb");
        if (file_ == nullptr) {
            ::close(fd);
            ::unlink(name.c_str());
            break;
        }
        temporary_ = std::move(name);
        // Sets a 64 KiB buffer right after fdopen, before any I/O, which setvbuf requires.
        std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
        return true;
    }
    fail("create");
    return false;
}

bool OutputFile::write(const void* data, size_t size) {
    if (file_ == nullptr || failed()) return false;
    if (size > 0 && std::fwrite(data, 1, size, file_) != size) fail("write");
    return !failed();
}

bool OutputFile::seek(uint64_t offset) {
    if (file_ == nullptr || failed()) return false;
    if (::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) fail("write");
    return !failed();
}

bool OutputFile::commit() {
    if (file_ == nullptr || failed()) {
        discard();
        return false;
    }
    // Flush and close are checked on their own because a full disk may show only here; after such
    // a failure the rename is skipped and the temporary removed.
    if (std::fflush(file_) != 0) fail("write");
    if (std::fclose(file_) != 0) fail("write");
    file_ = nullptr;
    if (!failed() && ::rename(temporary_.c_str(), path_.c_str()) != 0) fail("replace");
    if (failed()) {
        discard();
        return false;
    }
    // Clearing the name keeps the destructor's discard from unlinking the file that now sits at
    // path_.
    temporary_.clear();
    return true;
}
