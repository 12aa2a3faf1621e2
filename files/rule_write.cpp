// Writing a rule file: the whole file is made in memory and written at once.
#include "engine/automaton.h"
#include "files/format/rule_file.h"
#include "files/rule_files.h"

bool writeRuleFile(OutputFile& file, const char* description, std::string* failure) {
    const RuleFileBytes out = serialiseRuleFile(ruleFileFromAutomaton(automaton, description ? description : ""));
    if (!out.status.ok()) {
        if (failure) *failure = out.status.message;
        return false;
    }
    if (file.write(out.bytes.data(), out.bytes.size()) && file.commit()) return true;
    if (failure) *failure = file.reason();
    return false;
}
