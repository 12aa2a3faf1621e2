#include "headless/survey_run.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/rule_code.h"
#include "headless/parallel.h"

namespace {

// Rules handed to a thread at a time: enough to keep the threads busy
// between hand-overs, few enough to balance slow and fast rules.
constexpr size_t kBlockRules = 64;

}  // namespace

const char* const kSurveyHeader =
    "code,rule,density0,density1,density2,density3,uniform_at,cycle_at,period,shift,"
    "entropy,activity,input_entropy,input_entropy_sd,complexity,class\n";

std::vector<uint32_t> selectedCodes(const SurveySelection& s) {
    std::vector<uint32_t> all;
    for (uint64_t c = s.first; c <= s.last; ++c)
        if (!s.quiescent || isQuiescentCode(static_cast<uint32_t>(c))) all.push_back(static_cast<uint32_t>(c));
    const uint64_t m = all.size();
    const auto from = static_cast<size_t>(m * uint64_t(s.shard - 1) / uint64_t(s.shards));
    const auto to = static_cast<size_t>(m * uint64_t(s.shard) / uint64_t(s.shards));
    return std::vector<uint32_t>(all.begin() + static_cast<std::ptrdiff_t>(from),
                                 all.begin() + static_cast<std::ptrdiff_t>(to));
}

std::string surveyCsvLine(const RuleStats& s) {
    const double w = s.finalCounts[0] + s.finalCounts[1] + s.finalCounts[2] + s.finalCounts[3];
    char uniform[16] = "", cycle[48] = ",,";
    if (s.uniformAt >= 0) std::snprintf(uniform, sizeof uniform, "%d", s.uniformAt);
    if (s.cycleAt >= 0) std::snprintf(cycle, sizeof cycle, "%d,%d,%d", s.cycleAt, s.period, s.shift);
    char line[256];
    std::snprintf(line, sizeof line, "%u,%s,%.4f,%.4f,%.4f,%.4f,%s,%s,%.4f,%.4f,%.4f,%.4f,%.2f,%s\n", s.code,
                  digitsFromRule(ruleFromCode(s.code)).c_str(), s.finalCounts[0] / w, s.finalCounts[1] / w,
                  s.finalCounts[2] / w, s.finalCounts[3] / w, uniform, cycle, s.entropy, s.activity, s.inputEntropy,
                  s.inputEntropySd, s.complexity, className(s.ruleClass));
    return line;
}

bool runSurvey(const std::vector<uint32_t>& codes, const SurveyParams& params, const std::vector<int16_t>& startLine,
               const std::vector<int16_t>& probeLine, int threads, bool header, ByteSink& out) {
    if (header && !out.write(kSurveyHeader, std::strlen(kSurveyHeader))) return false;
    const size_t blocks = (codes.size() + kBlockRules - 1) / kBlockRules;
    std::vector<std::string> text(blocks);
    std::vector<char> done(blocks, 0);
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<size_t> nextBlock{0};
    std::atomic<bool> stop{false};
    FirstFailure failure;

    auto work = [&] {
        failure.run([&] {
            RuleSurveyor surveyor(params, startLine, probeLine);
            for (size_t b; !stop && (b = nextBlock++) < blocks;) {
                std::string lines;
                const size_t end = std::min(codes.size(), (b + 1) * kBlockRules);
                for (size_t i = b * kBlockRules; i < end; ++i) lines += surveyCsvLine(surveyor.survey(codes[i]));
                std::lock_guard lock(mutex);
                text[b] = std::move(lines);
                done[b] = 1;
                finished.notify_one();
            }
        });
        // The writer waits for this thread's block: tell it that none comes.
        if (failure.failed()) {
            std::lock_guard lock(mutex);
            finished.notify_all();
        }
    };
    // No more threads than blocks: the others would only hold memory.
    const size_t wanted = std::min(static_cast<size_t>(std::max(threads, 1)), blocks);
    std::vector<std::thread> pool = startThreads(wanted, [&] { return std::thread(work); });
    if (pool.empty()) work();  // not one thread to be had: all on this one, then written

    // Blocks go out in code order as soon as each one and all before it are done.
    bool ok = true;
    for (size_t b = 0; b < blocks && ok; ++b) {
        std::string lines;
        {
            std::unique_lock lock(mutex);
            finished.wait(lock, [&] { return done[b] != 0 || failure.failed(); });
            if (!done[b]) break;
            lines.swap(text[b]);
        }
        ok = out.write(lines.data(), lines.size());
    }
    stop = true;
    for (auto& thread : pool) thread.join();
    failure.rethrow();
    return ok;
}
