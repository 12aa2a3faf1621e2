// Shared by the gauge's message handling and its painting.
#pragma once

#include "controls/gauge.h"

// The window's GaugeInfo, locked for as long as this lives; null when the
// window has none.
class LockedGauge {
public:
    explicit LockedGauge(HWND hwnd);
    ~LockedGauge();
    LockedGauge(const LockedGauge&) = delete;
    LockedGauge& operator=(const LockedGauge&) = delete;
    GaugeInfo* operator->() const { return info_; }
    GaugeInfo& operator*() const { return *info_; }
    explicit operator bool() const { return info_ != nullptr; }

private:
    HLOCAL block_;
    GaugeInfo* info_;
};

// The 3-D look needs both the style bit and a display of at least 8 colours.
bool gaugeLooks3D(HWND hwnd);
