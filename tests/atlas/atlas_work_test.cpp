// The atlas's workers: what a newer request drops, what it does not do twice,
// and thumbnails grown from the start cells they were asked with.
#include <set>

#include "atlas_fixture.h"

namespace {

using Done = std::set<std::pair<uint32_t, uint32_t>>;  // (code, start version)

std::shared_ptr<StartCells> startCells(uint32_t version) {
    auto start = std::make_shared<StartCells>();
    start->cells = randomCells(kThumbWidth, version);
    start->version = version;
    return start;
}

}  // namespace

TEST_F(AtlasTest, ANewerRequestDropsWhatWasWantedBeforeAndNothingIsDoneTwice) {
    // With the gate closed, gated work holds each worker at the gate until openGate. Jobs
    // requested meanwhile can only wait in the queue, so later requests meet a known queue.
    closeGate();
    std::mutex mutex;
    std::condition_variable changed;
    int posts = 0;
    Done done;
    {
        // The third argument runs when results are posted. It counts posts under the mutex, so a
        // post that arrives before the loop below starts waiting is not lost.
        AtlasWorkers workers(1, gatedWork, [&] {
            std::lock_guard lock(mutex);
            ++posts;
            changed.notify_one();
        });
        auto thumbs = [](std::initializer_list<uint32_t> codes) {
            std::vector<AtlasJob> jobs;
            for (uint32_t c : codes) jobs.push_back({AtlasJob::Thumbnail, c});
            return jobs;
        };
        workers.want(thumbs({0, 4, 8, 12}), startCells(1));
        awaitAtGate(1);  // the one worker holds rule 0
        // A new page, then another: 4, 8 and 12 are dropped, and 0, running,
        // is not queued again.
        workers.want(thumbs({100, 0, 104}), startCells(1));
        // The second request keeps 100 and 104 and adds 16. The expected set at the end shows each
        // code done once, with 0 left to finish from its first run.
        workers.want(thumbs({100, 0, 104, 16}), startCells(1));
        openGate();
        // Each pass waits for at least one post and clears the count. It then takes every finished
        // result, so several results can arrive in one take.
        while (workers.busy()) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return posts > 0; });
                posts = 0;
            }
            for (const AtlasResult& r : workers.take()) {
                // A false second member of the pair means the same (code, version) was already
                // recorded.
                EXPECT_TRUE(done.insert({r.job.key, r.startVersion}).second) << "rule " << r.job.key << " done twice";
                EXPECT_EQ(r.cells, growThumbnail(ruleFromCode(r.job.key), startCells(r.startVersion)->cells));
            }
        }
    }
    // Codes 4, 8 and 12, wanted only by the first request, never appear.
    EXPECT_EQ(done, (Done{{0, 1}, {100, 1}, {104, 1}, {16, 1}}));
}

TEST_F(AtlasTest, OtherStartCellsGrowARunningThumbnailAgain) {
    closeGate();
    std::mutex mutex;
    std::condition_variable changed;
    bool posted = false;
    Done done;
    {
        AtlasWorkers workers(1, gatedWork, [&] {
            std::lock_guard lock(mutex);
            posted = true;
            changed.notify_one();
        });
        workers.want({{AtlasJob::Thumbnail, 40}}, startCells(1));
        awaitAtGate(1);
        // Code 40 is wanted again but with start version 2, while the running job uses version 1.
        // It is therefore grown a second time, and a quiescence scan of chunk 3 rides along.
        workers.want({{AtlasJob::Thumbnail, 40}, {AtlasJob::ScanQuiescent, 3}}, startCells(2));
        openGate();
        while (workers.busy()) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return posted; });
                posted = false;
            }
            for (const AtlasResult& r : workers.take()) {
                if (r.job.kind == AtlasJob::ScanQuiescent) {
                    EXPECT_EQ(r.marks.size(), kChunkCodes / 4);  // every code of the chunk with entry 0 = 0
                    // The first mark's code is the first code of chunk 3.
                    EXPECT_EQ(r.marks.front().first, 3 * kChunkCodes);
                    continue;
                }
                done.insert({r.job.key, r.startVersion});
            }
        }
    }
    // Code 40 is done once for each start version.
    EXPECT_EQ(done, (Done{{40, 1}, {40, 2}}));
}
