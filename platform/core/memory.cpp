// Global and local memory blocks by handle.
#include <cstring>
#include <map>
#include <vector>

#include "platform/core/testing_internal.h"
#include "platform/win16.h"

namespace {

struct Block {
    std::vector<uint8_t> data;
    int locks = 0;
};

struct Heap {
    std::map<HANDLE, Block> blocks;
    HANDLE next;
    bool global;

    HANDLE allocate(size_t bytes) {
        if (plat::testing::takeAllocationFailure(global)) return 0;
        HANDLE h;
        do {
            h = next++;
            if (next == 0) next = 1;
        } while (h == 0 || blocks.count(h));
        // Zero-filled whatever the flags: nothing relies on garbage.
        blocks[h].data.assign(bytes ? bytes : 1, 0);
        return h;
    }
    Block* find(HANDLE h) {
        auto it = blocks.find(h);
        return it == blocks.end() ? nullptr : &it->second;
    }
    HANDLE reallocate(HANDLE h, size_t bytes) {
        Block* b = find(h);
        if (!b || plat::testing::takeAllocationFailure(global)) return 0;
        b->data.resize(bytes ? bytes : 1, 0);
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
        return --b->locks > 0;
    }
    HANDLE release(HANDLE h) { return blocks.erase(h) ? 0 : h; }
    size_t size(HANDLE h) {
        Block* b = find(h);
        return b ? b->data.size() : 0;
    }
};

Heap globalHeap{{}, 0x4000, true};
Heap localHeap{{}, 0x0010, false};

}  // namespace

HGLOBAL GlobalAlloc(UINT, DWORD bytes) { return globalHeap.allocate(bytes); }
void* GlobalLock(HGLOBAL block) { return globalHeap.lock(block); }
BOOL GlobalUnlock(HGLOBAL block) { return globalHeap.unlock(block); }
HGLOBAL GlobalFree(HGLOBAL block) { return globalHeap.release(block); }
HGLOBAL GlobalReAlloc(HGLOBAL block, DWORD bytes, UINT) { return globalHeap.reallocate(block, bytes); }
DWORD GlobalSize(HGLOBAL block) { return static_cast<DWORD>(globalHeap.size(block)); }

HLOCAL LocalAlloc(UINT, UINT bytes) { return localHeap.allocate(bytes); }
void* LocalLock(HLOCAL block) { return localHeap.lock(block); }
BOOL LocalUnlock(HLOCAL block) { return localHeap.unlock(block); }
HLOCAL LocalFree(HLOCAL block) { return localHeap.release(block); }
HLOCAL LocalReAlloc(HLOCAL block, UINT bytes, UINT) { return localHeap.reallocate(block, bytes); }
UINT LocalSize(HLOCAL block) { return static_cast<UINT>(localHeap.size(block)); }
