// The one way files are written, by the window and by the headless programs
// alike: complete or not at all.
//
// The bytes go to a temporary file in the target's folder (unnamed where the
// file system allows it, else a short hidden name), which is synced and then
// linked or renamed in place of the target in one step. So a failed or
// killed write leaves the target as it was and no temporary behind. A
// symbolic link is followed: the file it points to is replaced and keeps its
// permission bits (and its owner, where the process may give it away). A
// character device or FIFO is written directly; a directory is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "files/format/byte_sink.h"

struct OutputOptions {
    // A FIFO that nobody reads yet: wait for a reader, as command-line
    // programs do, or fail at once (a window must never hang).
    bool waitForReader = true;
    // False: a named hidden temporary even where an unnamed one is possible,
    // as on file systems without unnamed temporary files.
    bool unnamedTemporary = true;
};

// The step that failed, for messages that name it.
enum class OutputStep { None, Create, Write, Seek, Replace };

class OutputFile : public ByteSink {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() override;  // not committed: nothing of it is left

    // Checks the target and makes the temporary file (or opens the device
    // or FIFO). False, with the reason, when the file cannot be written.
    bool open(const std::string& path, const OutputOptions& options = {});
    bool write(const void* data, size_t size) override;
    bool seekable() const override { return seekable_; }
    bool seek(uint64_t offset) override;
    // Flushes and syncs the bytes, puts the file in place and closes it.
    // False, with the reason, when any step so far failed; the target is
    // then as it was.
    bool commit();
    // Drops what was written: the target is as it was.
    void discard();

    bool failed() const { return step_ != OutputStep::None; }
    OutputStep failedStep() const { return step_; }
    // The system's reason alone, as a sentence: "No space left on device".
    const std::string& reason() const { return reason_; }
    // The reason with the file's name: "cannot write a.png: No space left on
    // device", "out is a directory".
    std::string message() const;
    const std::string& path() const { return path_; }
    // True when the target is a device or FIFO written in place.
    bool direct() const { return direct_; }
    // Bytes free for this file on the target's file system; nothing for a
    // device or FIFO.
    std::optional<uint64_t> freeSpace() const;

private:
    bool fail(OutputStep step, int error);
    bool refuse(const std::string& reason, const std::string& message);
    bool openDirect(const std::string& target, bool fifo, const OutputOptions& options);
    bool openTemporary(const std::string& target, const OutputOptions& options);
    bool writeAll(const uint8_t* data, size_t size);
    bool flush();
    bool putInPlace();

    std::string path_, name_, temporary_, reason_, message_;
    OutputStep step_ = OutputStep::None;
    int fd_ = -1, folder_ = -1, slot_ = -1;
    bool direct_ = false, fifo_ = false, seekable_ = false, existed_ = false, unnamed_ = false;
    std::vector<uint8_t> buffer_;
};

// The hidden name a temporary for `name` gets: ".NAME.XXXXXX" with the given
// six-character `suffix`, NAME shortened (at a character boundary) so that
// the whole fits the longest file name the system allows.
std::string temporaryNameFor(const std::string& name, const std::string& suffix);

// A signal that ends the process (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE)
// first removes every named temporary file still open; the signal then has
// its usual effect. Signals the process ignores stay ignored.
void removeTemporariesOnSignals();

// Bytes to a stream such as standard output; the first failure's reason is
// kept.
class StreamSink : public ByteSink {
public:
    explicit StreamSink(std::ostream& out) : out_(out) {}
    bool write(const void* data, size_t size) override;
    const std::string& reason() const { return reason_; }

private:
    std::ostream& out_;
    std::string reason_;
};

// Flushes and closes standard output, as the last thing a program does;
// the reason when that fails (a full disk, a closed pipe), else nothing.
std::optional<std::string> closeStandardOutput(std::ostream& out);
