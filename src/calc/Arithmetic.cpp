/*
 * Computes one operator or function at a time on extended reals and converts number text to them.
 * ApplyOperator and ApplyFunction gather failures in an error state of their own, treat a
 * non-finite result as a failure too, then hand the caller one math error and return 0, so an
 * evaluation can go on. ASIN and ACOS go through ArcSinCore to ChebyshevSum, REG through
 * RegisterValue to ParseDecimal. Nothing is kept between calls.
 */
#include "calc/Arithmetic.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace calc {

namespace {

// Int, Frac and Trunc of the arithmetic: cut toward zero.
TExtended IntPart(TExtended x) { return std::trunc(x); }
// The fraction keeps the sign of x: -2.75 gives -0.75. An infinity is returned as it is, because
// infinity minus infinity would be a NaN.
TExtended FracPart(TExtended x) { return std::isfinite(x) ? x - std::trunc(x) : x; }

constexpr std::array<TExtended, 17> kArcSinCoefficients = {
    1.486666493287103L, 0.038853033716523L, 0.002885441422084L, 0.000288421833448L, 0.000033223671928L,
    0.000004158477878L, 0.000000549650453L, 0.000000075500784L, 0.000000010671938L, 0.000000001542180L,
    0.000000000226811L, 0.000000000033839L, 0.000000000005109L, 0.000000000000779L, 0.000000000000120L,
    0.000000000000019L, 0.000000000000003L,
};

// A positive base goes through exp(ln(a) * b). Zero and negative bases have no real logarithm, so
// whole exponents up to 2000 in size are multiplied out, (-2)^3 in three steps to -8, and other
// non-zero exponents report "^".
TExtended Power(TExtended a, TExtended b, TCalcErrors& errors) {
  if (a > 0) {
    TExtended l = std::log(a) * b;
    // e^2000 is about 1E868, well inside the extended range. Results below e^-2000 are reported as
    // well, not rounded to 0.
    if (l < -2000 || l > 2000) {
      errors.Math("^");
      return 0;
    }
    return std::exp(l);
  }
  if (b == 0) return 1;
  if (FracPart(b) == 0 && std::fabs(b) <= 2000) {
    const int n = static_cast<int>(std::nearbyint(std::fabs(b)));
    TExtended r = 1;
    for (int i = 0; i < n; ++i) {
      r *= a;
      if (std::fabs(r) > 1E1000L) {
        errors.Math("^");
        return 0;
      }
    }
    if (b < 0) {
      if (r == 0) {  // 0 (or an underflowed base) to a negative power
        errors.Math("^");
        return 0;
      }
      return 1 / r;
    }
    return r;
  }
  errors.Math("^");
  return 0;
}

}  // namespace

std::int32_t ToLong(TExtended x) {
  // A NaN fails both comparisons and gives 0. The bounds keep the cast inside 32 bits.
  if (x > -2000000000.0L && x < 2000000000.0L) return static_cast<std::int32_t>(IntPart(x + 0.5L));
  return 0;
}

TExtended ApplyOperator(TCalcOp op, TExtended a, TExtended b, const TCalcSettings& s, TCalcErrors& errors) {
  // Kept apart from errors, which may already hold failures of earlier operations; local.Any()
  // then speaks of this operation alone.
  TCalcErrors local;
  TExtended r = 0;
  switch (op) {
    case TCalcOp::Add:
      r = a + b;
      break;
    case TCalcOp::Subtract:
      r = a - b;
      break;
    case TCalcOp::Or:
      r = static_cast<TExtended>(ToLong(a) | ToLong(b));
      break;
    case TCalcOp::And:
      r = static_cast<TExtended>(ToLong(a) & ToLong(b));
      break;
    case TCalcOp::Par:
      if (a + b == 0)
        local.Math("PAR");
      else
        r = a * b / (a + b);
      break;
    case TCalcOp::Qar:
      // Equal operands give a huge finite number in place of an error; 6 QAR 3 is 18 / 3 = 6.
      r = (a - b == 0) ? 1E2000L : a * b / (a - b);
      break;
    case TCalcOp::Multiply:
      r = a * b;
      break;
    case TCalcOp::Divide:
      // 0 / 0 is 0 without an error; another number over 0 reports "/0".
      if (b != 0)
        r = a / b;
      else if (a != 0)
        local.Math("/0");
      break;
    case TCalcOp::Mod: {
      // The divisor is tested after rounding: 5 MOD 0.4 reports "/0", because ToLong(0.4) is 0.
      const std::int32_t d = ToLong(b);
      if (d == 0)
        local.Math("/0");
      else
        r = static_cast<TExtended>(ToLong(a) % d);
      break;
    }
    case TCalcOp::RMod:
      // Works on unrounded values: 7.5 RMOD 2 takes the fraction 0.75 of 3.75, times 2, which is
      // 1.5.
      if (b == 0)
        local.Math("/0");
      else
        r = FracPart(a / b) * b;
      break;
    case TCalcOp::Diag:
      r = std::sqrt(a * a + b * b);
      break;
    case TCalcOp::Phi:
      // b / a cannot be used for a vanishing a, so the angle becomes a quarter turn with the sign
      // of b: 0 PHI 5 is 90 in degrees.
      if (std::fabs(a) < 1E-20L) {
        if (std::fabs(b) < 1E-20L)
          local.Math("/0");
        else
          r = (b > 0 ? s.HalfPi : -s.HalfPi) / s.AngleFactor;
      } else {
        r = std::atan(b / a) / s.AngleFactor;
      }
      break;
    case TCalcOp::Real:
      r = a * std::cos(b * s.AngleFactor);
      break;
    case TCalcOp::Imag:
      r = a * std::sin(b * s.AngleFactor);
      break;
    case TCalcOp::Percent:
      r = a * b * 0.01L;
      break;
    case TCalcOp::Power:
      r = Power(a, b, local);
      break;
  }
  if (!local.Any() && !std::isfinite(r)) local.Math(op == TCalcOp::Power ? "^" : kOverflowMessage);
  if (local.Any()) {
    // Math puts a blank before each message, so local's text starts with one; it is cut off
    // because errors.Math adds its own.
    errors.Math(local.Text().view().substr(1));
    return 0;
  }
  return r;
}

TExtended ChebyshevSum(TExtended y, int n) {
  if (n > 16) n = 16;
  if (n < 0) return 0;
  // k + 2 reaches 18 for the highest n, 16, hence 19 entries.
  std::array<TExtended, 19> b{};  // b(n+1) = b(n+2) = 0
  // Runs from the highest degree down, since b[k] needs b[k+1] and b[k+2]. Subtracting b[2] from
  // b[0] and halving then leaves c0 / 2 + y * b[1] - b[2].
  for (int k = n; k >= 0; --k) {
    const auto i = static_cast<std::size_t>(k);
    b[i] = kArcSinCoefficients[i] + 2 * y * b[i + 1] - b[i + 2];
  }
  return (b[0] - b[2]) / 2;
}

// The series argument must stay within -1..1, so q picks the formula. Up to q = 1 the argument 2q
// - 1 fits: x = 0.5 gives q = 0.5 and argument 0. Above that, arcsin(|x|) = pi/2 - arcsin(sqrt(1 -
// x*x)) puts 2 - q in the place of q: x = 0.8 gives q = 1.28 and argument 0.44.
TExtended ArcSinCore(TExtended x, const TCalcSettings& s, TCalcErrors& errors) {
  const TExtended sign = x >= 0 ? 1 : -1;
  const TExtended q = 2 * x * x;
  if (q <= 1) return x * s.Root2 * ChebyshevSum(2 * q - 1, 12);
  if (q <= 2) return sign * (s.HalfPi - std::sqrt(2 - q) * ChebyshevSum(3 - 2 * q, 16));
  errors.Math("ASIN");
  return sign * s.HalfPi;
}

TExtended RegisterValue(TExtended x, TCalcHost& host, TCalcErrors& errors) {
  if (x >= 0 && x < 9999.5L) {
    const long n = std::lrint(x);  // nearest, a tie to the even neighbour
    std::string text = host.Env("R" + std::to_string(n));
    std::size_t from = 0, to = text.size();
    while (from < to && static_cast<unsigned char>(text[from]) <= 32) ++from;
    while (to > from && static_cast<unsigned char>(text[to - 1]) <= 32) --to;
    // ParseDecimal takes neither blanks nor a decimal comma, so " 3,5 " becomes "3.5" first. An
    // unset variable leaves empty text and falls through to "REG".
    text = text.substr(from, to - from);
    for (char& c : text)
      if (c == ',') c = '.';
    TExtended v = 0;
    if (!text.empty() && ParseDecimal(text, v)) return v;
  }
  errors.Math("REG");
  return 0;
}

TExtended ApplyFunction(std::string_view name, TExtended x, const TCalcSettings& s, TCalcHost& host,
                        TCalcErrors& errors) {
  const TExtended f = s.AngleFactor;
  TCalcErrors local;
  TExtended r = 0;
  bool exponential = false;
  auto hyperbolic = [&](int which) {
    // Selects "EXP" as the message of a non-finite result, as in TANH of a huge x, where infinity
    // over infinity is a NaN.
    exponential = true;
    const TExtended e = std::exp(x);
    // exp underflows to 0 for a very negative x, and 1 / e would divide by it.
    if (e == 0) {
      local.Math("EXP");
      return TExtended{0};
    }
    if (which == 0) return (e - 1 / e) * 0.5L;
    if (which == 1) return (e + 1 / e) * 0.5L;
    return (e - 1 / e) / (e + 1 / e);
  };

  if (name == "ABS") {
    r = std::fabs(x);
  } else if (name == "SIGN") {
    r = x < 0 ? -1 : (x > 0 ? 1 : 0);
  } else if (name == "PLUS") {
    r = x >= 0 ? x : 0;
  } else if (name == "INT") {
    if (x < -2000000000.0L || x > 2000000000.0L)
      local.Math("INT");
    else
      r = static_cast<TExtended>(static_cast<std::int32_t>(IntPart(x)));
  } else if (name == "FRAC") {
    r = FracPart(x);
  } else if (name == "ROUND") {
    r = IntPart(x + 0.5L);
  } else if (name == "RNDG") {
    // Cuts after two decimals: 3.14159 becomes 3.14659, then 314, then 3.14.
    r = IntPart((x + 0.005L) * 100) / 100;
  } else if (name == "SQR") {
    if (x < -1E2400L || x > 1E2400L)
      local.Math("\xFD");  // superscript two
    else
      r = x * x;
  } else if (name == "SQRT") {
    if (x < 0)
      local.Math("\xFB");  // square root sign
    else
      r = std::sqrt(x);
  } else if (name == "SIN") {
    r = std::sin(x * f);
  } else if (name == "COS") {
    r = std::cos(x * f);
  } else if (name == "TAN") {
    const TExtended y = x * f;
    const TExtended c = std::cos(y);
    if (c == 0)
      local.Math("TAN");
    else
      r = std::sin(y) / c;
  } else if (name == "ASIN" || name == "ACOS") {
    if (x < -1 || x > 1) {
      local.Math("ASIN");
    } else {
      const TExtended a = ArcSinCore(x, s, local);
      // ArcSinCore answers in radians, so the subtraction comes before the division by f.
      // ACOS(0.5) in degrees is 90 - 30 = 60.
      r = (name == "ASIN" ? a : s.HalfPi - a) / f;
    }
  } else if (name == "ATAN") {
    r = std::atan(x) / f;
  } else if (name == "SINH") {
    r = hyperbolic(0);
  } else if (name == "COSH") {
    r = hyperbolic(1);
  } else if (name == "TANH") {
    r = hyperbolic(2);
  } else if (name == "EXP") {
    exponential = true;
    if (x < -2000 || x > 2000)
      local.Math("EXP");
    else
      r = std::exp(x);
  } else if (name == "GOL") {
    exponential = true;
    if (x < -2000.0L / 3 || x > 2000.0L / 3)
      local.Math("EXP");
    else
      r = std::exp(std::log(TExtended{10}) * x);
  } else if (name == "LN" || name == "LOG") {
    if (x <= 0)
      local.Math("Log0");
    else
      r = name == "LN" ? std::log(x) : std::log(x) / std::log(TExtended{10});
  } else if (name == "ARC") {
    r = x * s.DegToRad;
  } else if (name == "DEG") {
    r = x / s.DegToRad;
  } else if (name == "REG") {
    r = RegisterValue(x, host, local);
  } else {
    local.Math("function");
  }
  if (!local.Any() && !std::isfinite(r)) local.Math(exponential ? "EXP" : kOverflowMessage);
  if (local.Any()) {
    errors.Math(local.Text().view().substr(1));
    return 0;
  }
  return r;
}

// Checks the form itself and gives from_chars the text without its sign, because from_chars takes
// no leading plus but does take words such as "inf". value stays unchanged on failure.
bool ParseDecimal(std::string_view text, TExtended& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t start = i;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  std::string number(text.substr(start, i - start));
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    number += 'E';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    std::size_t expDigits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') number += text[i++], ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != text.size()) return false;
  TExtended v = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
  if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(v)) return false;
  value = negative ? -v : v;
  return true;
}

}  // namespace calc
