// The band coder built for AVX2 and BMI2 (64 places compared in two
// vectors, shifts by a register's count without the count register).
#include "files/format/deflate_scan.h"

namespace deflatevariant {

BandBits codeBandAvx2(const uint8_t* data, size_t size, size_t history, size_t rowDistance, const BandTables& tables,
                      BandBits bits) {
    return codeBand(data, size, history, rowDistance, tables, bits);
}

}  // namespace deflatevariant
