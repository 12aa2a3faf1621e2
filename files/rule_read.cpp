// Reading a rule file: the whole file is checked before any of it is used.
#include <cstring>
#include <string>
#include <vector>

#include "engine/automaton.h"
#include "files/format/rule_file.h"
#include "files/rule_files.h"

namespace {

void warn(const std::string& text) { MessageBox(GetFocus(), text.c_str(), "Stratile", MB_OK | MB_ICONEXCLAMATION); }

// At most kRuleFileMaxBytes + 1 bytes: one more than a rule file can have
// tells a file that is too large without reading all of it.
bool readBounded(HFILE file, std::vector<uint8_t>* bytes) {
    bytes->resize(kRuleFileMaxBytes + 1);
    size_t done = 0;
    while (done < bytes->size()) {
        const UINT n = _lread(file, bytes->data() + done, static_cast<UINT>(bytes->size() - done));
        if (n == static_cast<UINT>(HFILE_ERROR)) return false;
        if (n == 0) break;
        done += n;
    }
    bytes->resize(done);
    return true;
}

void apply(const RuleFileRecord& r, int16_t width, char* description) {
    AutomatonState& a = automaton;
    std::memcpy(description, r.description.c_str(), r.description.size() + 1);
    for (size_t i = 0; i < r.rule.size(); ++i) a.ruleTable[i] = r.rule[i];
    a.colourTable = r.colours;
    a.drawUpwards = r.drawUpwards ? 1 : 0;
    a.lineWidth = width;
    for (int16_t i = 0; i < width; ++i) a.startLine[i] = r.cells[static_cast<size_t>(i)];
}

}  // namespace

BOOL readRuleFile(HFILE file, char* description) {
    std::vector<uint8_t> bytes;
    const bool read = readBounded(file, &bytes);
    _lclose(file);
    if (!read) {
        warn("the rule file cannot be read");
        return 0;
    }
    if (bytes.size() > kRuleFileMaxBytes) {
        warn("this is not a rule file: it is larger than the " + std::to_string(kRuleFileMaxBytes) +
             " bytes a rule file can have");
        return 0;
    }
    const RuleFileRead parsed = parseRuleFile(bytes);
    if (!parsed.status.ok()) {
        warn(parsed.status.message);
        return 0;
    }
    // The reader's text always fits the buffer with its zero byte.
    static_assert(kRuleDescriptionBuffer == sizeof ruleDescription);
    const LineFit fit = fitLineWidth(parsed.record.cells.size(), automaton.lineCapacity);
    apply(parsed.record, fit.width, description);
    if (fit.cut) warn(lineCutMessage(parsed.record.cells.size(), automaton.lineCapacity));
    return 1;
}
