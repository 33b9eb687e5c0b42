/*
 * Converts extended reals to and from their ten stored bytes. EncodeExtended splits a value into
 * significand and exponent and lets Pack lay out the bytes; DecodeExtended rebuilds the value by
 * scaling the significand with a power of two.
 */
#include "calc/Extended80.h"

#include <cmath>
#include <limits>

namespace calc {

namespace {

constexpr int kBias = 16383;
// Exponent of the least significant significand bit of a denormal.
constexpr int kDenormalShift = kBias - 1 + 63;

TExtendedBytes Pack(std::uint64_t significand, unsigned exponentField, bool negative) {
  TExtendedBytes b{};
  for (int i = 0; i < 8; ++i)
    b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(significand >> (8 * i));
  unsigned word = (exponentField & 0x7FFF) | (negative ? 0x8000u : 0u);
  b[8] = static_cast<std::uint8_t>(word & 0xFF);
  b[9] = static_cast<std::uint8_t>(word >> 8);
  return b;
}

}  // namespace

TExtendedBytes EncodeExtended(TExtended x) {
  const bool negative = std::signbit(x);
  if (std::isnan(x)) return Pack(0xC000000000000000ull, 0x7FFF, negative);
  if (std::isinf(x)) return Pack(0x8000000000000000ull, 0x7FFF, negative);
  if (x == 0) return Pack(0, 0, negative);
  int e = 0;
  TExtended m = std::frexp(std::fabs(x), &e);  // |x| = m * 2^e, 0.5 <= m < 1
  // frexp gives m in [0.5, 1), while the stored integer bit stands for 1, hence e - 1. For 1.0, m
  // is 0.5 and e is 1, so the field is 16383 and the significand 2^63.
  int field = e - 1 + kBias;
  // Too large for the format: stored as an infinity with the sign kept.
  if (field >= 0x7FFF) return Pack(0x8000000000000000ull, 0x7FFF, negative);
  if (field <= 0) {
    // Denormal: significand = |x| / 2^-kDenormalShift, exponent field 0.
    TExtended s = std::ldexp(std::fabs(x), kDenormalShift);
    return Pack(static_cast<std::uint64_t>(std::nearbyint(s)), 0, negative);
  }
  TExtended s = std::nearbyint(std::ldexp(m, 64));  // in [2^63, 2^64]
  if (s >= std::ldexp(TExtended{1}, 64)) {          // rounding carried (wider hosts)
    s = std::ldexp(TExtended{1}, 63);
    ++field;
    if (field >= 0x7FFF) return Pack(0x8000000000000000ull, 0x7FFF, negative);
  }
  return Pack(static_cast<std::uint64_t>(s), static_cast<unsigned>(field), negative);
}

TExtended DecodeExtended(const TExtendedBytes& b) {
  std::uint64_t significand = 0;
  for (int i = 7; i >= 0; --i) significand = (significand << 8) | b[static_cast<std::size_t>(i)];
  const unsigned word = static_cast<unsigned>(b[8]) | (static_cast<unsigned>(b[9]) << 8);
  const bool negative = (word & 0x8000) != 0;
  const int field = static_cast<int>(word & 0x7FFF);
  TExtended v = 0;
  if (field == 0x7FFF) {
    // The shift drops the integer bit; what remains is the fraction, which is zero for an infinity
    // and non-zero for a NaN.
    v = (significand << 1) == 0 ? std::numeric_limits<TExtended>::infinity()
                                : std::numeric_limits<TExtended>::quiet_NaN();
  } else if (field == 0) {
    // Field 0 scales like field 1, which lets the denormals continue the normal range without a
    // gap. A zero significand gives 0.
    v = std::ldexp(static_cast<TExtended>(significand), -kDenormalShift);
  } else if ((significand >> 63) == 0) {
    v = std::numeric_limits<TExtended>::quiet_NaN();  // unnormal: not a valid number
  } else {
    // The extra 63 makes up for the significand being read as a whole number: 2^63 with field
    // 16383 gives 1.
    v = std::ldexp(static_cast<TExtended>(significand), field - kBias - 63);
  }
  return negative ? -v : v;
}

}  // namespace calc
