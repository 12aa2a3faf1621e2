// Benchmark programs report ratios against a plain reference run in the same
// program. This runs the registered benchmarks with the reporter Google
// Benchmark's own flags choose (--benchmark_format=console|json|csv) and keeps,
// for every benchmark, its fastest time per iteration: other load on the
// machine only ever slows a run down. The ratios are printed afterwards, to
// standard output after the console format and to standard error after the
// others, so that JSON and CSV output stays readable by tools.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench {

class FastestReporter : public benchmark::BenchmarkReporter {
public:
    // `format` as the flag gives it; anything unknown is the console.
    explicit FastestReporter(const std::string& format) {
        if (format == "json")
            inner_ = std::make_unique<benchmark::JSONReporter>();
        else if (format == "csv") {
            // Still a format the flag offers, though the library means to drop it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            inner_ = std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
        }
        else
            inner_ = std::make_unique<benchmark::ConsoleReporter>();
        console_ = format != "json" && format != "csv";
    }

    // Per benchmark, named by its registered name and arguments ("png/0";
    // without the suffixes of repetitions, minimum times, time kinds or
    // aggregates): the fastest seconds per iteration, and the highest
    // items_per_second counter.
    std::map<std::string, double> fastestCpu, fastestReal, bestRate;
    // The same from the "median" aggregate, where repetitions give one.
    std::map<std::string, double> medianCpu, medianReal;

    // Where the ratios go.
    std::FILE* ratios() const { return console_ ? stdout : stderr; }

    bool ReportContext(const Context& context) override {
        inner_->SetOutputStream(&GetOutputStream());
        inner_->SetErrorStream(&GetErrorStream());
        return inner_->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        inner_->ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medianCpu[nameOf(run)] = run.GetAdjustedCPUTime() / timeUnitsPerSecond(run);
                medianReal[nameOf(run)] = run.GetAdjustedRealTime() / timeUnitsPerSecond(run);
            }
            if (run.run_type != Run::RT_Iteration && run.aggregate_name != "min") continue;
            const std::string name = nameOf(run);
            keep(fastestCpu, name, run.GetAdjustedCPUTime() / timeUnitsPerSecond(run));
            keep(fastestReal, name, run.GetAdjustedRealTime() / timeUnitsPerSecond(run));
            const auto items = run.counters.find("items_per_second");
            if (items != run.counters.end() && run.run_type == Run::RT_Iteration)
                bestRate[name] = std::max(bestRate[name], static_cast<double>(items->second));
        }
    }
    void Finalize() override { inner_->Finalize(); }

private:
    static std::string nameOf(const Run& run) {
        const auto& n = run.run_name;
        return n.args.empty() ? n.function_name : n.function_name + "/" + n.args;
    }
    static double timeUnitsPerSecond(const Run& run) {
        switch (run.time_unit) {
        case benchmark::kNanosecond: return 1e9;
        case benchmark::kMicrosecond: return 1e6;
        case benchmark::kMillisecond: return 1e3;
        default: return 1.0;
        }
    }
    static void keep(std::map<std::string, double>& into, const std::string& name, double seconds) {
        auto found = into.find(name);
        if (found == into.end() || seconds < found->second) into[name] = seconds;
    }

    std::unique_ptr<benchmark::BenchmarkReporter> inner_;
    bool console_ = true;
};

// The value of --benchmark_format among the arguments; "console" without one.
// Read it before benchmark::Initialize, which takes its flags out.
inline std::string formatFlag(int argc, char** argv) {
    const char* prefix = "--benchmark_format=";
    std::string format = "console";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) format = argv[i] + std::strlen(prefix);
    return format;
}

// Runs the registered benchmarks with `defaults` put before the command
// line's own flags (which come later and so win) and returns the reporter
// with the fastest times; null when an argument is not a benchmark flag.
inline std::unique_ptr<FastestReporter> runBenchmarks(int argc, char** argv, std::vector<std::string> defaults = {}) {
    std::vector<char*> args{argv[0]};
    for (std::string& d : defaults) args.push_back(d.data());
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    const std::string format = formatFlag(count, args.data());  // before Initialize takes the flags out
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return nullptr;
    auto reporter = std::make_unique<FastestReporter>(format);
    benchmark::RunSpecifiedBenchmarks(reporter.get());
    return reporter;
}

}  // namespace bench
