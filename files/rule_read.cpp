// Reading a rule file: its fields are checked before any of them is used.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "engine/automaton.h"
#include "files/format/rule_file.h"
#include "files/rule_files.h"

namespace {

// A path, or the system's reason for a failure, as text for a message.
std::string shown(const char* system) {
    std::string text(std::strlen(system) + 1, '\0');
    text.resize(static_cast<size_t>(SystemToAnsi(system, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A message about the file: what is wrong, then the file's name and the
// system's reason (where there is one) on lines of their own.
void warn(const std::string& text, const char* name, const char* reason = nullptr) {
    std::string message = text;
    message.append("\n").append(shown(name));
    if (reason) message.append("\n").append(shown(reason));
    MessageBox(GetFocus(), message.c_str(), "Stratile", MB_OK | MB_ICONEXCLAMATION);
}

// As many bytes as a rule file's fields can take; what a padded copy has
// beyond them is never read.
bool readFields(HFILE file, std::vector<uint8_t>* bytes) {
    bytes->resize(kRuleFileMaxBytes);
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

BOOL readRuleFile(HFILE file, char* description, const char* name) {
    std::vector<uint8_t> bytes;
    errno = 0;
    const bool read = readFields(file, &bytes);
    const int error = errno;
    _lclose(file);
    if (!read) {
        warn("the rule file cannot be read", name, std::strerror(error));
        return 0;
    }
    const RuleFileRead parsed = parseRuleFile(bytes);
    if (!parsed.status.ok()) {
        warn(parsed.status.message, name);
        return 0;
    }
    // The reader's text always fits the buffer with its zero byte.
    static_assert(kRuleDescriptionBuffer == sizeof ruleDescription);
    const LineFit fit = fitLineWidth(parsed.record.cells.size(), automaton.lineCapacity);
    apply(parsed.record, fit.width, description);
    if (fit.cut) warn(lineCutMessage(parsed.record.cells.size(), automaton.lineCapacity), name);
    return 1;
}
