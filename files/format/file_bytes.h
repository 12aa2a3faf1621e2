// Reading a whole small file into memory, for programs that parse files
// without the platform's file services.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FileBytes {
    bool ok = false;
    std::string message;  // why the file could not be read
    std::vector<uint8_t> bytes;
};

// Refuses files larger than `limit` bytes instead of reading them.
FileBytes readWholeFile(const std::string& path, size_t limit);
