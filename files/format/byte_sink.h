// Where an encoder's bytes go: a file, or memory in tests and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool write(const void* data, size_t size) = 0;
    // Whether the next write may be placed with seek(); a pipe cannot.
    virtual bool seekable() const { return false; }
    virtual bool seek(uint64_t /*offset*/) { return false; }
};

class MemorySink : public ByteSink {
public:
    std::vector<uint8_t> bytes;
    bool write(const void* data, size_t size) override {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
        return true;
    }
};
