// Files by handle over the operating system's descriptors, and files that
// take another's place only once they are complete.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/wm_internal.h"
#include "platform/win16.h"

namespace plat {

namespace {

// A replacement in progress: written under `temporary`, bound for `target`.
struct Replacement {
    std::string temporary;
    std::string target;
};

struct FileState {
    std::map<HFILE, Replacement> replacements;
    unsigned serial = 0;
};

FileState& fileState() {
    static FileState state;
    return state;
}

// The folder part of a path, with its slash ("" for a bare name).
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where the new file must go so that renaming it replaces what `path` names:
// through a symbolic link to the file it points at.
std::string resolvedTarget(const char* path) {
    char resolved[PATH_MAX];
    struct stat st;
    if (::lstat(path, &st) == 0 && S_ISLNK(st.st_mode) && ::realpath(path, resolved)) return resolved;
    return path;
}

// A new file of its own beside the target; never one that already exists.
int createBeside(const std::string& target, std::string* temporary) {
    const std::string folder = folderOf(target), name = nameOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%ld.%u.%lx", static_cast<long>(::getpid()), ++fileState().serial,
                      static_cast<unsigned long>(std::time(nullptr)) ^ static_cast<unsigned long>(std::clock()));
        *temporary = folder + "." + name + suffix + ".part";
        int fd = ::open(temporary->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void removeReplacement(HFILE file) {
    auto found = fileState().replacements.find(file);
    if (found == fileState().replacements.end()) return;
    ::unlink(found->second.temporary.c_str());
    fileState().replacements.erase(found);
}

}  // namespace

void resetFiles() {
    for (auto& [file, r] : fileState().replacements) {
        ::close(file);
        ::unlink(r.temporary.c_str());
    }
    fileState() = FileState{};
}

}  // namespace plat

using namespace plat;

HFILE _lopen(const char* path, int mode) {
    if (!path) return HFILE_ERROR;
    int flags = (mode & 3) == OF_WRITE ? O_WRONLY : (mode & 3) == OF_READWRITE ? O_RDWR : O_RDONLY;
    int fd = ::open(path, flags | O_CLOEXEC);
    return fd < 0 ? HFILE_ERROR : fd;
}

HFILE _lcreat(const char* path, int) {
    if (!path) return HFILE_ERROR;
    int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd < 0 ? HFILE_ERROR : fd;
}

HFILE _lcreatReplacement(const char* path, int) {
    if (!path || !*path) return HFILE_ERROR;
    const std::string target = resolvedTarget(path);
    // Whatever would keep _lcreat from writing the file keeps its replacement
    // from taking its place.
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0)) return HFILE_ERROR;
    std::string temporary;
    int fd = createBeside(target, &temporary);
    if (fd < 0) return HFILE_ERROR;
    // The new file keeps the old one's permissions.
    if (exists) ::fchmod(fd, st.st_mode & 07777);
    fileState().replacements[fd] = {temporary, target};
    return fd;
}

UINT _lread(HFILE file, void* buffer, UINT count) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(file, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done ? static_cast<UINT>(done) : static_cast<UINT>(HFILE_ERROR);
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<UINT>(done);
}

UINT _lwrite(HFILE file, const void* buffer, UINT count) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(file, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return done ? static_cast<UINT>(done) : static_cast<UINT>(HFILE_ERROR);
        done += static_cast<size_t>(n);
    }
    return static_cast<UINT>(done);
}

LONG _llseek(HFILE file, LONG offset, int origin) {
    int whence = origin == FILE_CURRENT ? SEEK_CUR : origin == FILE_END ? SEEK_END : SEEK_SET;
    off_t r = ::lseek(file, offset, whence);
    return r < 0 ? -1 : static_cast<LONG>(r);
}

HFILE _lclose(HFILE file) {
    // A replacement closed without being committed is given up.
    removeReplacement(file);
    return ::close(file) == 0 ? 0 : HFILE_ERROR;
}

BOOL _lcommit(HFILE file) {
    if (file < 0) return FALSE;
    // On the disk before it takes the old file's place, so that a crash
    // leaves the old file or the new one, never an empty one.
    // Files that cannot be synchronised (devices, pipes) have nothing to wait for.
    bool ok = ::fsync(file) == 0 || errno == EINVAL || errno == EROFS;
    ok = ::close(file) == 0 && ok;
    auto found = fileState().replacements.find(file);
    if (found == fileState().replacements.end()) return ok;
    const Replacement r = found->second;
    fileState().replacements.erase(found);
    ok = ok && ::rename(r.temporary.c_str(), r.target.c_str()) == 0;
    if (!ok) ::unlink(r.temporary.c_str());
    return ok ? TRUE : FALSE;
}
