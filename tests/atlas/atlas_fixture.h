// The program with its atlas open, driven one message at a time; the
// workers' results are waited for with Qt's own wait, which their posts end.
#pragma once

#include <condition_variable>
#include <mutex>

#include "atlas/atlas.h"
#include "atlas/atlas_state.h"
#include "engine/rule_code.h"
#include "tests/mainwin/program_fixture.h"

class AtlasTest : public ProgramTest {
public:
    // Thumbnail `slot` as the atlas window's surface shows it: its top left
    // corner there, in the window's client coordinates.
    static POINT slotOnSurface(int slot) {
        plat::WindowView grid;
        plat::viewWindow(atlasState.grid, &grid);
        const RECT r = slotRect(slot);
        return {grid.rect.left + r.left, grid.rect.top + r.top};
    }
    static COLORREF atlasPixel(int x, int y) { return plat::windowSurface(atlasWindow)->row(y)[x]; }

protected:
    void TearDown() override {
        openGate();
        ProgramTest::TearDown();
    }

    // Opens the atlas with these choices, as if made in it.
    void openAtlas(AtlasFilter filter = {}) {
        atlasState.filter = filter;
        command(CM_ATLAS);
        ASSERT_TRUE(IsWindow(atlasWindow));
    }
    // Messages until every thumbnail of a complete page is in.
    void waitForPage() {
        while (!pageReady()) {
            bool quit = false;
            int code = 0;
            if (!dispatchOneMessage(&quit, &code)) testsupport::qtBackend()->wait();
            ASSERT_FALSE(quit);
            ASSERT_TRUE(IsWindow(atlasWindow));
        }
        pump();  // and its painting
    }
    static bool pageReady() {
        const AtlasState& s = atlasState;
        if (!s.pageComplete || s.moveWaiting) return false;
        for (uint32_t code : s.page)
            if (!atlasThumb(code)) return false;
        return true;
    }
    static std::vector<uint32_t> page() { return atlasState.page; }
    static uint32_t mainCode() { return codeFromRule(automaton.ruleTable); }

    // Work held back until the gate opens, for tests that look at the
    // window while its page is still being computed.
    static void gatedWork(RuleSurveyor& surveyor, const AtlasJob& job, const StartCells& start, AtlasResult& out) {
        {
            std::unique_lock lock(gate().mutex);
            ++gate().waiting;
            gate().opened.notify_all();
            gate().opened.wait(lock, [] { return gate().open; });
            --gate().waiting;
        }
        doAtlasJob(surveyor, job, start, out);
    }
    // Until `count` jobs wait at the closed gate.
    static void awaitAtGate(int count) {
        std::unique_lock lock(gate().mutex);
        gate().opened.wait(lock, [count] { return gate().waiting >= count; });
    }
    static void closeGate() {
        std::lock_guard lock(gate().mutex);
        gate().open = false;
    }
    static void openGate() {
        {
            std::lock_guard lock(gate().mutex);
            gate().open = true;
        }
        gate().opened.notify_all();
    }

private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = true;
        int waiting = 0;
    };
    static Gate& gate() {
        static Gate g;
        return g;
    }
};
