// libFuzzer target for the rule-file reader. Besides not crashing, every
// accepted file must hold a record the program can use, and that record must
// come back unchanged through the writer and the reader, and through the
// reader again with padding after it; every refusal must say why and hand
// nothing on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "files/format/rule_file.h"

namespace {

void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "rule file invariant broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const RuleFileRead read = parseRuleFile(std::span<const uint8_t>(data, size));
    if (!read.status.ok()) {
        check(!read.status.message.empty(), "a refusal without a message");
        check(read.record == RuleFileRecord{}, "a refused file handed on a record");
        return 0;
    }
    const RuleFileRecord& r = read.record;
    check(r.cells.size() >= 2 && r.cells.size() <= 32767, "line width out of range");
    for (uint8_t v : r.rule) check(v <= 3, "rule entry above 3");
    for (uint8_t v : r.cells) check(v <= 3, "cell above 3");
    for (uint32_t c : r.colours) check(c <= 0xFFFFFF, "colour with a fourth byte");
    check(r.description.size() < kRuleDescriptionBuffer, "description does not fit its buffer");
    check(r.description.find('\0') == std::string::npos, "description holds a zero byte");

    const RuleFileBytes written = serialiseRuleFile(r);
    check(written.status.ok(), "the writer refused a record the reader accepted");
    const size_t kept = r.description.size() < kRuleDescriptionWritten ? r.description.size() : kRuleDescriptionWritten;
    check(written.bytes.size() == kRuleFileFixedBytes + (kept ? kept + 1 : 0) + r.cells.size(), "written size");
    check(written.bytes.size() <= size, "the written file is longer than the one read");

    const RuleFileRead again = parseRuleFile(written.bytes);
    check(again.status.ok(), "the reader refused what the writer wrote");
    RuleFileRecord expected = r;
    expected.description.resize(kept);
    check(again.record == expected, "the record changed on its way through the writer");

    // Bytes after the start line are not read: a padded copy is the same file.
    std::vector<uint8_t> padded(data, data + size);
    padded.resize(size + 512, size > 0 ? data[size - 1] : 0);
    const RuleFileRead paddedRead = parseRuleFile(padded);
    check(paddedRead.status.ok() && paddedRead.record == r, "padding after the start line changed the record");
    return 0;
}
