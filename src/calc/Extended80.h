#pragma once
// The 80-bit extended real as stored in files: a 64-bit significand with an
// explicit integer bit, then a 16-bit word holding the sign bit and the
// 15-bit biased exponent (bias 16383), least significant byte first.
// Encoded and decoded arithmetically, so the layout is the same on any host.

#include <array>
#include <cstdint>

#include "calc/CalcTypes.h"

namespace calc {

using TExtendedBytes = std::array<std::uint8_t, 10>;

TExtendedBytes EncodeExtended(TExtended x);
// Infinities, NaNs and unnormals (exponent set, integer bit clear) decode to
// an infinity or NaN; callers test the result with std::isfinite.
TExtended DecodeExtended(const TExtendedBytes& bytes);

}  // namespace calc
