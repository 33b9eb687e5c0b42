// Operators, functions, integer conversion, arc sine series, register values
// and the start-up settings of the calculator.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "calc/Arithmetic.h"
#include "calc/CalcSettings.h"
#include "calc/ResultFile.h"
#include "calc/tests/TestHost.h"

namespace calc {
namespace {

// AngleFactor is the multiplier that turns an angle in the user's unit into radians. DegToRad
// makes SIN(30) come out as 0.5; Radians() sets the factor to 1 so that angles pass through
// unchanged. The rest of the settings keep their defaults, so a test that builds its settings here
// depends on no environment variable.
TCalcSettings Degrees() {
  TCalcSettings s;
  s.AngleFactor = s.DegToRad;
  return s;
}
TCalcSettings Radians() {
  TCalcSettings s;
  s.AngleFactor = 1;
  return s;
}

// The loop chooses its branch by error alone: any non-empty text means failure is expected, and
// shown is then not compared. A row must therefore fill exactly one of the two.
struct TOpCase {
  TCalcOp op;
  TExtended a, b;
  const char* shown;  // FormatResult of the value, or "" on failure
  const char* error;  // the error text on failure
};

// Overflow rows include cases where the final value would fit but a step on the way does not. DIAG
// of 1E3000 and 1 squares to 1E6000, beyond the extended limit of about 1.19E4932, and 1E4900
// percent 1E100 multiplies to 1E5000 before the division by 100. Large results are shown with an
// exponent that is a multiple of three, so 1E800 reads 100.0E+798.
TEST(Operators, ResultsAndFailuresInDegrees) {
  // Whole-number operators agree with ToLong applied to each operand: -7 becomes -6, so -7 MOD 3
  // is 0, while -8 becomes -7 and leaves -1. A divisor of 0.4 becomes 0 and fails, and 3E9 is out
  // of range and counts as 0. PAR is a*b/(a+b), so 5 and -5 fail on a zero sum; QAR is a*b/(a-b),
  // and equal operands give 1E2000 instead of an error. PHI takes the arctangent of b/a, which is
  // why -1 and 1 give -45 and not 135.
  const TOpCase cases[] = {
      {TCalcOp::Add, 2, 3, "5", ""},
      {TCalcOp::Subtract, 2, 3, "-1", ""},
      {TCalcOp::Multiply, 2, -3, "-6", ""},
      {TCalcOp::Divide, 0, 0, "0", ""},
      {TCalcOp::Divide, 5, 0, "", " /0"},
      {TCalcOp::Divide, 1, 4, "0.25", ""},
      {TCalcOp::Power, 2, 10, "1024", ""},
      {TCalcOp::Power, -2, 3, "-8", ""},
      {TCalcOp::Power, -2, -2, "0.25", ""},
      {TCalcOp::Power, -2, 0.5L, "", " ^"},
      {TCalcOp::Power, 0, 0, "1", ""},
      {TCalcOp::Power, -5, 0, "1", ""},
      {TCalcOp::Power, 10, 900, "", " ^"},
      {TCalcOp::Power, 10, 800, "100.0E+798", ""},
      {TCalcOp::Power, 0, -2, "", " ^"},  // 1 / 0
      {TCalcOp::Power, 0, 3, "0", ""},
      {TCalcOp::Power, -10, 1002, "", " ^"},  // |r| passes 1E1000
      {TCalcOp::Power, -10, 999, "-1.0E+999", ""},
      {TCalcOp::Power, -1, 2001, "", " ^"},  // whole exponent beyond 2000
      {TCalcOp::Mod, 7, 3, "1", ""},
      {TCalcOp::Mod, -7, 3, "0", ""},
      {TCalcOp::Mod, -8, 3, "-1", ""},
      {TCalcOp::Mod, 5, 0.4L, "", " /0"},
      {TCalcOp::RMod, 7.5L, 2, "1.5", ""},
      {TCalcOp::RMod, -7.5L, 2, "-1.5", ""},
      {TCalcOp::RMod, 1, 0, "", " /0"},
      {TCalcOp::And, 12, 10, "8", ""},
      {TCalcOp::Or, 12, 3, "15", ""},
      {TCalcOp::And, 3E9L, 1, "0", ""},
      {TCalcOp::Par, 10, 10, "5", ""},
      {TCalcOp::Par, 5, -5, "", " PAR"},
      {TCalcOp::Qar, 10, 5, "10", ""},
      {TCalcOp::Qar, 4, 4, "100.0E+1998", ""},  // 1E2000
      {TCalcOp::Diag, 3, 4, "5", ""},
      {TCalcOp::Phi, 3, 4, "53.13010235416", ""},
      {TCalcOp::Phi, 0, 5, "90", ""},
      {TCalcOp::Phi, 0, -5, "-90", ""},
      {TCalcOp::Phi, 0, 0, "", " /0"},
      {TCalcOp::Phi, -1, 1, "-45", ""},
      {TCalcOp::Real, 5, 53.13010235416L, "3", ""},
      {TCalcOp::Imag, 5, 53.13010235416L, "4", ""},
      {TCalcOp::Percent, 200, 5, "10", ""},
      // Beyond the extended range: a math error, never an infinity.
      {TCalcOp::Multiply, 1E3000L, 1E3000L, "", " Overflow"},
      {TCalcOp::Add, std::numeric_limits<TExtended>::max(), std::numeric_limits<TExtended>::max(), "",
       " Overflow"},
      {TCalcOp::Divide, 1E4000L, 1E-4000L, "", " Overflow"},
      {TCalcOp::Diag, 1E3000L, 1, "", " Overflow"},
      {TCalcOp::RMod, 1E4000L, 1E-4000L, "", " Overflow"},
      {TCalcOp::Percent, 1E4900L, 1E100L, "", " Overflow"},
  };
  // The unit matters only to the PHI, REAL and IMAG rows, whose angles are written in degrees
  // here.
  const TCalcSettings s = Degrees();
  for (const auto& c : cases) {
    // Messages are appended to the collector and never replaced, so every row needs a fresh one;
    // otherwise the first failure would make each later success row fail.
    TCalcErrors e;
    const TExtended v = ApplyOperator(c.op, c.a, c.b, s, e);
    // The label narrows the operands to double, so values such as 1E3000 appear as inf in a
    // failure report. The checks themselves use the extended value.
    SCOPED_TRACE(std::to_string(static_cast<int>(c.op)) + " a=" + std::to_string(static_cast<double>(c.a)) +
                 " b=" + std::to_string(static_cast<double>(c.b)));
    // This holds for failing rows too: an operator that reports an error must still hand back a
    // finite number, so later steps of a formula never meet an infinity or a NaN.
    EXPECT_TRUE(std::isfinite(v));
    if (*c.error) {
      EXPECT_TRUE(e.HasMath());
      EXPECT_EQ(e.Text().view(), c.error);
    } else {
      EXPECT_FALSE(e.Any()) << e.Text().view();
      // Comparing the displayed text instead of the bits absorbs rounding in the last places: 5
      // REAL 53.13010235416 is not exactly 3 but shows as 3.
      EXPECT_EQ(FormatResult(v), c.shown);
    }
  }
}

TEST(Operators, PhiAndComponentsFollowTheAngleUnit) {
  const TCalcSettings r = Radians();
  // One collector serves all four calls because none may fail; a single check at the end covers
  // them.
  TCalcErrors e;
  EXPECT_NEAR(static_cast<double>(ApplyOperator(TCalcOp::Phi, 1, 1, r, e)), M_PI / 4, 1e-15);
  // With a first operand of 0 the quotient b/a does not exist, so PHI must answer a quarter turn
  // by itself, here pi/2 instead of the 90 seen in degrees.
  EXPECT_NEAR(static_cast<double>(ApplyOperator(TCalcOp::Phi, 0, 2, r, e)), M_PI / 2, 1e-15);
  EXPECT_NEAR(static_cast<double>(ApplyOperator(TCalcOp::Real, 2, M_PI, r, e)), -2, 1e-15);
  EXPECT_NEAR(static_cast<double>(ApplyOperator(TCalcOp::Imag, 2, M_PI / 2, r, e)), 2, 1e-15);
  EXPECT_FALSE(e.Any());
}

// The bound applies to the logarithm of the result, not to the exponent typed. For base 10, ln(10)
// is about 2.3026: 10^800 gives L = 1842 and passes, 10^900 gives 2072 and fails. Using e as the
// base makes L equal to the exponent, so both ends can be hit directly and 2000.01 lies just
// outside.
TEST(Operators, PowerOfPositiveBaseUsesTheLogarithmBound) {
  const TCalcSettings s = Degrees();
  // L = ln(a) * b must lie within [-2000, 2000].
  TCalcErrors ok;
  ApplyOperator(TCalcOp::Power, std::exp(TExtended{1}), 2000, s, ok);
  ApplyOperator(TCalcOp::Power, std::exp(TExtended{1}), -2000, s, ok);
  EXPECT_FALSE(ok.Any()) << ok.Text().view();
  // A separate collector keeps the expected text to the one message of the failing call.
  TCalcErrors bad;
  ApplyOperator(TCalcOp::Power, std::exp(TExtended{1}), 2000.01L, s, bad);
  EXPECT_EQ(bad.Text().view(), " ^");
}

// Adding 0.5 and cutting toward zero is not symmetric: -7 becomes -6.5 and then -6, -7.6 becomes
// -7.1 and then -7. Values at or beyond 2000000000 in size give 0, and there is no error parameter
// to report it, so a caller that must tell this from a true 0 has to check the range first.
TEST(ToLong, HalfIsAddedThenCutTowardZero) {
  const struct {
    TExtended x;
    std::int32_t want;
  } cases[] = {
      {7.6L, 8},
      {7.4L, 7},
      {-7, -6},
      {-7.6L, -7},
      {-8, -7},
      {0.4L, 0},
      {0.5L, 1},
      {1999999999.4L, 1999999999},
      {-1999999999.4L, -1999999998},
      {2000000000, 0},
      {-2000000000, 0},
      {3E9L, 0},
      {1E4000L, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ToLong(c.x), c.want) << static_cast<double>(c.x);
}

struct TFnCase {
  const char* name;
  TExtended x;
  const char* shown;
  const char* error;
};

// The register values are chosen for REG. R3 shows that surrounding blanks and a decimal comma are
// accepted there, although ParseDecimal refuses both "1 " and "1,5". R0 and R9999 are the ends of
// the register range, R7 holds text that is no number, and R4 is left unset on purpose because a
// row expects it to fail.
void CheckFunctions(const TCalcSettings& s, std::initializer_list<TFnCase> cases) {
  test::TTestHost host;
  host.env["R3"] = "  1,5 \t";
  host.env["R0"] = "-2.5E2";
  host.env["R9999"] = "7";
  host.env["R7"] = "abc";
  for (const auto& c : cases) {
    TCalcErrors e;
    const TExtended v = ApplyFunction(c.name, c.x, s, host, e);
    SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(static_cast<double>(c.x)) + ")");
    EXPECT_TRUE(std::isfinite(v));
    if (*c.error) {
      EXPECT_TRUE(e.HasMath());
      EXPECT_EQ(e.Text().view(), c.error);
    } else {
      EXPECT_FALSE(e.Any()) << e.Text().view();
      EXPECT_EQ(FormatResult(v), c.shown);
    }
  }
}

TEST(Functions, EveryFunctionInDegrees) {
  CheckFunctions(Degrees(), {
                                {"ABS", -2.5L, "2.5", ""},
                                {"SIGN", -0.001L, "-1", ""},
                                {"SIGN", 0, "0", ""},
                                {"SIGN", 3, "1", ""},
                                {"PLUS", -3, "0", ""},
                                {"PLUS", 3, "3", ""},
                                {"INT", -2.7L, "-2", ""},
                                {"INT", 2000000000, "2.0E+9", ""},
                                {"INT", -2000000000, "-2.0E+9", ""},
                                {"INT", 2000000000.5L, "", " INT"},
                                {"INT", -2000000001, "", " INT"},
                                {"FRAC", -2.7L, "-0.7", ""},
                                {"ROUND", 2.5L, "3", ""},
                                {"ROUND", -2.3L, "-1", ""},
                                {"ROUND", -2.7L, "-2", ""},
                                {"RNDG", 1.234L, "1.23", ""},
                                {"SQR", -3, "9", ""},
                                {"SQR", 1E2400L, "1.0E+4800", ""},
                                {"SQR", 1.1E2400L, "", " \xFD"},
                                {"SQR", -1.1E2400L, "", " \xFD"},
                                {"SQRT", 16, "4", ""},
                                {"SQRT", -1, "", " \xFB"},
                                {"SIN", 30, "0.5", ""},
                                {"COS", 60, "0.5", ""},
                                {"TAN", 45, "1", ""},
                                {"ASIN", 1, "90", ""},
                                {"ASIN", -0.5L, "-30", ""},
                                {"ACOS", 0.5L, "60", ""},
                                {"ACOS", 2, "", " ASIN"},
                                {"ASIN", -1.0001L, "", " ASIN"},
                                {"ATAN", 1, "45", ""},
                                {"SINH", 1, "1.175201193644", ""},
                                {"COSH", 1, "1.543080634815", ""},
                                {"TANH", 1, "0.761594155956", ""},
                                {"SINH", -20000, "", " EXP"},  // exp(x) underflows to 0
                                {"COSH", 12000, "", " EXP"},   // exp(x) beyond the range
                                {"TANH", 12000, "", " EXP"},
                                {"EXP", 1, "2.718281828459", ""},
                                {"EXP", 2000, "38.81180194284E+867", ""},
                                {"EXP", -2000, "25.76535872961E-870", ""},
                                {"EXP", 2000.1L, "", " EXP"},
                                {"EXP", -2000.1L, "", " EXP"},
                                {"GOL", 2, "100", ""},
                                {"GOL", 700, "", " EXP"},
                                {"GOL", -667, "", " EXP"},
                                {"GOL", 666, "1.0E+666", ""},
                                {"LN", 0, "", " Log0"},
                                {"LN", -1, "", " Log0"},
                                {"LN", 1, "0", ""},
                                {"LOG", 1000, "3", ""},
                                {"LOG", 0, "", " Log0"},
                                {"ARC", 180, "3.14159265359", ""},
                                {"DEG", kPi, "180", ""},
                                {"DEG", 1E4932L, "", " Overflow"},
                                {"REG", 3, "1.5", ""},
                                {"REG", 0, "-250", ""},
                                {"REG", 2.6L, "1.5", ""},  // rounds to 3
                                {"REG", 9999.4L, "7", ""},
                                {"REG", 9999.5L, "", " REG"},
                                {"REG", 10000, "", " REG"},
                                {"REG", -1, "", " REG"},
                                {"REG", 4, "", " REG"},  // R4 unset
                                {"REG", 7, "", " REG"},  // R7 is no number
                            });
}

// Sine and the inverse functions follow the unit, but ARC and DEG convert between degrees and
// radians whatever the setting, so their two rows give the same values as in the degree test.
TEST(Functions, TrigonometryInRadiansAndUnitFreeConversions) {
  CheckFunctions(Radians(), {
                                {"SIN", kPi / 6, "0.5", ""},
                                {"ASIN", 1, "1.570796326795", ""},
                                {"ACOS", -1, "3.14159265359", ""},
                                {"ATAN", 1, "0.785398163397", ""},
                                {"ARC", 180, "3.14159265359", ""},
                                {"DEG", kPi, "180", ""},
                            });
}

// An extended pi/2 misses the true one by around 1E-19 or less, so the cosine is of that size and
// the tangent exceeds 1E18. Its sign depends on how the angle was rounded, hence the absolute
// value.
TEST(Functions, TanFailsOnlyWhenTheCosineIsExactlyZero) {
  // The cosine of the extended pi/2 (TAN(90) in degrees) is tiny, not zero.
  const TCalcSettings s = Degrees();
  test::TTestHost host;
  TCalcErrors e;
  const TExtended v = ApplyFunction("TAN", 90, s, host, e);
  EXPECT_FALSE(e.Any()) << e.Text().view();
  EXPECT_GT(std::fabs(v), 1E18L);
}

TEST(ArcSin, SeriesMatchesThePlatformArcSine) {
  // The 13 coefficients of the inner branch carry the series to about 1E-12,
  // the 17 of the outer one to about 1E-15.
  const TCalcSettings s = Radians();
  for (int i = -100; i <= 100; ++i) {
    // The divisor must be a long double literal: i / 100 in integers would be 0 for nearly every
    // step.
    const TExtended x = i / 100.0L;
    TCalcErrors e;
    const TExtended got = ArcSinCore(x, s, e);
    EXPECT_FALSE(e.Any());
    // The condition selects the inner branch, where 2x^2 <= 1. For i = 70 it is 0.98 and the
    // looser tolerance applies; for i = 71 it is 1.0082 and the outer branch is held to 1e-14.
    const double tolerance = 2 * x * x <= 1 ? 1e-12 : 1e-14;
    EXPECT_NEAR(static_cast<double>(got), std::asin(static_cast<double>(x)), tolerance)
        << static_cast<double>(x);
  }
  // Both branches meet at 1/sqrt(2).
  TCalcErrors e;
  const TExtended edge = 1 / s.Root2;
  EXPECT_NEAR(static_cast<double>(ArcSinCore(edge, s, e)), M_PI / 4, 1e-12);
  // One representable step above the edge puts the argument in the outer branch, so a jump between
  // the two series would show here.
  EXPECT_NEAR(static_cast<double>(ArcSinCore(std::nextafter(edge, TExtended{1}), s, e)), M_PI / 4, 1e-12);
  EXPECT_FALSE(e.Any());
}

// An argument outside [-1, 1] records an error yet still returns the nearest end of the range.
// Both calls share one collector, and each message brings its own leading blank, which gives the
// doubled text.
TEST(ArcSin, OutsideTheDomainGivesHalfPiWithTheSign) {
  const TCalcSettings s = Radians();
  TCalcErrors e;
  EXPECT_EQ(ArcSinCore(1.5L, s, e), s.HalfPi);
  EXPECT_EQ(ArcSinCore(-1.5L, s, e), -s.HalfPi);
  EXPECT_EQ(e.Text().view(), " ASIN ASIN");
}

TEST(ArcSin, ChebyshevSumIsClenshawWithHalvedFirstCoefficient) {
  // T0 = 1, T1 = y, T2 = 2y^2 - 1: check against the explicit sum for n = 2.
  const TExtended c0 = 1.486666493287103L, c1 = 0.038853033716523L, c2 = 0.002885441422084L;
  // The points cover both ends of [-1, 1], where the Chebyshev polynomials are defined, the centre
  // and one value on either side. At y = 1 all three polynomials are 1 and the sum is c0/2 + c1 +
  // c2 = 0.785071721782.
  for (TExtended y : {TExtended{-1}, TExtended{-0.3L}, TExtended{0}, TExtended{0.7L}, TExtended{1}}) {
    const TExtended want = c0 / 2 + c1 * y + c2 * (2 * y * y - 1);
    // Doubles near 0.75 lie about 1.1e-16 apart, so a tolerance of 1e-17 in effect demands that
    // both sums round to the same double.
    EXPECT_NEAR(static_cast<double>(ChebyshevSum(y, 2)), static_cast<double>(want), 1e-17);
  }
  // The second argument is the index of the last coefficient, not a count: 0 still uses c0,
  // halved, and the result no longer depends on y.
  EXPECT_NEAR(static_cast<double>(ChebyshevSum(0.25L, 0)), static_cast<double>(c0 / 2), 1e-18);
}

// The whole text must be one number: at least one digit before or after the point, at most one
// sign, and digits after an E. Blanks, commas, hexadecimal and the words INF and NAN are refused,
// and so is 1E99999, which no extended value can hold.
TEST(Decimal, AcceptedAndRejectedTexts) {
  const struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"1.5", true, 1.5},    {"5.", true, 5},      {".5", true, 0.5},     {"-2.5E2", true, -250},
      {"+3", true, 3},       {"1E+3", true, 1000}, {"1e-3", true, 0.001}, {"12345", true, 12345},
      {"", false, 0},        {".", false, 0},      {"1E", false, 0},      {"1E+", false, 0},
      {"1.2.3", false, 0},   {"1,5", false, 0},    {"INF", false, 0},     {"NAN", false, 0},
      {"1E99999", false, 0}, {"1 ", false, 0},     {"0x10", false, 0},    {"--1", false, 0},
  };
  for (const auto& c : cases) {
    TExtended v = 0;
    EXPECT_EQ(ParseDecimal(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(static_cast<double>(v), c.value) << c.text;
    }
  }
}

// Only PI, in any letter case, selects radians; RAD leaves degrees, and RECHNE=PI takes effect
// even beside CALC=DEG. The directory is upper-cased and gets a closing backslash unless it ends
// in a colon or backslash or is the word OFF. It holds at most 67 characters: 3 + 63 plus the
// backslash just fits, while 3 + 70 is cut to 3 + 64 and leaves no room for one.
TEST(CalcInit, AngleUnitAndResultDirectoryFromTheEnvironment) {
  const struct {
    std::map<std::string, std::string> env;
    bool radians;
    std::string dir;
  } cases[] = {
      {{}, false, ""},
      {{{"CALC", "pi"}}, true, ""},
      {{{"CALC", "Pi"}}, true, ""},
      {{{"CALC", "RAD"}}, false, ""},
      {{{"RECHNE", "pI"}}, true, ""},
      {{{"CALC", "DEG"}, {"RECHNE", "PI"}}, true, ""},
      {{{"RECHNE$", "C:\\TMP"}}, false, "C:\\TMP\\"},
      {{{"RECHNE$", "D:"}}, false, "D:"},
      {{{"RECHNE$", "c:\\tmp\\"}}, false, "C:\\TMP\\"},
      {{{"RECHNE$", "off"}}, false, "OFF"},
      {{{"CALC$", "e:\\calc"}, {"TEMP", "C:\\TEMP"}}, false, "E:\\CALC\\"},
      {{{"TEMP", "C:\\TEMP"}}, false, "C:\\TEMP\\"},
      {{{"RECHNE$", "A:\\" + std::string(70, 'X')}}, false, "A:\\" + std::string(64, 'X')},
      {{{"RECHNE$", "A:\\" + std::string(63, 'X')}}, false, "A:\\" + std::string(63, 'X') + "\\"},
  };
  for (const auto& c : cases) {
    test::TTestHost host;
    host.env = c.env;
    // Settings and host are new for each case, since a unit or directory kept from the previous
    // one could hide a value that CalcInit failed to set.
    TCalcSettings s;
    CalcInit(s, host);
    const std::string& dir = c.dir;
    EXPECT_EQ(s.Radians(), c.radians) << dir;
    EXPECT_EQ(s.ResultDir.view(), dir);
    // Exact equality is intended: both constants must be computed in extended precision, and a
    // value that passed through double would differ.
    EXPECT_EQ(s.Root2, std::sqrt(TExtended{2}));
    EXPECT_EQ(s.HalfPi, kPi / 2);
    if (!c.radians) {
      EXPECT_EQ(s.AngleFactor, s.DegToRad);
    }
  }
}

}  // namespace
}  // namespace calc
