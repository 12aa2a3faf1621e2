#include "files/format/file_bytes.h"

#include <fstream>

FileBytes readWholeFile(const std::string& path, size_t limit) {
    FileBytes out;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        out.message = "cannot open " + path;
        return out;
    }
    const std::streamoff size = in.tellg();
    if (size < 0) {
        out.message = "cannot read " + path;
        return out;
    }
    if (static_cast<uint64_t>(size) > limit) {
        out.message = path + " is larger than " + std::to_string(limit) + " bytes";
        return out;
    }
    out.bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.bytes.data()), size)) {
        out.bytes.clear();
        out.message = "cannot read " + path;
        return out;
    }
    out.ok = true;
    return out;
}
