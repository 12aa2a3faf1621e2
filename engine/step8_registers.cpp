// A ring of one to eight whole 64-cell vectors stepped many times without
// leaving the registers: a step that stores its line and loads it back at an
// offset of one cell waits for the stores, which bounds the plain step on
// short rings. Compiled for AVX-512 VBMI alone (its two-vector byte permute
// brings in the neighbours across vectors); shares only data made at
// compile time with the rest of the program.
#include <immintrin.h>

#include <cstdint>

#include "engine/vector_neighbours.h"

namespace {

template <int V>
void stepVectors(const uint8_t* from, uint8_t* to, const int16_t* rule, int steps) {
    const __m128i first8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rule));
    const __m128i last2 = _mm_loadu_si32(rule + 8);
    const __m512i table = _mm512_broadcast_i32x4(_mm_packus_epi16(first8, last2));
    const __m512i toLeft = _mm512_load_si512(kVectorNeighbours.left), toRight = _mm512_load_si512(kVectorNeighbours.right);
    __m512i cells[V];
    for (int v = 0; v < V; ++v) cells[v] = _mm512_loadu_si512(from + 64 * v);
    for (int s = 0; s < steps; ++s) {
        __m512i next[V];
        for (int v = 0; v < V; ++v) {
            const __m512i left = _mm512_permutex2var_epi8(cells[v], toLeft, cells[(v + V - 1) % V]);
            const __m512i right = _mm512_permutex2var_epi8(cells[v], toRight, cells[(v + 1) % V]);
            next[v] = _mm512_shuffle_epi8(table, _mm512_add_epi8(_mm512_add_epi8(left, cells[v]), right));
        }
        for (int v = 0; v < V; ++v) cells[v] = next[v];
    }
    for (int v = 0; v < V; ++v) _mm512_storeu_si512(to + 64 * v, cells[v]);
}

}  // namespace

namespace stepvariant {

// Generation `steps` of the ring from[0..width) into to (which may be from).
// False, and nothing done, for a ring that is not 64 to 512 cells in whole
// vectors.
bool step8InRegisters(const uint8_t* from, uint8_t* to, int width, const int16_t* rule, int steps) {
    if (width % 64 != 0 || width < 64 || width > 512) return false;
    switch (width / 64) {
        case 1: stepVectors<1>(from, to, rule, steps); break;
        case 2: stepVectors<2>(from, to, rule, steps); break;
        case 3: stepVectors<3>(from, to, rule, steps); break;
        case 4: stepVectors<4>(from, to, rule, steps); break;
        case 5: stepVectors<5>(from, to, rule, steps); break;
        case 6: stepVectors<6>(from, to, rule, steps); break;
        case 7: stepVectors<7>(from, to, rule, steps); break;
        default: stepVectors<8>(from, to, rule, steps); break;
    }
    return true;
}

}  // namespace stepvariant
