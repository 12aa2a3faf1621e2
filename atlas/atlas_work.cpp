/*
 * Runs the atlas's jobs: a job either grows one rule's thumbnail and surveys it, or surveys every
 * rule of one part of a chunk, each survey packed into a RuleMark. AtlasWorkers keeps pending,
 * running and done jobs under one mutex. want replaces the queue, each thread pops its front and
 * does the work outside the lock, then files the result in done_. ready is called only when done_
 * goes from empty to non-empty, so one notice covers every result waiting until take drains it.
 */
#include "atlas/atlas_work.h"

#include <algorithm>
#include <cmath>

#include "analysis/survey_defaults.h"
#include "engine/step_kernel.h"

namespace {

// Clamps to 0..1 and rounds onto 0..65535; 0.5 becomes 32768.
uint16_t packed(double measure) {
    return static_cast<uint16_t>(std::lround(std::clamp(measure, 0.0, 1.0) * 65535.0));
}

}  // namespace

// The class is stored plus one so 0 can mean unknown; complexity, a 0..100 score, is scaled to
// 0..1 first.
RuleMark markOf(const RuleStats& stats) {
    return {static_cast<uint8_t>(1 + static_cast<int>(stats.ruleClass)), packed(stats.entropy), packed(stats.activity),
            packed(stats.complexity / 100.0)};
}

// Row g holds generation g; no step is taken after the last row, and swapping buffers avoids a
// copy per generation.
std::vector<uint8_t> growThumbnail(const RuleTable& rule, const std::vector<int16_t>& start) {
    const int width = static_cast<int>(start.size());
    std::vector<uint8_t> rows(static_cast<size_t>(width) * kThumbHeight);
    std::vector<int16_t> cur(start), next(start.size());
    for (int g = 0; g < kThumbHeight; ++g) {
        std::copy(cur.begin(), cur.end(), rows.begin() + static_cast<std::ptrdiff_t>(g) * width);
        if (g + 1 < kThumbHeight) {
            stepLine(cur.data(), next.data(), width, rule.data());
            cur.swap(next);
        }
    }
    return rows;
}

// A thumbnail keeps the version of the cells it grew from, so one from older cells can be told
// apart. A scan covers codes key*256 up to key*256+255 (chunk 3 is 768..1023) and surveys only
// those whose quiescence matches the job's kind.
void doAtlasJob(RuleSurveyor& surveyor, const AtlasJob& job, const StartCells& start, AtlasResult& out) {
    out.job = job;
    if (job.kind == AtlasJob::Thumbnail) {
        out.startVersion = start.version;
        out.width = static_cast<int>(start.cells.size());
        out.cells = growThumbnail(ruleFromCode(job.key), start.cells);
        out.marks.emplace_back(job.key, markOf(surveyor.survey(job.key)));
        return;
    }
    const bool quiescent = job.kind == AtlasJob::ScanQuiescent;
    for (uint32_t code = job.key * kChunkCodes; code < (job.key + 1) * kChunkCodes; ++code)
        if (isQuiescentCode(code) == quiescent) out.marks.emplace_back(code, markOf(surveyor.survey(code)));
}

AtlasWorkers::AtlasWorkers(int threads, AtlasWorkFn work, std::function<void()> ready)
    : work_(work), ready_(std::move(ready)) {
    // At least one thread, even for a count of zero or less.
    for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { run(); });
}

AtlasWorkers::~AtlasWorkers() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        // Clearing pending keeps any new job from starting; jobs already running finish before the
        // joins return.
        pending_.clear();
    }
    wanted_.notify_all();
    for (std::thread& t : threads_) t.join();
}

// Called with the mutex held. A thumbnail only counts as in hand for the same start version, so a
// change of cells grows it again; scans ignore the version.
bool AtlasWorkers::inHand(const AtlasJob& job, uint32_t startVersion) const {
    const bool thumbnail = job.kind == AtlasJob::Thumbnail;
    for (const Running& r : running_)
        if (r.job == job && (!thumbnail || r.startVersion == startVersion)) return true;
    for (const AtlasResult& r : done_)
        if (r.job == job && (!thumbnail || r.startVersion == startVersion)) return true;
    return false;
}

// Jobs wanted before and not yet started are dropped, and the new order is kept. Until start cells
// are given, workers stay waiting.
void AtlasWorkers::want(std::vector<AtlasJob> jobs, std::shared_ptr<const StartCells> start) {
    {
        std::lock_guard lock(mutex_);
        start_ = std::move(start);
        const uint32_t version = start_ ? start_->version : 0;
        pending_.clear();
        for (const AtlasJob& job : jobs)
            if (!inHand(job, version)) pending_.push_back(job);
    }
    wanted_.notify_all();
}

std::vector<AtlasResult> AtlasWorkers::take() {
    std::lock_guard lock(mutex_);
    std::vector<AtlasResult> out;
    out.swap(done_);
    return out;
}

bool AtlasWorkers::busy() const {
    std::lock_guard lock(mutex_);
    return !pending_.empty() || !running_.empty() || !done_.empty();
}

// Each thread has its own surveyor. The start pointer is copied under the lock so that a want
// swapping start_ cannot free the cells mid-job, and the running_ entry is what lets inHand skip a
// job already being done.
void AtlasWorkers::run() {
    RuleSurveyor surveyor = defaultSurveyor();
    for (;;) {
        AtlasJob job;
        std::shared_ptr<const StartCells> start;
        {
            std::unique_lock lock(mutex_);
            wanted_.wait(lock, [this] { return stop_ || (!pending_.empty() && start_); });
            if (stop_) return;
            job = pending_.front();
            pending_.pop_front();
            start = start_;
            running_.push_back({job, start->version});
        }
        AtlasResult result;
        work_(surveyor, job, *start, result);
        bool first;
        {
            std::lock_guard lock(mutex_);
            running_.erase(std::find_if(running_.begin(), running_.end(), [&](const Running& r) {
                return r.job == job && r.startVersion == start->version;
            }));
            first = done_.empty();
            done_.push_back(std::move(result));
        }
        if (first) ready_();
    }
}
