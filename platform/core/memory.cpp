// Global and local memory blocks by handle.
#include <cstring>
#include <map>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/wm_internal.h"

namespace {

// A lock hands out a pointer into `data`, which stays valid only until the block is resized or
// freed.
struct Block {
    std::vector<uint8_t> data;
    int locks = 0;
};

// Handles are map keys counted up from `first`. `limit` caps the total bytes of live blocks, and
// `used` is that total.
struct Heap {
    std::map<HANDLE, Block> blocks;
    HANDLE first;
    HANDLE next;
    size_t limit = 0;  // 0: none
    size_t used = 0;

    explicit Heap(HANDLE firstHandle) : first(firstHandle), next(firstHandle) {}

    bool fits(size_t more) const { return limit == 0 || used + more <= limit; }
    HANDLE allocate(size_t bytes) {
        // A request for zero bytes takes one byte, so every block has storage to lock.
        bytes = bytes ? bytes : 1;
        if (!fits(bytes)) return 0;
        HANDLE h;
        // Skips 0 and any handle still in use. After wrapping, the count starts again at 1, not at
        // `first`.
        do {
            h = next++;
            if (next == 0) next = 1;
        } while (h == 0 || blocks.count(h));
        // Zero-filled whatever the flags: nothing relies on garbage.
        blocks[h].data.assign(bytes, 0);
        used += bytes;
        return h;
    }
    Block* find(HANDLE h) {
        auto it = blocks.find(h);
        return it == blocks.end() ? nullptr : &it->second;
    }
    HANDLE reallocate(HANDLE h, size_t bytes) {
        Block* b = find(h);
        bytes = bytes ? bytes : 1;
        // Only growth is checked against the limit; shrinking always succeeds. With limit 100 and
        // used 90, growing a 20-byte block to 40 needs 20 more, 110 > 100, so it fails with 0.
        if (!b || (bytes > b->data.size() && !fits(bytes - b->data.size()))) return 0;
        used = used - b->data.size() + bytes;
        b->data.resize(bytes, 0);
        return h;
    }
    void* lock(HANDLE h) {
        Block* b = find(h);
        if (!b) return nullptr;
        ++b->locks;
        return b->data.data();
    }
    BOOL unlock(HANDLE h) {
        Block* b = find(h);
        if (!b || b->locks == 0) return FALSE;
        // TRUE while other locks remain. FALSE once the last lock is released, and also for an
        // unlocked or unknown block.
        return --b->locks > 0;
    }
    HANDLE release(HANDLE h) {
        Block* b = find(h);
        // An unknown handle comes back unchanged, which signals failure, and success returns 0.
        // Locks do not stop a block from being freed.
        if (!b) return h;
        used -= b->data.size();
        blocks.erase(h);
        return 0;
    }
    size_t size(HANDLE h) {
        Block* b = find(h);
        return b ? b->data.size() : 0;
    }
};

// Two separate heaps, each with its own handle numbers and limit. A handle means something only to
// the functions of the heap it came from.
struct MemoryState {
    Heap global{0x4000};
    Heap local{0x0010};
};

MemoryState& memoryState() {
    static MemoryState state;
    return state;
}

}  // namespace

namespace plat {

// Drops every block, both limits and both handle counters.
void resetMemory() { memoryState() = MemoryState{}; }

void setHeapLimits(size_t globalBytes, size_t localBytes) {
    memoryState().global.limit = globalBytes;
    memoryState().local.limit = localBytes;
}

}  // namespace plat

// The flags are ignored, and every block starts zero-filled.
HGLOBAL GlobalAlloc(UINT, DWORD bytes) { return memoryState().global.allocate(bytes); }
void* GlobalLock(HGLOBAL block) { return memoryState().global.lock(block); }
BOOL GlobalUnlock(HGLOBAL block) { return memoryState().global.unlock(block); }
HGLOBAL GlobalFree(HGLOBAL block) { return memoryState().global.release(block); }
DWORD GlobalSize(HGLOBAL block) { return static_cast<DWORD>(memoryState().global.size(block)); }

HLOCAL LocalAlloc(UINT, UINT bytes) { return memoryState().local.allocate(bytes); }
void* LocalLock(HLOCAL block) { return memoryState().local.lock(block); }
BOOL LocalUnlock(HLOCAL block) { return memoryState().local.unlock(block); }
HLOCAL LocalFree(HLOCAL block) { return memoryState().local.release(block); }
HLOCAL LocalReAlloc(HLOCAL block, UINT bytes, UINT) { return memoryState().local.reallocate(block, bytes); }
UINT LocalSize(HLOCAL block) { return static_cast<UINT>(memoryState().local.size(block)); }
