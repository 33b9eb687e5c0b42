// Display format, the 10-byte extended real, the result file and the
// evaluation of whole lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "calc/Extended80.h"
#include "calc/ResultFile.h"
#include "calc/tests/TestHost.h"

namespace calc {
namespace {

TEST(FormatResult, FixedAndEngineeringFormats) {
  const struct {
    TExtended x;
    const char* want;
  } cases[] = {
      {5, "5"},
      {1.0L / 3, "0.333333333333"},
      {2.0L / 3, "0.666666666667"},
      {kPi, "3.14159265359"},
      {12345.678L, "12345.678"},
      {123456789, "123.456789E+6"},
      {1E9L, "1.0E+9"},
      {0.05L, "50.0E-3"},
      {0.001L, "1.0E-3"},
      {0.0123L, "12.3E-3"},
      {-1.5E-7L, "-150.0E-9"},
      {123456789012.0L, "123.456789012E+9"},
      {0.000123456L, "123.456E-6"},
      {0, "0"},
      {-0.0L, "0"},
      {-5, "-5"},
      {0.1L, "0.1"},
      {-0.25L, "-0.25"},
      {99999999, "99999999"},
      {12345678.123456L, "12345678.12346"},  // 5 decimals from 10 000 000 up
      {1234567.1234567L, "1234567.123457"},  // 6 decimals
      {99.5L, "99.5"},
      {100000000, "100.0E+6"},
      {2.5E10L, "25.0E+9"},
      {1E-10L, "100.0E-12"},
      {0.09L, "90.0E-3"},
      {1E2000L, "100.0E+1998"},  // 2000 mod 3 = 2
      {-1.23456789012345678E-300L, "-1.234567890123E-300"},
      {1.23456789012389E20L, "123.4567890123E+18"},  // the two dropped digits are cut, not rounded
      {std::numeric_limits<TExtended>::max(), "1.189731495357E+4932"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatResult(c.x), c.want) << static_cast<double>(c.x);
}

// The width is a sign column, one digit, the point, 14 decimals, E, the exponent's sign and four
// digits: 1+1+1+14+1+1+4 = 23. In the last case the 15 nines after the point do not fit, and
// rounding carries into the exponent, from 5 to 6.
TEST(ScientificText, WidthTwentyThreeWithFourExponentDigits) {
  const struct {
    TExtended x;
    const char* want;
  } cases[] = {
      {5, " 5.00000000000000E+0000"},
      {-1.5E-7L, "-1.50000000000000E-0007"},
      {0, " 0.00000000000000E+0000"},
      {-0.0L, " 0.00000000000000E+0000"},
      {1E2000L, " 1.00000000000000E+2000"},
      {123456789, " 1.23456789000000E+0008"},
      {9.999999999999999E5L, " 1.00000000000000E+0006"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScientificText(c.x), c.want);
    EXPECT_EQ(ScientificText(c.x).size(), 23u);
  }
}

// Bytes 0 to 7 hold the significand, lowest byte first and with its leading 1 stored; bytes 8 and
// 9 hold the sign and the exponent plus 16383. For 5, the top byte 0xA0 means 1.25 and 0x4001
// means 2 to the power 2, so 1.25 * 4 = 5.
TEST(Extended80, KnownByteLayouts) {
  using B = TExtendedBytes;
  const struct {
    TExtended x;
    B bytes;
  } cases[] = {
      {5, B{0, 0, 0, 0, 0, 0, 0, 0xA0, 0x01, 0x40}},
      {1, B{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
      {-2, B{0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}},
      {0.1L, B{0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F}},
      {0, B{}},
      {-0.0L, B{0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}},
      {std::numeric_limits<TExtended>::max(), B{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x7F}},
      {std::numeric_limits<TExtended>::denorm_min(), B{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {std::numeric_limits<TExtended>::min(), B{0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x00}},
      {std::numeric_limits<TExtended>::infinity(), B{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeExtended(c.x), c.bytes) << static_cast<double>(c.x);
    const TExtended back = DecodeExtended(c.bytes);
    EXPECT_EQ(back, c.x);
    // -0.0 == 0.0 holds, so only the sign bit shows whether negative zero survived.
    EXPECT_EQ(std::signbit(back), std::signbit(c.x));
  }
}

TEST(Extended80, RoundTripAndAgreementWithTheHostFormat) {
  const bool hostIsX87 = std::numeric_limits<TExtended>::digits == 64 && sizeof(TExtended) >= 10;
  TExtended x = std::numeric_limits<TExtended>::denorm_min();
  // With an x87 long double, x climbs from about 3.6E-4951 by 1E5 a step, so it crosses the whole
  // range in under 2000 steps and leaves by the break at infinity.
  for (int i = 0; i < 2000; ++i) {
    for (TExtended v : {x, -x, 1 / x, x * 1.2345678901234567L}) {
      // 1 / x overflows for the smallest x.
      if (!std::isfinite(v)) continue;
      const TExtendedBytes b = EncodeExtended(v);
      EXPECT_EQ(DecodeExtended(b), v);
      if (hostIsX87) {
        TExtendedBytes raw{};
        // Only ten bytes are compared; the rest of such a long double is padding with no fixed
        // content.
        std::memcpy(raw.data(), &v, raw.size());
        EXPECT_EQ(b, raw) << static_cast<double>(v);
      }
    }
    x *= 1.0E5L;
    if (!std::isfinite(x)) break;
  }
}

TEST(Extended80, InvalidEncodingsAreNotNumbers) {
  using B = TExtendedBytes;
  EXPECT_TRUE(std::isnan(DecodeExtended(B{0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F})));
  EXPECT_TRUE(std::isinf(DecodeExtended(B{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF})));
  // The leading significand bit is clear although the exponent is not zero. Plain arithmetic would
  // give 0.5 * 4 = 2, so the decoder has to test that bit.
  EXPECT_TRUE(std::isnan(DecodeExtended(B{0, 0, 0, 0, 0, 0, 0, 0x40, 0x01, 0x40})));  // unnormal
}

// The parts are 28 characters of caption, the 23-character number, the 0x1A that ends a text for
// DOS, and the 10-byte value: 28 + 23 + 1 + 10 = 62.
TEST(ResultFile, SixtyTwoBytesForAValue) {
  const TResultFileBytes b = BuildResultFile(6);
  const std::string text(b.begin(), b.begin() + 52);
  EXPECT_EQ(text, std::string("Last result of ZELK2-CALC  = 6.00000000000000E+0000\x1A"));
  const TExtendedBytes value{0, 0, 0, 0, 0, 0, 0, 0xC0, 0x01, 0x40};
  EXPECT_TRUE(std::equal(value.begin(), value.end(), b.begin() + 52));
  const TResultFileBytes neg = BuildResultFile(-1.5E-7L);
  EXPECT_EQ(std::string(neg.begin() + 28, neg.begin() + 51), "-1.50000000000000E-0007");
}

TEST(ResultFile, WriteKeepsLongerFilesAndHonoursOff) {
  TCalcSettings s;
  test::TTestHost host;
  s.ResultDir = "C:\\TMP\\";
  const std::string path = "C:\\TMP\\CALC.$$$";
  EXPECT_EQ(ResultFilePath(s), path);

  host.files[path] = std::vector<std::uint8_t>(100, 'x');
  WriteLastResult(2, s, host);
  // This reference points into the map, so it must not be used after the files.clear() below.
  const auto& f = host.files[path];
  ASSERT_EQ(f.size(), 100u);
  const TResultFileBytes want = BuildResultFile(2);
  EXPECT_TRUE(std::equal(want.begin(), want.end(), f.begin()));
  EXPECT_EQ(std::string(f.begin() + 62, f.end()), std::string(38, 'x'));

  host.files[path] = std::vector<std::uint8_t>(10, 'y');
  WriteLastResult(3, s, host);
  EXPECT_EQ(host.files[path].size(), 62u);

  s.ResultDir = "OFF";
  host.files.clear();
  WriteLastResult(4, s, host);
  EXPECT_TRUE(host.files.empty());

  // A file that cannot be written is passed over in silence.
  s.ResultDir = "";
  // The lock must spell the path just as the calculator builds it, because the host compares whole
  // strings.
  host.locked.push_back("CALC.$$$");
  WriteLastResult(5, s, host);
  EXPECT_TRUE(host.files.empty());
  EXPECT_EQ(host.bells, 0);
}

// Each test gets a fresh fixture, but the lines run within one test share the host, so a stored
// result carries over to the next Run.
class Line : public ::testing::Test {
 protected:
  test::TTestHost host;
  TCalcSettings settings;
  std::string Run(std::string_view line) { return EvaluateLine(line, settings, host).str(); }
  // A missing or short file gives 0. The lookup with [] adds an empty entry for a missing file, so
  // host.files.empty() is false after this call.
  TExtended Stored() {
    const auto& f = host.files["CALC.$$$"];
    TExtendedBytes b{};
    if (f.size() >= 62) std::copy(f.begin() + 52, f.begin() + 62, b.begin());
    return DecodeExtended(b);
  }
};

TEST_F(Line, ResultsJoinedAndTheLastSuccessStored) {
  host.env["MACRO1"] = "&*~1";
  // In "MAC2 3" the second & finds no argument left, which leaves the broken expression 3*; the ~1
  // in MACRO1 names the first argument again instead.
  host.env["MACRO2"] = "&*&";
  const struct {
    const char* line;
    const char* shown;
    TExtended stored;
  } cases[] = {
      {"1;2;3", "1; 2; 3", 3},
      {"2*3; 1/0; 4", "6; *ERROR* /0", 6},
      {"POL 3 4", "[3 \xE9 4 ; 3 \xE8 4] 5; 53.13010235416", 53.13010235415598L},
      {"MAC1 3", "[3*3] 9", 9},
      {"MAC2 3", "*ERROR*3*", 9},
      {"7;", "7", 7},
      {"8;;9", "8; *ERROR* brackets", 8},
      {"123456789012", "123.456789012E+9", 123456789012.0L},
      {"0.000123456", "123.456E-6", 0.000123456L},
  };
  // The order of the rows matters: MAC2 fails and stores nothing, so its 9 comes from the MAC1 row
  // before it. In the 1/0 row evaluation stops at the error, and the 4 is neither shown nor
  // stored.
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.line), c.shown) << c.line;
    EXPECT_NEAR(static_cast<double>(Stored()), static_cast<double>(c.stored), 1e-12) << c.line;
  }
}

TEST_F(Line, DollarReadsTheResultOfTheLineBefore) {
  EXPECT_EQ(Run("2*3"), "6");
  EXPECT_EQ(Stored(), 6);
  EXPECT_EQ(Run("$+1"), "7");
  // The 7 stored before gives 8, and that 8 gives 16; storing only at the end of the line would
  // give 14.
  EXPECT_EQ(Run("$+1; $*2"), "8; 16");  // each expression sees the one before
}

TEST_F(Line, OnlyTheLastSixtyCharactersRemain) {
  std::string line;
  for (int i = 0; i < 12; ++i) line += std::to_string(1000 + i) + ";";
  line.pop_back();
  std::string full;
  for (int i = 0; i < 12; ++i) full += (i ? "; " : "") + std::to_string(1000 + i);
  ASSERT_GT(full.size(), 60u);
  const std::string shown = Run(line);
  // Twelve numbers of 4 characters and eleven separators of 2 make 70, so the first 10 are cut and
  // the text starts with "; 1002".
  EXPECT_EQ(shown, full.substr(full.size() - 60));
  EXPECT_EQ(Stored(), 1011);
}

TEST_F(Line, ResultFileOff) {
  settings.ResultDir = "OFF";
  EXPECT_EQ(Run("2*3"), "6");
  EXPECT_TRUE(host.files.empty());
  EXPECT_EQ(Run("$"), "*ERROR* CALC.$$$");
}

TEST_F(Line, RadiansAfterTheUnitChanges) {
  settings.AngleFactor = 1;
  EXPECT_EQ(Run("SIN(PI/2)"), "1");
  settings.AngleFactor = settings.DegToRad;
  EXPECT_EQ(Run("SIN(90)"), "1");
}

TEST_F(Line, MacrosCyclingThroughExpressionsEndTheProgram) {
  // Each expression ends at the ";" of AX and leaves BX for the next one, so
  // no single expression expands forever; the line's budget stops them.
  host.env["AX"] = "1;BX";
  host.env["BX"] = "AX";
  // Exit returns in the test host, so the evaluator has to unwind by itself and must not report
  // the end a second time.
  Run("AX");
  EXPECT_EQ(host.exits, 1);
  EXPECT_EQ(host.exitCode, 5);
  EXPECT_TRUE(host.exitMessage.starts_with("\a\r\nRekursion: "));
}

}  // namespace
}  // namespace calc
