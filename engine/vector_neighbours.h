// Byte indexes for a two-vector byte permute (AVX-512 VBMI) that bring each
// cell of a 64-cell vector its left and right neighbours on a ring of whole
// vectors: byte j of the left neighbours is byte j - 1 of the vector, byte 0
// the last of the one before (64 + 63 picks from the second operand); the
// right neighbours the other way round. Data only, made at compile time (no
// code), so that files built for other instruction sets can share it.
#pragma once

#include <cstdint>

struct VectorNeighbours {
    alignas(64) uint8_t left[64], right[64];
};

consteval VectorNeighbours makeVectorNeighbours() {
    VectorNeighbours n{};
    for (int j = 0; j < 64; ++j) {
        n.left[j] = static_cast<uint8_t>(j == 0 ? 64 + 63 : j - 1);
        n.right[j] = static_cast<uint8_t>(j == 63 ? 64 : j + 1);
    }
    return n;
}

inline constexpr VectorNeighbours kVectorNeighbours = makeVectorNeighbours();
