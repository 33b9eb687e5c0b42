#pragma once
// The calculator's arithmetic: every binary operator and one-argument
// function of the formula language, with their failure messages. Failures
// are reported as math errors; the value a failing operation returns never
// reaches the user. Results beyond the extended range are math errors too,
// so no infinity or NaN leaves these functions.

#include <cstdint>
#include <string_view>

#include "calc/CalcHost.h"
#include "calc/CalcSettings.h"
#include "calc/CalcTypes.h"

namespace calc {

// clang-format off
enum class TCalcOp : std::uint8_t {
  Add, Subtract, Or, And, Par, Qar,                            // additive
  Multiply, Divide, Mod, RMod, Diag, Phi, Real, Imag, Percent,  // multiplicative
  Power,
};
// clang-format on

// The message of a result beyond the extended range where the operation
// has no message of its own.
inline constexpr std::string_view kOverflowMessage = "Overflow";

// Round-to-integer conversion of MOD, AND and OR: Trunc(x + 0.5) inside
// (-2e9, 2e9), else 0.
std::int32_t ToLong(TExtended x);

// a op b (a the left operand).
TExtended ApplyOperator(TCalcOp op, TExtended a, TExtended b, const TCalcSettings& settings,
                        TCalcErrors& errors);

// The function named by its keyword ("ABS", "SIN", ... "REG") applied to x.
// An unknown name is a math error (the parser never passes one).
TExtended ApplyFunction(std::string_view name, TExtended x, const TCalcSettings& settings, TCalcHost& host,
                        TCalcErrors& errors);

// REG(x): the environment variable R<n> (n = x rounded, 0..9999) as a number.
TExtended RegisterValue(TExtended x, TCalcHost& host, TCalcErrors& errors);

// Clenshaw's sum c0/2 + sum c(k) T(k)(y), k = 1..n, over the arc sine
// coefficients (n at most 16).
TExtended ChebyshevSum(TExtended y, int n);
// Arc sine in radians from the Chebyshev series; |x| > 1 reports "ASIN".
TExtended ArcSinCore(TExtended x, const TCalcSettings& settings, TCalcErrors& errors);

// Converts a decimal number text: optional sign, digits with at most one
// full stop (at least one digit), optional exponent "E" with optional sign
// and digits. The whole text must convert and the value must lie within the
// extended range; false otherwise.
bool ParseDecimal(std::string_view text, TExtended& value);

}  // namespace calc
