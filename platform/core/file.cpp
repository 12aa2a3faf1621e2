// Files by handle over the operating system's descriptors.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win16.h"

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

HFILE _lclose(HFILE file) { return ::close(file) == 0 ? 0 : HFILE_ERROR; }

namespace {

// The file a path names: a symbolic link is followed, so that saving through
// it replaces the file it points to and not the link.
std::string replacementTarget(const char* path) {
    struct stat st;
    if (::lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path, resolved)) return resolved;
    }
    return path;
}

}  // namespace

HFILE _lcreatReplacement(const char* path, char* tempPath, UINT tempSize) {
    if (!path || !*path || !tempPath || tempSize == 0) {
        errno = EINVAL;
        return HFILE_ERROR;
    }
    const std::string target = replacementTarget(path);
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && ::access(target.c_str(), W_OK) != 0) return HFILE_ERROR;  // a protected file stays protected

    const size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    if (pattern.size() + 1 > tempSize) {
        errno = ENAMETOOLONG;
        return HFILE_ERROR;
    }
    std::memcpy(tempPath, pattern.c_str(), pattern.size() + 1);
    int fd = ::mkostemp(tempPath, O_CLOEXEC);
    if (fd < 0) {
        tempPath[0] = 0;
        return HFILE_ERROR;
    }
    // The new file gets what the old one had, or what _lcreat would give.
    if (exists) {
        ::fchmod(fd, st.st_mode & 07777);
        // Only root may give a file away; anyone else keeps the new one as their own.
        [[maybe_unused]] const int given = ::fchown(fd, st.st_uid, st.st_gid);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0644 & ~mask);
    }
    return fd;
}

BOOL _lreplace(const char* tempPath, const char* path) {
    if (!tempPath || !path) {
        errno = EINVAL;
        return FALSE;
    }
    const std::string target = replacementTarget(path);
    int fd = ::open(tempPath, O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0 && ::fsync(fd) == 0;
    int error = errno;
    if (fd >= 0) ::close(fd);
    if (ok) {
        ok = ::rename(tempPath, target.c_str()) == 0;
        error = errno;
    }
    if (!ok) {
        ::unlink(tempPath);
        errno = error;
        return FALSE;
    }
    // The rename itself reaches the disk with the folder.
    const size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return TRUE;
}

BOOL _lremove(const char* path) { return path && ::unlink(path) == 0 ? TRUE : FALSE; }
