// The atlas's computing, done off the message loop: thumbnails of rules grown
// from the start line's first cells, and the survey's class and measures of
// whole stretches of codes. Toolkit-free.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/survey_stats.h"
#include "engine/rule_code.h"

constexpr int kThumbWidth = 160, kThumbHeight = 100;  // cells, one pixel each
constexpr uint32_t kChunkCodes = 256;                 // codes a scan job looks at
constexpr uint32_t kChunkCount = kRuleCodeCount / kChunkCodes;

// What the survey says of a rule, packed into seven bytes: its class (0
// while unknown, else 1 + RuleClass) and its measures in 1/65535ths of
// their range (entropy and activity 0..1, the complexity score 0..100).
struct RuleMark {
    uint8_t cls = 0;
    uint16_t entropy = 0, activity = 0, complexity = 0;
    bool known() const { return cls != 0; }
    RuleClass ruleClass() const { return static_cast<RuleClass>(cls - 1); }
};
RuleMark markOf(const RuleStats& stats);

// The first cells of the start line that every thumbnail grows from, and
// which of their versions they are.
struct StartCells {
    std::vector<int16_t> cells;  // 2..kThumbWidth cells, 0..3
    uint32_t version = 0;
};

struct AtlasJob {
    // A thumbnail and the mark of rule `key`; the marks of the rules of chunk
    // `key` whose entry 0 is 0, or of those whose entry 0 is not.
    enum Kind : uint8_t { Thumbnail, ScanQuiescent, ScanOthers };
    Kind kind = Thumbnail;
    uint32_t key = 0;
    bool operator==(const AtlasJob&) const = default;
};

struct AtlasResult {
    AtlasJob job;
    uint32_t startVersion = 0;    // of the cells a thumbnail grew from
    int width = 0;                // of a thumbnail: its cells' row length
    std::vector<uint8_t> cells;   // a thumbnail's kThumbHeight rows of states, top first
    std::vector<std::pair<uint32_t, RuleMark>> marks;  // every rule surveyed, by code
};

// Does one job with the worker's own surveyor (at the survey's defaults).
using AtlasWorkFn = void (*)(RuleSurveyor& surveyor, const AtlasJob& job, const StartCells& start, AtlasResult& out);
void doAtlasJob(RuleSurveyor& surveyor, const AtlasJob& job, const StartCells& start, AtlasResult& out);

// The generations 0..kThumbHeight-1 of `rule` from `start` (a ring of its
// size), one byte a cell, row by row.
std::vector<uint8_t> growThumbnail(const RuleTable& rule, const std::vector<int16_t>& start);

// Worker threads that do the jobs wanted most now. Results wait until the
// loop's thread takes them; `ready` is called (on a worker thread) whenever
// results begin to wait.
class AtlasWorkers {
public:
    AtlasWorkers(int threads, AtlasWorkFn work, std::function<void()> ready);
    ~AtlasWorkers();  // stops and joins the threads; running jobs finish first
    AtlasWorkers(const AtlasWorkers&) = delete;
    AtlasWorkers& operator=(const AtlasWorkers&) = delete;

    // The jobs wanted now, the most urgent first, in place of those wanted
    // before; a job that is running, or done and not yet taken, is not done
    // again. Thumbnails grow from `start`.
    void want(std::vector<AtlasJob> jobs, std::shared_ptr<const StartCells> start);
    std::vector<AtlasResult> take();
    // Anything wanted, running, or done and not taken.
    bool busy() const;

private:
    struct Running {
        AtlasJob job;
        uint32_t startVersion;
    };
    void run();
    bool inHand(const AtlasJob& job, uint32_t startVersion) const;

    AtlasWorkFn work_;
    std::function<void()> ready_;
    mutable std::mutex mutex_;
    std::condition_variable wanted_;
    std::deque<AtlasJob> pending_;
    std::shared_ptr<const StartCells> start_;
    std::vector<Running> running_;
    std::vector<AtlasResult> done_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};
