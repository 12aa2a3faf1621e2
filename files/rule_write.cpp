// Writing a rule file: the whole file is made in memory and written at once.
#include <cerrno>
#include <cstring>

#include "engine/automaton.h"
#include "files/format/rule_file.h"
#include "files/rule_files.h"

bool writeRuleFile(HFILE file, const char* description, std::string* failure) {
    const RuleFileBytes out = serialiseRuleFile(ruleFileFromAutomaton(automaton, description ? description : ""));
    if (!out.status.ok()) {
        _lclose(file);
        if (failure) *failure = out.status.message;
        return false;
    }
    const UINT size = static_cast<UINT>(out.bytes.size());
    errno = 0;
    const UINT written = _lwrite(file, out.bytes.data(), size);
    int error = errno;
    const bool closed = _lclose(file) == 0;
    if (!closed && written == size) error = errno;
    if (written == size && closed) return true;
    if (failure) *failure = error ? std::strerror(error) : "the file was not written in full";
    return false;
}
