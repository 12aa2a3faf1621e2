// Memory blocks and resources loaded into them.
#include <cstring>

#include "platform/resource.h"
#include "tests/platform/window_fixture.h"

using window_test::WindowTest;

TEST_F(WindowTest, MemoryBlocksAreZeroedAndHeapsRefuseWhatTheirLimitCannotHold) {
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, 64);
    auto* p = static_cast<uint8_t*>(GlobalLock(g));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0);
    GlobalUnlock(g);
    EXPECT_EQ(GlobalFree(g), 0);

    plat::setHeapLimits(0, 100);
    HLOCAL a = LocalAlloc(LMEM_MOVEABLE, 60);
    EXPECT_NE(a, 0);
    EXPECT_EQ(LocalAlloc(LMEM_MOVEABLE, 60), 0);
    EXPECT_EQ(LocalReAlloc(a, 120, LMEM_MOVEABLE), 0);
    EXPECT_EQ(LocalSize(a), 60u);  // a refused growth keeps the block
    LocalFree(a);
    HLOCAL b = LocalAlloc(LMEM_MOVEABLE, 60);
    EXPECT_NE(b, 0);  // freeing gave the room back
    EXPECT_NE(GlobalAlloc(GMEM_MOVEABLE, 1000), 0);  // the global heap has no limit here
}

TEST_F(WindowTest, EveryLoadOfAResourceIsTheCallersOwnCopy) {
    plat::registerBitmap(999, {1, 2, 3, 4});
    HRSRC r = FindResource(1, MAKEINTRESOURCE(999), RT_BITMAP);
    ASSERT_NE(r, 0);
    HGLOBAL first = LoadResource(1, r);
    auto* bytes = static_cast<uint8_t*>(LockResource(first));
    ASSERT_NE(bytes, nullptr);
    bytes[0] = 99;  // a loader that rewrites what it loaded
    FreeResource(first);
    HGLOBAL second = LoadResource(1, r);
    EXPECT_EQ(static_cast<uint8_t*>(LockResource(second))[0], 1);
    FreeResource(second);
}
