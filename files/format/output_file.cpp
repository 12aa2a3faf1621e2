#include "files/format/output_file.h"

#include "files/format/worker_pool.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Closes a descriptor on a worker thread where there is one.
void releaseLater(int fd) {
    WorkerPool& pool = WorkerPool::shared();
    if (pool.reserve(1) < 1) {
        ::close(fd);
        return;
    }
    try {
        pool.submit([fd] { ::close(fd); });
    } catch (...) {
        ::close(fd);
    }
}

constexpr size_t kBufferBytes = size_t{1} << 16;
constexpr int kMaxLinks = 40;  // as the kernel follows them
constexpr int kNameAttempts = 100;

// Named temporaries that a signal must remove before the process ends. The
// handler only reads lock-free atomics and fixed buffers.
struct TemporarySlot {
    std::atomic<int> state{0};  // 0 free, 1 being filled, 2 holds a name
    int folder = -1;
    char name[NAME_MAX + 1] = {};
};
constexpr int kSlots = 256;
TemporarySlot temporarySlots[kSlots];

int rememberTemporary(int folder, const std::string& name) {
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        if (!temporarySlots[i].state.compare_exchange_strong(expected, 1)) continue;
        temporarySlots[i].folder = folder;
        std::snprintf(temporarySlots[i].name, sizeof temporarySlots[i].name, "%s", name.c_str());
        temporarySlots[i].state.store(2);
        return i;
    }
    return -1;  // more temporaries at once than slots: these few go unguarded
}

void forgetTemporary(int& slot) {
    if (slot >= 0) temporarySlots[slot].state.store(0);
    slot = -1;
}

extern "C" void removeTemporariesAndEnd(int signal) {
    for (TemporarySlot& s : temporarySlots)
        if (s.state.load() == 2) ::unlinkat(s.folder, s.name, 0);
    // SA_RESETHAND put the usual action back; SA_NODEFER lets it act at once.
    ::raise(signal);
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string baseOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links in the last part of `path` to the file they lead
// to, existing or not. Nothing when they lead into /proc: that is a
// process's open file (/dev/stdout), which is written where it is.
std::optional<std::string> followLinks(std::string path) {
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        if (path.starts_with("/proc/")) return std::nullopt;
        std::string link(st.st_size > 0 ? static_cast<size_t>(st.st_size) : size_t{PATH_MAX}, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0) return path;  // changed meanwhile: open() tells
        link.resize(static_cast<size_t>(n));
        if (link.starts_with("/proc/")) return std::nullopt;
        path = link.front() == '/' ? link : folderOf(path) + link;
    }
    return path;  // a loop: open() says so
}

bool procLinks() {
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

std::string randomSuffix() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}() ^ (uint64_t(::getpid()) << 32)};
    std::string s(6, 'x');
    for (char& c : s) c = kLetters[random() % (sizeof kLetters - 1)];
    return s;
}

// Writes to a FIFO whose reader has gone fail with EPIPE instead of ending
// the process with SIGPIPE.
class PipeSignalBlocked {
public:
    PipeSignalBlocked() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~PipeSignalBlocked() {
        sigset_t pending;
        if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) && !sigismember(&previous_, SIGPIPE)) {
            const timespec now{};
            sigtimedwait(&pipe_, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }

private:
    sigset_t pipe_, previous_;
};

const char* verb(OutputStep step) {
    switch (step) {
    case OutputStep::Create: return "cannot create";
    case OutputStep::Replace: return "cannot replace";
    default: return "cannot write";
    }
}

}  // namespace

std::string temporaryNameFor(const std::string& name, const std::string& suffix) {
    const size_t room = NAME_MAX - 2 - suffix.size();  // the two dots
    size_t keep = std::min(name.size(), room);
    // A shortened name ends between characters, not inside one.
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    std::string hidden(1, '.');
    hidden.append(name, 0, keep).append(1, '.').append(suffix);
    return hidden;
}

void removeTemporariesOnSignals() {
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE}) {
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) != 0) continue;
        if ((previous.sa_flags & SA_SIGINFO) || previous.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = removeTemporariesAndEnd;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(signal, &action, nullptr);
    }
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::fail(OutputStep step, int error) {
    if (failed()) return false;
    step_ = step;
    reason_ = std::strerror(error);
    message_ = error == EISDIR ? path_ + " is a directory" : std::string(verb(step)) + " " + path_ + ": " + reason_;
    return false;
}

bool OutputFile::refuse(const std::string& reason, const std::string& message) {
    if (failed()) return false;
    step_ = OutputStep::Create;
    reason_ = reason;
    message_ = message;
    return false;
}

std::string OutputFile::message() const { return message_; }

bool OutputFile::open(const std::string& path, const OutputOptions& options) {
    discard();
    path_ = path;
    step_ = OutputStep::None;
    reason_.clear();
    message_.clear();
    existed_ = direct_ = fifo_ = unnamed_ = seekable_ = false;
    if (path.empty()) return fail(OutputStep::Create, ENOENT);

    const std::optional<std::string> followed = followLinks(path);
    const std::string target = followed.value_or(path);
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return fail(OutputStep::Create, EISDIR);
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || !followed)
            return openDirect(target, S_ISFIFO(st.st_mode), options);
        if (!S_ISREG(st.st_mode))
            return refuse("Not a regular file, a character device or a FIFO",
                          path + " is not a regular file, a character device or a FIFO");
        // A protected file stays protected, even where its folder is not.
        if (::access(target.c_str(), W_OK) != 0) return fail(OutputStep::Create, errno);
        existed_ = true;
    } else if (errno != ENOENT || !followed) {
        return fail(OutputStep::Create, errno);
    }
    if (!openTemporary(target, options)) return false;
    if (existed_) {
        // Only root may give a file away; others keep at least its group where they can.
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
            [[maybe_unused]] const int kept = ::fchown(fd_, uid_t(-1), st.st_gid);
        }
        ::fchmod(fd_, st.st_mode & 07777);
    }
    return true;
}

bool OutputFile::openDirect(const std::string& target, bool fifo, const OutputOptions& options) {
    int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
    if (fifo && !options.waitForReader) flags |= O_NONBLOCK;
    struct stat st;
    // A regular file reached through /proc is a process's open file: it is
    // written where it is, as a shell's '>' would.
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) flags |= O_TRUNC;
    do fd_ = ::open(target.c_str(), flags);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0 && fifo && errno == ENXIO)
        return refuse("Nothing reads from this FIFO", "nothing reads from the FIFO " + path_);
    if (fd_ < 0) return fail(OutputStep::Create, errno);
    if (flags & O_NONBLOCK) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    direct_ = true;
    fifo_ = fifo;
    seekable_ = ::lseek(fd_, 0, SEEK_CUR) >= 0;
    return true;
}

bool OutputFile::openTemporary(const std::string& target, const OutputOptions& options) {
    name_ = baseOf(target);
    if (name_.empty() || name_ == "." || name_ == "..") return fail(OutputStep::Create, EISDIR);
    // Said now rather than after the work.
    if (name_.size() > NAME_MAX) return fail(OutputStep::Create, ENAMETOOLONG);
    const std::string folder = folderOf(target);
    folder_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) return fail(OutputStep::Create, errno);
    const mode_t mode = existed_ ? 0600 : 0666;  // the umask applies to a new file

    if (options.unnamedTemporary && procLinks()) {
        fd_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd_ >= 0) unnamed_ = true;
        // Other errors are the folder's; a named temporary would meet them too.
        else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return fail(OutputStep::Create, errno);
    }
    for (int attempt = 0; fd_ < 0 && attempt < kNameAttempts; ++attempt) {
        std::string name = temporaryNameFor(name_, randomSuffix());
        fd_ = ::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            temporary_ = std::move(name);
            slot_ = rememberTemporary(folder_, temporary_);
        } else if (errno != EEXIST) {
            return fail(OutputStep::Create, errno);
        }
    }
    if (fd_ < 0) return fail(OutputStep::Create, EEXIST);
    seekable_ = true;
    buffer_.reserve(kBufferBytes);
    return true;
}

bool OutputFile::writeAll(const uint8_t* data, size_t size) {
    std::optional<PipeSignalBlocked> quiet;
    if (fifo_) quiet.emplace();
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(OutputStep::Write, n < 0 ? errno : ENOSPC);
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool OutputFile::flush() {
    if (buffer_.empty()) return !failed();
    const bool ok = writeAll(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
}

bool OutputFile::write(const void* data, size_t size) {
    if (fd_ < 0 || failed()) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (buffer_.size() + size > kBufferBytes && !flush()) return false;
    if (size >= kBufferBytes) return writeAll(bytes, size);
    buffer_.insert(buffer_.end(), bytes, bytes + size);
    return true;
}

bool OutputFile::seek(uint64_t offset) {
    if (fd_ < 0 || failed()) return false;
    if (!seekable_) return fail(OutputStep::Seek, ESPIPE);
    if (!flush()) return false;
    if (offset > uint64_t(std::numeric_limits<off_t>::max()) || ::lseek(fd_, off_t(offset), SEEK_SET) < 0)
        return fail(OutputStep::Seek, errno ? errno : EINVAL);
    return true;
}

bool OutputFile::putInPlace() {
    if (unnamed_) {
        char proc[48];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd_);
        if (!existed_) {
            if (::linkat(AT_FDCWD, proc, folder_, name_.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
            if (errno != EEXIST) return fail(OutputStep::Replace, errno);
        }
        // Under a hidden name first, then renamed over the target in one step.
        for (int attempt = 0; temporary_.empty() && attempt < kNameAttempts; ++attempt) {
            std::string name = temporaryNameFor(name_, randomSuffix());
            if (::linkat(AT_FDCWD, proc, folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temporary_ = std::move(name);
                slot_ = rememberTemporary(folder_, temporary_);
            } else if (errno != EEXIST) {
                return fail(OutputStep::Replace, errno);
            }
        }
        if (temporary_.empty()) return fail(OutputStep::Replace, EEXIST);
    }
    // The file replaced is held open across the rename, so that giving
    // back its pages (a large picture's take a good part of the write's
    // time) happens on a worker thread, not before this returns.
    const int replaced = existed_ ? ::openat(folder_, name_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1;
    if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
        const int error = errno;
        if (replaced >= 0) ::close(replaced);
        return fail(OutputStep::Replace, error);
    }
    temporary_.clear();
    forgetTemporary(slot_);
    if (replaced >= 0) releaseLater(replaced);
    return true;
}

bool OutputFile::commit() {
    if (fd_ < 0 && !failed()) fail(OutputStep::Write, EBADF);
    if (!failed()) flush();
    if (!failed() && !direct_ && ::fsync(fd_) != 0) fail(OutputStep::Write, errno);
    // An unnamed file is linked by its descriptor, so before the close.
    if (!failed() && unnamed_) putInPlace();
    if (fd_ >= 0) {
        const int closed = ::close(fd_);
        const int error = errno;
        fd_ = -1;
        // After a sync only a device's close can still tell of lost bytes.
        if (closed != 0 && error != EINTR && direct_) fail(OutputStep::Write, error);
    }
    if (!failed() && !direct_ && !unnamed_) putInPlace();
    if (failed()) {
        discard();
        return false;
    }
    if (folder_ >= 0) ::fsync(folder_);  // the new name reaches the disk too
    discard();
    return true;
}

void OutputFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty() && folder_ >= 0) ::unlinkat(folder_, temporary_.c_str(), 0);
    temporary_.clear();
    forgetTemporary(slot_);
    if (folder_ >= 0) ::close(folder_);
    folder_ = -1;
    buffer_.clear();
    buffer_.shrink_to_fit();
}

std::optional<uint64_t> OutputFile::freeSpace() const {
    struct statvfs fs;
    if (fd_ < 0 || direct_ || ::fstatvfs(fd_, &fs) != 0) return std::nullopt;
    return uint64_t(fs.f_bavail) * uint64_t(fs.f_frsize);
}

bool StreamSink::write(const void* data, size_t size) {
    errno = 0;
    out_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (out_) return true;
    if (reason_.empty()) reason_ = errno ? std::strerror(errno) : "Input/output error";
    return false;
}

std::optional<std::string> closeStandardOutput(std::ostream& out) {
    errno = 0;
    out.flush();
    const bool flushed = static_cast<bool>(out) && std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!flushed) return std::string(errno ? std::strerror(errno) : "Input/output error");
    // A file system may report lost bytes only at the close.
    if (::close(STDOUT_FILENO) != 0 && errno != EBADF) return std::string(std::strerror(errno));
    return std::nullopt;
}
