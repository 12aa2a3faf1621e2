// What the atlas knows of the rules (the survey's class and measures of each
// rule it has met), and the list its choices make of them: which rules,
// which class, in which order. Toolkit-free; the loop's thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "atlas/atlas_work.h"

// A few bytes for each of the 1,048,576 rules, whatever the choices.
class RuleIndex {
public:
    RuleIndex();
    RuleMark mark(uint32_t code) const;
    bool known(uint32_t code) const { return cls_[code] != 0; }
    void record(uint32_t code, const RuleMark& mark);
    // Every rule of the chunk whose entry 0 is 0 (or is not) is known.
    bool chunkDone(uint32_t chunk, bool quiescentPart) const;
    // How many rules of the set are known, and how many of them are of a class.
    uint32_t knownCount(bool quiescentOnly) const;
    uint32_t classCount(bool quiescentOnly, RuleClass c) const;

private:
    std::vector<uint8_t> cls_;
    std::vector<uint16_t> entropy_, activity_, complexity_;
    std::vector<uint16_t> knownQuiescent_, knownOthers_;  // per chunk
    uint32_t totalQuiescent_ = 0, totalOthers_ = 0;
    std::array<uint32_t, 4> classQuiescent_{}, classOthers_{};
};

enum class ClassFilter : uint8_t { Any, Complex, Disordered, Periodic, Uniform };
// The class a filter other than Any lets through.
constexpr RuleClass classOf(ClassFilter f) {
    return f == ClassFilter::Complex      ? RuleClass::Complex
           : f == ClassFilter::Disordered ? RuleClass::Disordered
           : f == ClassFilter::Periodic   ? RuleClass::Periodic
                                          : RuleClass::Uniform;
}
enum class AtlasOrder : uint8_t { Code, Entropy, Activity, Complexity };

struct AtlasFilter {
    bool quiescentOnly = true;  // only the rules whose entry 0 is 0
    ClassFilter cls = ClassFilter::Complex;
    AtlasOrder order = AtlasOrder::Code;
    bool operator==(const AtlasFilter&) const = default;
};

// The rules of the set in code order: positions 0 .. setSize-1.
uint32_t setSize(bool quiescentOnly);
uint32_t codeAtPosition(bool quiescentOnly, uint32_t position);
uint32_t positionOfCode(bool quiescentOnly, uint32_t code);

// The filtered, ordered list. A place in it is, by code, a position in the
// set (the list goes on from the first rule that passes at or after it);
// by a measure, a rank, the highest measure first and equal measures by code.
// Ranks cover the rules known when rank() was called last.
class AtlasListing {
public:
    explicit AtlasListing(const RuleIndex& index) : index_(index) {}
    void setFilter(const AtlasFilter& filter);
    const AtlasFilter& filter() const { return filter_; }
    bool byCode() const { return filter_.order == AtlasOrder::Code; }
    // Whether a rule passes: in the set, and of the class (when known).
    bool passes(uint32_t code) const;

    struct Page {
        std::vector<uint32_t> codes;
        bool complete = false;                    // as many as asked for, or the list's end
        std::optional<uint32_t> unknownPosition;  // by code: where a rule still unknown stopped it
    };
    // At most `count` rules from `place` on.
    Page page(uint32_t place, int count) const;
    // The place of the rule `steps` rules after (or before, negative) the
    // first rule at `place`, kept within the list; nothing while rules in
    // between are unknown (*unknownPosition then tells where).
    std::optional<uint32_t> move(uint32_t place, int steps, uint32_t* unknownPosition) const;
    // The place a page ends at: the set's size by code, the ranks otherwise.
    uint32_t end() const;
    // Ranks the rules known now that pass, for the orders by measure.
    void rank();
    size_t rankedCount() const { return ranked_.size(); }

private:
    uint16_t measure(uint32_t code) const;

    const RuleIndex& index_;
    AtlasFilter filter_;
    std::vector<uint32_t> ranked_;
};
