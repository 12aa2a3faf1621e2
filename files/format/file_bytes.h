// Reading a small file into memory, for programs that parse files without
// the platform's file services.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct FileBytes {
    bool ok = false;
    std::string message;  // why the file could not be read, naming it
    std::vector<uint8_t> bytes;
};

// The whole file; one of more than `limit` bytes is refused without reading
// the rest. A FIFO or device is read as a stream (as `--codes <(...)` gives);
// a directory is refused ("PATH is a directory").
FileBytes readWholeFile(const std::string& path, size_t limit);
// The first `count` bytes, or all of a shorter file; the rest is not read.
FileBytes readFileStart(const std::string& path, size_t count);
// As readWholeFile, from a descriptor already open; `name` is used in
// messages ("standard input").
FileBytes readWholeStream(int fd, const std::string& name, size_t limit);

// Why `path` is no regular file ("it is a directory", "it is a FIFO", ...),
// or nothing when it is one or cannot be looked at.
std::optional<std::string> notARegularFile(const std::string& path);
