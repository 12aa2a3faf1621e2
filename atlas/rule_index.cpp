/*
 * Keeps the survey's class and measures of every rule in per-code arrays, together with known
 * counts per chunk, per set and per class, which record keeps in step. AtlasListing reads them to
 * make the list the filter chooses. By code, a place is a set position, and page and move walk
 * positions, stopping at the first unknown rule when a class filter needs its class. By a measure,
 * rank takes a sorted snapshot of the known rules that pass, and places are ranks in it.
 */
#include "atlas/rule_index.h"

#include <algorithm>

// All zeros: every rule unknown, every count empty.
RuleIndex::RuleIndex()
    : cls_(kRuleCodeCount, 0),
      entropy_(kRuleCodeCount, 0),
      activity_(kRuleCodeCount, 0),
      complexity_(kRuleCodeCount, 0),
      knownQuiescent_(kChunkCount, 0),
      knownOthers_(kChunkCount, 0) {}

RuleMark RuleIndex::mark(uint32_t code) const {
    return {cls_[code], entropy_[code], activity_[code], complexity_[code]};
}

// Codes out of range and unknown marks are ignored. Recording a known code again moves it from its
// old class count to the new one, so each code counts once in the totals.
void RuleIndex::record(uint32_t code, const RuleMark& mark) {
    if (code >= kRuleCodeCount || !mark.known()) return;
    const bool quiescent = isQuiescentCode(code);
    auto& classes = quiescent ? classQuiescent_ : classOthers_;
    if (!known(code)) {
        (quiescent ? knownQuiescent_ : knownOthers_)[code / kChunkCodes] += 1;
        (quiescent ? totalQuiescent_ : totalOthers_) += 1;
    } else {
        classes[cls_[code] - 1u] -= 1;
    }
    classes[mark.cls - 1u] += 1;
    cls_[code] = mark.cls;
    entropy_[code] = mark.entropy;
    activity_[code] = mark.activity;
    complexity_[code] = mark.complexity;
}

bool RuleIndex::chunkDone(uint32_t chunk, bool quiescentPart) const {
    // A chunk's 256 codes hold 64 of the entry-0 set and 192 others.
    return quiescentPart ? knownQuiescent_[chunk] == kChunkCodes / 4 : knownOthers_[chunk] == kChunkCodes / 4 * 3;
}

uint32_t RuleIndex::knownCount(bool quiescentOnly) const {
    return quiescentOnly ? totalQuiescent_ : totalQuiescent_ + totalOthers_;
}

uint32_t RuleIndex::classCount(bool quiescentOnly, RuleClass c) const {
    const auto i = static_cast<size_t>(c);
    return quiescentOnly ? classQuiescent_[i] : classQuiescent_[i] + classOthers_[i];
}

uint32_t setSize(bool quiescentOnly) { return quiescentOnly ? kRuleCodeCount / 4 : kRuleCodeCount; }
// The entry-0 set is every fourth code: position 5 is code 20, and code 22 gives position 5.
uint32_t codeAtPosition(bool quiescentOnly, uint32_t position) { return quiescentOnly ? position * 4 : position; }
uint32_t positionOfCode(bool quiescentOnly, uint32_t code) { return quiescentOnly ? code / 4 : code; }

void AtlasListing::setFilter(const AtlasFilter& filter) {
    // Ranks survive an unchanged filter; any change drops them until rank is called.
    if (filter == filter_) return;
    filter_ = filter;
    ranked_.clear();
}

bool AtlasListing::passes(uint32_t code) const {
    if (filter_.quiescentOnly && !isQuiescentCode(code)) return false;
    if (filter_.cls == ClassFilter::Any) return true;
    const RuleMark m = index_.mark(code);
    // With a class filter, a rule whose class is still unknown does not pass.
    return m.known() && m.ruleClass() == classOf(filter_.cls);
}

uint16_t AtlasListing::measure(uint32_t code) const {
    const RuleMark m = index_.mark(code);
    switch (filter_.order) {
    case AtlasOrder::Entropy: return m.entropy;
    case AtlasOrder::Activity: return m.activity;
    default: return m.complexity;
    }
}

// Candidates are gathered in code order and the sort is stable, so equal measures stay in code
// order, highest measure first.
void AtlasListing::rank() {
    ranked_.clear();
    if (byCode()) return;
    const bool q = filter_.quiescentOnly;
    for (uint32_t p = 0, n = setSize(q); p < n; ++p) {
        const uint32_t code = codeAtPosition(q, p);
        if (index_.known(code) && passes(code)) ranked_.push_back(code);
    }
    std::stable_sort(ranked_.begin(), ranked_.end(), [this](uint32_t a, uint32_t b) { return measure(a) > measure(b); });
}

uint32_t AtlasListing::end() const { return byCode() ? setSize(filter_.quiescentOnly) : static_cast<uint32_t>(ranked_.size()); }

AtlasListing::Page AtlasListing::page(uint32_t place, int count) const {
    Page out;
    // Ranks are a plain slice and always complete.
    if (!byCode()) {
        for (uint32_t r = place; r < ranked_.size() && static_cast<int>(out.codes.size()) < count; ++r)
            out.codes.push_back(ranked_[r]);
        out.complete = true;
        return out;
    }
    const bool q = filter_.quiescentOnly;
    const bool any = filter_.cls == ClassFilter::Any;
    for (uint32_t p = place, n = setSize(q); p < n; ++p) {
        if (static_cast<int>(out.codes.size()) == count) break;
        const uint32_t code = codeAtPosition(q, p);
        // Only a class filter needs the index; an unknown rule stops the page incomplete, and
        // unknownPosition tells the caller where.
        if (!any && !index_.known(code)) {
            out.unknownPosition = p;
            return out;
        }
        if (passes(code)) out.codes.push_back(code);
    }
    out.complete = true;
    return out;
}

std::optional<uint32_t> AtlasListing::move(uint32_t place, int steps, uint32_t* unknownPosition) const {
    const uint32_t n = end();
    if (!byCode()) {
        // Example by rank: place 10 with steps -15 clamps to 0.
        const int64_t to = std::clamp<int64_t>(int64_t{place} + steps, 0, n > 0 ? n - 1 : 0);
        return static_cast<uint32_t>(to);
    }
    const bool q = filter_.quiescentOnly;
    auto unknown = [&](uint32_t p) {
        if (filter_.cls == ClassFilter::Any || index_.known(codeAtPosition(q, p))) return false;
        if (unknownPosition) *unknownPosition = p;
        return true;
    };
    // The first rule at or after the place is step 0; `last` keeps the
    // furthest rule reached, where a move past the list's ends stops.
    std::optional<uint32_t> last;
    uint32_t p = std::min(place, n);
    for (; p < n; ++p) {
        if (unknown(p)) return std::nullopt;
        if (passes(codeAtPosition(q, p))) break;
    }
    // If no rule passes at or after place, last stays empty and the forward loop cannot run.
    if (p < n) last = p;
    int taken = 0;
    if (steps > 0) {
        for (uint32_t i = p + 1; p < n && i < n && taken < steps; ++i) {
            if (unknown(i)) return std::nullopt;
            if (passes(codeAtPosition(q, i))) {
                last = i;
                ++taken;
            }
        }
    } else {
        for (uint32_t i = p; i-- > 0 && taken < -steps;) {
            if (unknown(i)) return std::nullopt;
            if (passes(codeAtPosition(q, i))) {
                last = i;
                ++taken;
            }
        }
    }
    // With nothing reached the place is returned as it was. Example: every rule of the entry-0
    // set, place 3, steps 2 walks to 4 and 5 and returns 5.
    return last.value_or(place);
}
