// What the atlas shows and asks its workers for: the page of the list, the
// thumbnails it lacks, the scan ahead, the results coming in, the status.
#include <algorithm>
#include <cstdio>
#include <string>

#include "atlas/atlas_state.h"
#include "program/program.h"
#include "program/rule_history.h"

namespace {

constexpr size_t kSpareThumbs = 64;  // cached beyond the page
// Chunks scanned on from the first unknown position ahead of a filtered page listed by code.
constexpr uint32_t kScanAheadChunks = 16;
// Chunks scanned from the position a waiting move is stuck at: backward for a backward move,
// forward otherwise.
constexpr uint32_t kScanBackChunks = 8;
constexpr size_t kScanJobs = 32;  // scan jobs wanted at a time, in order

uint32_t chunkAt(uint32_t position) {
    const bool q = atlasState.filter.quiescentOnly;
    // The position is clamped to the set's last one, then the code there is turned into its chunk,
    // kChunkCodes codes to a chunk.
    return codeAtPosition(q, std::min(position, setSize(q) - 1)) / kChunkCodes;
}

void invalidateSlot(int slot) {
    RECT r = slotRect(slot);
    InflateRect(&r, 2, 2);
    // Frame ring and label included, the same area paintSlot clears.
    r.bottom += atlasState.labelHeight;
    InvalidateRect(atlasState.grid, &r, FALSE);
}

void invalidateCode(uint32_t code) {
    const auto& page = atlasState.page;
    const auto at = std::find(page.begin(), page.end(), code);
    // A code not on the page needs no repaint.
    if (at != page.end()) invalidateSlot(static_cast<int>(at - page.begin()));
}

// Thumbnails of the page first, then the rules the list waits for.
std::vector<AtlasJob> wantedJobs() {
    const AtlasState& s = atlasState;
    const AtlasListing& list = *s.listing;
    const bool q = s.filter.quiescentOnly;
    std::vector<AtlasJob> jobs;
    // A thumbnail job for each page code not yet cached, in page order and ahead of every scan.
    for (uint32_t code : s.page)
        if (!s.cache.count(code)) jobs.push_back({AtlasJob::Thumbnail, code});
    size_t scans = 0;
    auto scan = [&](uint32_t chunk) {
        // Past the last chunk, or once kScanJobs scans are listed, nothing more is asked for; the
        // quiescent half of a chunk comes before the others, and the others are skipped when only
        // quiescent rules are listed.
        if (chunk >= kChunkCount || scans >= kScanJobs) return;
        for (bool quiescentPart : {true, false}) {
            if ((!quiescentPart && q) || s.index->chunkDone(chunk, quiescentPart)) continue;
            const AtlasJob job{quiescentPart ? AtlasJob::ScanQuiescent : AtlasJob::ScanOthers, chunk};
            // A job already in the list is not added twice.
            if (std::find(jobs.begin(), jobs.end(), job) != jobs.end()) continue;
            jobs.push_back(job);
            ++scans;
        }
    };
    if (s.moveWaiting) {
        const uint32_t from = chunkAt(s.waitingPosition);
        for (uint32_t i = 0; i < kScanBackChunks; ++i)
            scan(s.waitingSteps < 0 ? (from >= i ? from - i : kChunkCount) : from + i);
    }
    if (list.byCode() && s.filter.cls != ClassFilter::Any) {
        // Ahead of the page: enough for three pages more.
        const AtlasListing::Page ahead = list.page(s.place, 4 * pageSize());
        if (ahead.unknownPosition)
            for (uint32_t c = chunkAt(*ahead.unknownPosition), i = 0; i < kScanAheadChunks; ++i) scan(c + i);
    }
    if (!list.byCode())
        for (uint32_t c = 0; c < kChunkCount && scans < kScanJobs; ++c) scan(c);
    return jobs;
}

std::string withCommas(uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each group of three counted from the right: 1234567 gives 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Indexed by the value of AtlasOrder.
const char* const kOrderNames[] = {"code", "entropy", "activity", "complexity"};

std::string statusText() {
    const AtlasState& s = atlasState;
    const AtlasFilter& f = s.filter;
    std::string text;
    if (s.page.empty()) {
        // An empty page means no rule once it is complete; before that, the scan is still looking.
        text = s.pageComplete ? "No rule." : "Looking...";
    } else if (s.listing->byCode()) {
        text = "Codes " + withCommas(s.page.front()) + " to " + withCommas(s.page.back()) + ".";
    } else {
        // Places count from 0 but are shown from 1: place 20 with 10 codes reads 21 to 30.
        text = withCommas(s.place + 1) + " to " + withCommas(s.place + s.page.size()) + " of " +
               withCommas(s.listing->rankedCount()) + " by " + kOrderNames[static_cast<int>(f.order)] + ".";
    }
    // With no class filter and the order by code, no scan progress is shown.
    if (f.cls == ClassFilter::Any && f.order == AtlasOrder::Code) return text;
    const uint32_t known = s.index->knownCount(f.quiescentOnly), total = setSize(f.quiescentOnly);
    const uint32_t found = f.cls == ClassFilter::Any
                               ? known
                               : s.index->classCount(f.quiescentOnly, classOf(f.cls));
    char percent[16];
    // 1,500 of 4,000 known reads 37.5.
    std::snprintf(percent, sizeof percent, "%.1f", 100.0 * known / total);
    const std::string what = f.cls == ClassFilter::Any ? "" : std::string(" ") + className(classOf(f.cls));
    text += known < total ? "  Scanned " + withCommas(known) + " of " + withCommas(total) + " rules (" + percent +
                                " %), " + withCommas(found) + what + " found."
                          : "  All " + withCommas(total) + " rules scanned, " + withCommas(found) + what + " found.";
    return text;
}

void showScrollBar() {
    const AtlasState& s = atlasState;
    const uint32_t end = s.listing->end();
    const int high = static_cast<int>(std::min<uint32_t>(kScrollMax, end > 1 ? end - 1 : 0));
    SetScrollRange(s.scroll, SB_CTL, 0, high, TRUE);
    // Places are scaled into the range in 64-bit arithmetic: with end 201 and high 200, place 50
    // sits at 50.
    const uint64_t at = end > 1 ? uint64_t{std::min(s.place, end - 1)} * static_cast<uint64_t>(high) / (end - 1) : 0;
    SetScrollPos(s.scroll, SB_CTL, static_cast<int>(at), TRUE);
}

void keepCacheSmall() {
    AtlasState& s = atlasState;
    const size_t limit = static_cast<size_t>(pageSize()) + kSpareThumbs;
    // Evicts the least recently used thumbnail that is not on the page, one at a time, until page
    // size plus kSpareThumbs remain; if only page thumbnails are left, it stops above the limit.
    while (s.cache.size() > limit) {
        auto oldest = s.cache.end();
        for (auto it = s.cache.begin(); it != s.cache.end(); ++it)
            if (std::find(s.page.begin(), s.page.end(), it->first) == s.page.end() &&
                (oldest == s.cache.end() || it->second.lastUse < oldest->second.lastUse))
                oldest = it;
        if (oldest == s.cache.end()) return;
        s.cache.erase(oldest);
    }
}

// The first place of a page that ends with the list's last rule.
std::optional<uint32_t> lastPagePlace(uint32_t* unknownPosition) {
    // One page back from the list's end; empty when that move cannot yet be made.
    return atlasState.listing->move(atlasState.listing->end(), -pageSize(), unknownPosition);
}

}  // namespace

int pageSize() { return atlasState.columns * atlasState.rows; }

const AtlasThumb* atlasThumb(uint32_t code) {
    const auto it = atlasState.cache.find(code);
    return it == atlasState.cache.end() ? nullptr : &it->second;
}

void refreshAtlas(bool reRank) {
    AtlasState& s = atlasState;
    if (!s.listing) return;
    // A changed filter forces a fresh ranking.
    if (!(s.listing->filter() == s.filter)) s.rankedKnown = -1;
    s.listing->setFilter(s.filter);
    const int64_t known = s.index->knownCount(s.filter.quiescentOnly);
    // Only orders by a measure rank: when asked to and the known count has changed, or after a
    // filter change.
    if (!s.listing->byCode() && ((reRank && known != s.rankedKnown) || s.rankedKnown < 0)) {
        s.listing->rank();
        s.rankedKnown = known;
    }
    // A move that waited on the scan is tried again; if it is still blocked, its position is kept
    // so that wantedJobs scans from there.
    if (s.moveWaiting) {
        uint32_t unknown = 0;
        if (const auto to = s.listing->move(s.place, s.waitingSteps, &unknown)) {
            s.moveWaiting = false;
            s.place = *to;
            s.focus = s.waitingFocus;
        } else {
            s.waitingPosition = unknown;
        }
    }
    const AtlasListing::Page view = s.listing->page(s.place, pageSize());
    // The grid repaints only when the page's codes change.
    if (view.codes != s.page) {
        s.page = view.codes;
        InvalidateRect(s.grid, nullptr, FALSE);
    }
    s.pageComplete = view.complete;
    // Only a complete page clamps the focus, so a focus beyond the codes found so far is kept
    // while still looking.
    if (s.pageComplete) s.focus = std::clamp(s.focus, 0, std::max(0, static_cast<int>(s.page.size()) - 1));
    for (uint32_t code : s.page)
        if (auto it = s.cache.find(code); it != s.cache.end()) it->second.lastUse = ++s.useClock;
    // Workers are asked for jobs only once a start line exists.
    if (s.start) s.workers->want(wantedJobs(), s.start);
    showScrollBar();
    SetWindowText(s.status, statusText().c_str());
}

void takeAtlasResults() {
    AtlasState& s = atlasState;
    if (!s.workers) return;
    for (AtlasResult& r : s.workers->take()) {
        for (const auto& [code, mark] : r.marks) {
            const bool news = !s.index->known(code);
            s.index->record(code, mark);
            if (news) invalidateCode(code);  // its label learns the class
        }
        // A thumbnail made from an older start line is dropped, since its startVersion no longer
        // matches.
        if (r.job.kind != AtlasJob::Thumbnail || !s.start || r.startVersion != s.start->version) continue;
        s.cache[r.job.key] = AtlasThumb{std::move(r.cells), r.width, ++s.useClock};
        invalidateCode(r.job.key);
    }
    keepCacheSmall();
    const bool scanned = s.index->knownCount(s.filter.quiescentOnly) == setSize(s.filter.quiescentOnly);
    // By a measure the order holds still while the page is looked at; it is
    // made again when the page moves, while the page has room, and once the
    // scan is complete.
    const bool reRank = static_cast<int>(s.page.size()) < pageSize() || (scanned && !s.wasScanned);
    s.wasScanned = scanned;
    refreshAtlas(reRank);
}

void moveAtlasPage(int steps, int focus) {
    AtlasState& s = atlasState;
    if (!s.listing) return;
    uint32_t unknown = 0;
    // A move that cannot be made yet waits; refreshAtlas retries it as results come in, and
    // meanwhile scans from the blocking position.
    std::optional<uint32_t> to = s.listing->move(s.place, steps, &unknown);
    if (!to) {
        s.moveWaiting = true;
        s.waitingSteps = steps;
        s.waitingFocus = focus;
        s.waitingPosition = unknown;
        refreshAtlas(false);
        return;
    }
    // Paging on stops at the page that ends with the last rule.
    if (steps > 0) {
        const AtlasListing::Page view = s.listing->page(*to, pageSize());
        // With 100 rules and 10 to a page, a page-down from place 85 goes to 90 rather than 95;
        // from 90 it stays where it is and beeps.
        if (view.complete && static_cast<int>(view.codes.size()) < pageSize())
            if (const auto last = lastPagePlace(nullptr)) to = std::max(s.place, std::min(*to, *last));
    }
    if (*to == s.place) {
        MessageBeep(0);
        return;
    }
    s.moveWaiting = false;
    s.place = *to;
    s.focus = focus;
    refreshAtlas(true);
}

void showAtlasPlace(uint32_t place, int focus) {
    AtlasState& s = atlasState;
    if (!s.listing) return;
    s.moveWaiting = false;
    s.place = place;
    s.focus = focus;
    refreshAtlas(true);
}

void showAtlasEnd() {
    AtlasState& s = atlasState;
    if (!s.listing) return;
    uint32_t unknown = 0;
    const uint32_t end = s.listing->end();
    if (const auto place = lastPagePlace(&unknown)) {
        showAtlasPlace(*place, pageSize() - 1);
        return;
    }
    // Scanned backwards from the end until a page of rules is known.
    s.place = end;
    s.moveWaiting = true;
    s.waitingSteps = -pageSize();
    s.waitingFocus = pageSize() - 1;
    s.waitingPosition = unknown;
    refreshAtlas(false);
}

void takeFocusedRule(bool closeAfter) {
    AtlasState& s = atlasState;
    // Beeps when the focused slot holds no rule, as on an empty or short page.
    if (s.focus < 0 || s.focus >= static_cast<int>(s.page.size())) {
        MessageBeep(0);
        return;
    }
    takeRule(ruleFromCode(s.page[static_cast<size_t>(s.focus)]));
    if (closeAfter) DestroyWindow(atlasWindow);
}

void layoutAtlasGrid() {
    AtlasState& s = atlasState;
    RECT client;
    GetClientRect(s.grid, &client);
    // Whole thumbnails only, each with the gap before it and one gap at the left edge; always at
    // least one column and one row.
    const int columns = std::max(1, (client.right - kThumbGap) / (kThumbWidth + kThumbGap));
    const int rows = std::max(1, (client.bottom - kThumbGap) / (kThumbHeight + s.labelHeight + kThumbGap));
    if (columns == s.columns && rows == s.rows) return;
    s.columns = columns;
    s.rows = rows;
    // The focus is kept within the new page size.
    s.focus = std::min(s.focus, pageSize() - 1);
    InvalidateRect(s.grid, nullptr, FALSE);
    refreshAtlas(false);
}

void atlasSeesChanges() {
    AtlasState& s = atlasState;
    if (!atlasWindow || !automaton.startLine) return;
    // Only the first kThumbWidth cells are compared, since a thumbnail is no wider than that.
    const int width = std::min<int>(kThumbWidth, automaton.lineWidth);
    std::vector<int16_t> cells(automaton.startLine, automaton.startLine + width);
    if (!s.start || s.start->cells != cells) {
        auto start = std::make_shared<StartCells>();
        start->cells = std::move(cells);
        // Versions count up, so results made from an earlier start line can be recognised and
        // dropped.
        start->version = s.start ? s.start->version + 1 : 1;
        s.start = std::move(start);
        // Every cached thumbnail is thrown away and grown again.
        s.cache.clear();
        InvalidateRect(s.grid, nullptr, FALSE);
        refreshAtlas(false);
    }
    // Changed colours need only a repaint, since the cells hold colour indices.
    if (s.colours != automaton.colourTable) {
        s.colours = automaton.colourTable;
        InvalidateRect(s.grid, nullptr, FALSE);
    }
}
