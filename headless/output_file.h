// A file written under a temporary name beside its final one and renamed
// over it only once it is complete: a failed write never leaves a
// half-written file in place of a good one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "headless/byte_sink.h"

class OutputFile : public ByteSink {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();  // a file never committed is removed

    bool open(const std::string& path);
    bool write(const void* data, size_t size) override;
    bool seek(uint64_t offset);
    // Flushes, closes and renames the file to its name; false if any step
    // so far failed, and then the temporary file is gone.
    bool commit();

    bool failed() const { return !error_.empty(); }
    // Names the file and the reason, e.g. "cannot write a.png: No space left on device".
    const std::string& error() const { return error_; }

private:
    void fail(const char* what);
    void discard();

    std::string path_, temporary_, error_;
    std::FILE* file_ = nullptr;
};
