// The atlas's speed: a page of 48 thumbnails at 160 x 100 (each with the
// survey's class and measures) on one and on two worker threads, and the
// class filter's scan rate, against the same work done in a plain loop on
// one thread in the same run.
#include <benchmark/benchmark.h>

#include "bench/fastest_reporter.h"

#include <algorithm>
#include <cstdint>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "analysis/survey_defaults.h"
#include "atlas/atlas_work.h"

namespace {

constexpr int kPage = 48;
constexpr uint32_t kScanChunks = 16;  // 1024 rules with entry 0 = 0

// Every benchmark does the very same work, so that their times compare: the
// page is the atlas's first at its defaults (the first complex rules whose
// entry 0 is 0, each surveyed with its probe), the scan the same chunks
// spread over the codes. Surveys keep nothing from rule to rule, so doing a
// job again costs what it did the first time.
const std::vector<AtlasJob>& pageJobs() {
    static const std::vector<AtlasJob> jobs = [] {
        RuleSurveyor surveyor = defaultSurveyor();
        std::vector<AtlasJob> out;
        for (uint32_t code = 0; code < kRuleCodeCount && out.size() < kPage; code += 4)
            if (surveyor.survey(code).ruleClass == RuleClass::Complex) out.push_back({AtlasJob::Thumbnail, code});
        return out;
    }();
    return jobs;
}

const std::vector<AtlasJob>& scanJobs() {
    static const std::vector<AtlasJob> jobs = [] {
        std::vector<AtlasJob> out;
        for (uint32_t i = 0; i < kScanChunks; ++i) out.push_back({AtlasJob::ScanQuiescent, i * (kChunkCount / kScanChunks)});
        return out;
    }();
    return jobs;
}

std::shared_ptr<const StartCells> start() {
    static const auto cells = [] {
        auto s = std::make_shared<StartCells>();
        s->cells = randomCells(kThumbWidth, 1);
        s->version = 1;
        return s;
    }();
    return cells;
}

// Hands the jobs to the workers and waits until every result is taken.
class Runner {
public:
    explicit Runner(int threads)
        : workers_(threads, doAtlasJob, [this] {
              std::lock_guard lock(mutex_);
              posted_ = true;
              ready_.notify_one();
          }) {}
    size_t run(std::vector<AtlasJob> jobs) {
        const size_t wanted = jobs.size();
        workers_.want(std::move(jobs), start());
        size_t got = 0;
        while (got < wanted) {
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return posted_; });
                posted_ = false;
            }
            for (const AtlasResult& r : workers_.take()) got += r.marks.empty() ? 0 : 1;
        }
        return got;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    bool posted_ = false;
    AtlasWorkers workers_;
};

void page(benchmark::State& state) {
    Runner runner(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(runner.run(pageJobs()));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pageJobs().size()));
}

void scan(benchmark::State& state) {
    Runner runner(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(runner.run(scanJobs()));
    state.SetItemsProcessed(state.iterations() * kScanChunks * kChunkCodes / 4);
}

// The reference: the same jobs one after another on this thread.
void plainPage(benchmark::State& state) {
    RuleSurveyor surveyor = defaultSurveyor();
    for (auto _ : state)
        for (const AtlasJob& job : pageJobs()) {
            AtlasResult r;
            doAtlasJob(surveyor, job, *start(), r);
            benchmark::DoNotOptimize(r.cells.data());
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pageJobs().size()));
}

void plainScan(benchmark::State& state) {
    RuleSurveyor surveyor = defaultSurveyor();
    for (auto _ : state)
        for (const AtlasJob& job : scanJobs()) {
            AtlasResult r;
            doAtlasJob(surveyor, job, *start(), r);
            benchmark::DoNotOptimize(r.marks.data());
        }
    state.SetItemsProcessed(state.iterations() * kScanChunks * kChunkCodes / 4);
}

double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

}  // namespace

int main(int argc, char** argv) {
    // Found before any clock runs.
    if (pageJobs().size() < kPage || scanJobs().empty()) return 1;
    benchmark::RegisterBenchmark("page48/plain", plainPage)->UseRealTime()->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
    benchmark::RegisterBenchmark("page48/threads", page)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", fastest);
    benchmark::RegisterBenchmark("scan/plain", plainScan)->UseRealTime()->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
    benchmark::RegisterBenchmark("scan/threads", scan)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", fastest);
    const auto reporter = bench::runBenchmarks(argc, argv, {"--benchmark_repetitions=5"});
    if (!reporter) return 1;
    std::FILE* out = reporter->ratios();
    const auto& real = reporter->fastestReal;
    const auto& rate = reporter->bestRate;
    auto get = [](const std::map<std::string, double>& m, const char* name) { return m.count(name) ? m.at(name) : 0.0; };
    // Only what ran: a filter may leave either half out.
    if (const double plain = get(real, "page48/plain"); plain > 0) {
        std::fprintf(out, "\na page of %d thumbnails at %d x %d with their classes, plain loop: %.1f ms\n", kPage,
                     kThumbWidth, kThumbHeight, plain * 1e3);
        for (const char* name : {"page48/threads/1", "page48/threads/2"})
            if (const double t = get(real, name); t > 0)
                std::fprintf(out, "  %s: %.1f ms (%s 100 ms), %.2fx the plain loop's speed\n", name, t * 1e3,
                             t < 0.1 ? "under" : "OVER", plain / t);
    }
    if (const double plainRate = get(rate, "scan/plain"); plainRate > 0) {
        std::fprintf(out, "class filter scan (rules with entry 0 = 0), plain loop: %.0f rules/s\n", plainRate);
        for (const char* name : {"scan/threads/1", "scan/threads/2"})
            if (const double r = get(rate, name); r > 0)
                std::fprintf(out, "  %s: %.0f rules/s, %.2fx the plain loop; all 262,144 in %.1f s\n", name, r,
                             r / plainRate, 262144 / r);
    }
    benchmark::Shutdown();
    return 0;
}
