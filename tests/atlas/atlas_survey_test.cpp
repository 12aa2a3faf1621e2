// The atlas's classes, filters and orders are stratile-survey's: the survey
// run in-process at its defaults over a range of codes is the yardstick.
#include <algorithm>
#include <map>
#include <sstream>

#include "atlas_fixture.h"
#include "headless/survey_cli.h"
#include "platform/core/input.h"

namespace {

struct SurveyRow {
    double entropy = 0, activity = 0, complexity = 0;
    std::string cls;
};

std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string v; std::getline(fields, v, ',');) f.push_back(v);
    if (!line.empty() && line.back() == ',') f.emplace_back();
    return f;
}

// stratile-survey's CSV for these arguments, by code, its columns found by
// their names in the header.
std::map<uint32_t, SurveyRow> survey(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    EXPECT_EQ(surveyCommand(args, out, err), 0) << err.str();
    std::map<uint32_t, SurveyRow> rows;
    std::istringstream lines(out.str());
    std::string line;
    std::getline(lines, line);
    const std::vector<std::string> header = fieldsOf(line);
    auto column = [&](const char* name) {
        const auto at = std::find(header.begin(), header.end(), name);
        EXPECT_NE(at, header.end()) << "no column " << name;
        return static_cast<size_t>(at - header.begin());
    };
    const size_t code = column("code"), entropy = column("entropy"), activity = column("activity"),
                 complexity = column("complexity"), cls = column("class");
    while (std::getline(lines, line)) {
        const std::vector<std::string> f = fieldsOf(line);
        if (f.size() != header.size()) continue;
        rows[static_cast<uint32_t>(std::stoul(f[code]))] = {std::stod(f[entropy]), std::stod(f[activity]),
                                                            std::stod(f[complexity]), f[cls]};
    }
    return rows;
}

const char* surveyName(ClassFilter f) { return className(classOf(f)); }

// The survey's codes of a class, in code order.
std::vector<uint32_t> ofClass(const std::map<uint32_t, SurveyRow>& rows, ClassFilter f) {
    std::vector<uint32_t> out;
    for (const auto& [code, row] : rows)
        if (f == ClassFilter::Any || row.cls == surveyName(f)) out.push_back(code);
    return out;
}

constexpr ClassFilter kClasses[] = {ClassFilter::Complex, ClassFilter::Disordered, ClassFilter::Periodic,
                                    ClassFilter::Uniform};

}  // namespace

TEST_F(AtlasTest, EveryClassFilterShowsTheSurveysRulesOfThatClassInCodeOrder) {
    const auto rows = survey({"--codes", "0-8191", "--quiescent"});
    openAtlas();
    for (ClassFilter f : kClasses) {
        plat::controlSelected(GetDlgItem(atlasWindow, IDC_CLASS), static_cast<int>(f));
        pump();
        ASSERT_EQ(atlasState.filter.cls, f);
        waitForPage();
        const std::vector<uint32_t> expected = ofClass(rows, f);
        ASSERT_GE(expected.size(), 12u) << surveyName(f);
        EXPECT_EQ(page(), std::vector<uint32_t>(expected.begin(), expected.begin() + 12)) << surveyName(f);
        // Each label names the survey's class.
        for (uint32_t code : page()) EXPECT_STREQ(className(atlasState.index->mark(code).ruleClass()), surveyName(f));
    }
}

TEST_F(AtlasTest, TheOrdersByAMeasureAndTheFiltersOverAllRulesAreTheSurveys) {
    const auto quiescent = survey({"--codes", "0-4095", "--quiescent"});
    const auto all = survey({"--codes", "0-511"});
    // The atlas's own workers over the same codes: every rule with entry 0 =
    // 0 up to 4095, and the others up to 511.
    RuleIndex index;
    {
        std::mutex mutex;
        std::condition_variable done;
        bool ready = false;
        AtlasWorkers workers(2, doAtlasJob, [&] {
            std::lock_guard lock(mutex);
            ready = true;
            done.notify_one();
        });
        std::vector<AtlasJob> jobs;
        for (uint32_t c = 0; c < 4096 / kChunkCodes; ++c) jobs.push_back({AtlasJob::ScanQuiescent, c});
        for (uint32_t c = 0; c < 512 / kChunkCodes; ++c) jobs.push_back({AtlasJob::ScanOthers, c});
        workers.want(jobs, std::make_shared<StartCells>());
        while (workers.busy()) {
            {
                std::unique_lock lock(mutex);
                done.wait(lock, [&] { return ready; });
                ready = false;
            }
            for (const AtlasResult& r : workers.take())
                for (const auto& [code, mark] : r.marks) index.record(code, mark);
        }
    }
    AtlasListing listing(index);
    for (ClassFilter f : {ClassFilter::Any, ClassFilter::Complex, ClassFilter::Disordered, ClassFilter::Periodic,
                          ClassFilter::Uniform}) {
        // All rules, by code, as far as the scan went.
        listing.setFilter({false, f, AtlasOrder::Code});
        const AtlasListing::Page byCode = listing.page(0, 1 << 20);
        std::vector<uint32_t> shown;
        for (uint32_t code : byCode.codes)
            if (code < 512) shown.push_back(code);
        EXPECT_EQ(shown, ofClass(all, f)) << "all rules, " << static_cast<int>(f);
        // The rules with entry 0 = 0, highest measure first.
        for (AtlasOrder order : {AtlasOrder::Entropy, AtlasOrder::Activity, AtlasOrder::Complexity}) {
            listing.setFilter({true, f, order});
            listing.rank();
            const std::vector<uint32_t> ranked = listing.page(0, 1 << 20).codes;
            std::vector<uint32_t> sorted = ranked;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, ofClass(quiescent, f)) << static_cast<int>(f);
            auto measure = [&](uint32_t code) {
                const SurveyRow& r = quiescent.at(code);
                return order == AtlasOrder::Entropy ? r.entropy : order == AtlasOrder::Activity ? r.activity : r.complexity;
            };
            // The survey writes four decimals (the score two): neighbours may
            // differ by its rounding only.
            const double rounding = order == AtlasOrder::Complexity ? 1e-2 : 1e-4;
            for (size_t i = 1; i < ranked.size(); ++i)
                ASSERT_LE(measure(ranked[i]), measure(ranked[i - 1]) + rounding)
                    << "rank " << i << " of class " << static_cast<int>(f) << ", order " << static_cast<int>(order);
            ASSERT_GT(ranked.size(), 1u);
            // The highest comes first (a class may have no score at all).
            double highest = 0;
            for (uint32_t code : ranked) highest = std::max(highest, measure(code));
            EXPECT_GE(measure(ranked.front()), highest - rounding) << static_cast<int>(f);
        }
    }
}
