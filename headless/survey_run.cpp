#include "headless/survey_run.h"

#include <algorithm>
#include <atomic>
#include <charconv>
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

namespace {

// The line is put together with to_chars, which writes what printf's %d and
// %.Nf would, several times faster: the survey writes a million lines.
struct CsvLine {
    char text[256];
    char* at = text;
    char* const end = text + sizeof text;

    void put(char c) { *at++ = c; }
    void put(const char* s) {
        while (*s) *at++ = *s++;
    }
    void put(int64_t n) { at = std::to_chars(at, end, n).ptr; }
    void put(double x, int decimals) { at = std::to_chars(at, end, x, std::chars_format::fixed, decimals).ptr; }
};

}  // namespace

std::string surveyCsvLine(const RuleStats& s) {
    const double w = s.finalCounts[0] + s.finalCounts[1] + s.finalCounts[2] + s.finalCounts[3];
    const RuleTable rule = ruleFromCode(s.code);
    CsvLine line;
    line.put(int64_t{s.code});
    line.put(',');
    for (int16_t entry : rule) line.put(static_cast<char>('0' + (entry & 3)));
    for (int32_t count : s.finalCounts) {
        line.put(',');
        line.put(count / w, 4);
    }
    line.put(',');
    if (s.uniformAt >= 0) line.put(int64_t{s.uniformAt});
    line.put(',');
    if (s.cycleAt >= 0) {
        line.put(int64_t{s.cycleAt});
        line.put(',');
        line.put(int64_t{s.period});
        line.put(',');
        line.put(int64_t{s.shift});
    } else {
        line.put(",,");
    }
    for (double x : {s.entropy, s.activity, s.inputEntropy, s.inputEntropySd}) {
        line.put(',');
        line.put(x, 4);
    }
    line.put(',');
    line.put(s.complexity, 2);
    line.put(',');
    line.put(className(s.ruleClass));
    line.put('\n');
    return std::string(line.text, line.at);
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
