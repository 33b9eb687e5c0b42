// The formula language: precedence, lexical forms, errors, macros, the
// stack bound and the last result.
#include <gtest/gtest.h>

#include <string>

#include "calc/Formula.h"
#include "calc/ResultFile.h"
#include "calc/tests/TestHost.h"

namespace calc {
namespace {

struct TEval {
  TExtended value = 0;
  int status = -1;
  std::string rest;
  std::string trace;
};

// Every test gets its own fixture, so variables, files and counters do not pass from one test to
// the next. Loops inside a test share them and must reset what they check.
class Formula : public ::testing::Test {
 protected:
  test::TTestHost host;
  TCalcSettings settings;  // degrees, result file in the current directory

  // The evaluator works on its text in place. After success, rest is what follows the first ";";
  // after a failure it is the input as given. The trace carries the macro expansions on success,
  // and the error messages on failure if no macro was expanded.
  TEval Eval(std::string_view input) {
    machine::Str255 text(input);
    machine::Str255 trace;
    TEval r;
    r.value = EvaluateExpression(settings, host, text, trace, r.status);
    r.rest = text.str();
    r.trace = trace.str();
    return r;
  }
  void StoreLastResult(TExtended v) { WriteLastResult(v, settings, host); }
};

// Leaving out rest means that the expression must be consumed completely, not only that its value
// is right.
struct TOk {
  const char* input;
  const char* shown;
  const char* rest = "";
};

void ExpectOk(const TEval& r, const TOk& c) {
  EXPECT_EQ(r.status, kCalcOk) << c.input << " -> " << r.trace;
  EXPECT_EQ(FormatResult(r.value), c.shown) << c.input;
  EXPECT_EQ(r.rest, c.rest) << c.input;
}

// The minus sign binds tighter than the power, so -2^2 is (-2)^2 = 4, while powers group from the
// right: 2^3^2 = 2^9 = 512. MOD and % stand on the level of * and /, from left to right: 2*3 MOD 4
// is 6 MOD 4 = 2, and 100/10%50 is 10%50 = 5.
TEST_F(Formula, PrecedenceAssociativityAndUnaryMinus) {
  const TOk cases[] = {
      {"1+2*3", "7"},     {"(1+2)*3", "9"},      {"8/2/2", "2"},
      {"1-2-3", "-4"},    {"2^3^2", "512"},      {"-2^2", "4"},
      {"2^-2", "0.25"},   {"2*-3", "-6"},        {"-(2+3)", "-5"},
      {"1--5", "6"},      {"-2*-3", "6"},        {"2+3*4^2", "50"},
      {"100/10%50", "5"}, {"2*3 MOD 4", "2"},    {"1+2 AND 3", "3"},
      {"  7  ", "7"},     {"((((1))))", "1"},    {"SQRT(16)+SQR(3)", "13"},
      {"-SQRT(4)", "-2"}, {"10-2 PAR 2", "1.6"},  // additive operators share one level, left to right: (10-2)
                                                  // PAR 2
  };
  for (const auto& c : cases) {
    host.bells = 0;
    ExpectOk(Eval(c.input), c);
    EXPECT_EQ(host.bells, 0) << c.input;
  }
}

// A fraction sign adds to the whole number before it, so 3 and one half is 3.5. A comma between
// digits is a decimal point. What follows the semicolon comes back in upper case with its blanks
// kept, ready for the next evaluation, while the semicolon itself is dropped.
TEST_F(Formula, LexicalForms) {
  // R2 and R3 are the square roots of 2 and 3, not registers. Register 25 can be reached only
  // through REG(25); R25 by itself is a syntax error.
  host.env["R25"] = " 8 ";
  const TOk cases[] = {
      {"sin(30)", "0.5"},
      {"Sqrt(9)", "3"},
      {"3\xFD", "9"},  // superscript two
      {"3\xFD+1", "10"},
      {"2\xFD\xFD", "16"},  // read as 2 ^ 2 ^ 2 = 16
      {"\xFB(16)", "4"},    // square root sign
      {"3\xAB", "3.5"},     // one half
      {"3\xAC", "3.25"},    // one quarter
      {"\xAB+\xAC", "0.75"},
      {"1,5*2", "3"},
      {"1.5E1", "15"},
      {"2.5E-1", "0.25"},
      {"1E+3", "1000"},
      {"5.", "5"},
      {"PI", "3.14159265359"},
      {"\xE3", "3.14159265359"},  // pi
      {"R2", "1.414213562373"},
      {"R3", "1.732050807569"},
      {"REG(25)", "8"},
      {"3 \xE9 4", "5"},               // Theta: DIAG
      {"3 \xE8 4", "53.13010235416"},  // Phi: PHI
      {"12 AND 10", "8"},
      {"12|3", "15"},
      {"12 OR 3", "15"},
      {"7\\3", "1"},
      {"7 MOD 3", "1"},
      {"7.5 RMOD 2", "1.5"},
      {"10#10", "5"},
      {"10 QAR 5", "10"},
      {"5 REAL 53.13010235416", "3"},
      {"5 IMAG 53.13010235416", "4"},
      {"200%5", "10"},
      {"1;2", "1", "2"},
      {"1+1;  sin(0)", "2", "  SIN(0)"},
      {"4;", "4", ""},
  };
  for (const auto& c : cases) ExpectOk(Eval(c.input), c);
}

// Minutes count as sixtieths and seconds as 3600ths: 42 + 36/60 + 45/3600 = 42.6125. A literal
// with a degree mark is converted to the unit in force, which is why SIN(30\xF8) is 0.5 in both
// tables.
TEST_F(Formula, AngleLiteralsInBothUnits) {
  // The strings are split after \xF8 because a hexadecimal escape takes in every hexadecimal digit
  // that follows; joined to the 36, it would name a different and far too large character.
  const TOk degrees[] = {
      {"42\xF8"
       "36'45\"",
       "42.6125"},
      {"42\xF8"
       "36'",
       "42.6"},
      {"42.5\xF8", "42.5"},
      {"10\xF8"
       "5'30\"",
       "10.09166666667"},
      {"42\xF8"
       "60'",
       "43"},
      {"SIN(30\xF8)", "0.5"},
      {"1E1\xF8", "10"},
      {"42\xF8+1", "43"},
  };
  for (const auto& c : degrees) ExpectOk(Eval(c.input), c);

  // The unit of the fixture changes from here on, so cases that expect degrees have to stay above.
  settings.AngleFactor = 1;
  const TOk radians[] = {
      {"42\xF8"
       "36'45\"",
       "0.743728427506"},
      {"42.5\xF8", "0.741764932098"},
      {"SIN(30\xF8)", "0.5"},
      {"SIN(PI/6)", "0.5"},
  };
  for (const auto& c : radians) ExpectOk(Eval(c.input), c);
  EXPECT_NEAR(static_cast<double>(Eval("42.5\xF8").value), 0.7417649320975901, 1e-16);
  EXPECT_NEAR(static_cast<double>(Eval("42\xF8"
                                       "36'45\"")
                                      .value),
              0.74372842750608, 1e-14);
}

struct TFail {
  const char* input;
  int status;
  const char* errors;
};

// A failure always leaves the same state: value 0, text untouched and one bell, even when two
// messages were collected, as for 1/0 + LN(0). Calculation goes on after a math error, which is
// how the second message gets there. If a syntax error comes as well, it decides the status:
// 1E123456 records " number" first and still ends as a syntax error.
TEST_F(Formula, FailuresAndTheirMessages) {
  const TFail cases[] = {
      {"--5", kCalcSyntaxError, " brackets"},
      {"5 3", kCalcSyntaxError, " brackets"},
      {"(1+2", kCalcSyntaxError, " brackets"},
      {")", kCalcSyntaxError, " brackets"},
      {"", kCalcSyntaxError, " brackets"},
      {"   ", kCalcSyntaxError, " brackets"},
      {"+5", kCalcSyntaxError, " brackets"},
      {"2PI", kCalcSyntaxError, " brackets"},
      {";", kCalcSyntaxError, " brackets"},
      {"\xFB"
       "16",
       kCalcSyntaxError, " brackets"},
      {"\xFB", kCalcSyntaxError, " brackets"},
      {"3.5\xAB", kCalcSyntaxError, " brackets"},
      {"R25", kCalcSyntaxError, " brackets"},
      {"SIN 30", kCalcSyntaxError, " brackets"},
      {"()", kCalcSyntaxError, " brackets"},
      {"2^", kCalcSyntaxError, " brackets"},
      {"1 2 3", kCalcSyntaxError, " brackets"},
      {"42\xF8"
       "75'",
       kCalcSyntaxError,
       " n\xF8"
       "59'59\" brackets"},
      {"42\xF8"
       "123'",
       kCalcSyntaxError,
       " n\xF8"
       "59'59\" brackets"},
      {"42\xF8"
       "36",
       kCalcSyntaxError, " brackets"},  // no mark: the digits are the next token
      {"X", kCalcSyntaxError, " function"},
      {"ZZ", kCalcSyntaxError, " function"},
      {"MAC2", kCalcSyntaxError, " function"},
      {"?", kCalcSyntaxError, " ?"},
      {"1+@", kCalcSyntaxError, " @"},
      {"\"FOO", kCalcSyntaxError, " \"..\" function"},
      {"1E123456", kCalcSyntaxError, " number brackets"},  // 1E12345 overflows, then the 6
      {"1/0 + LN(0)", kCalcMathError, " /0 Log0"},
      {"5/0", kCalcMathError, " /0"},
      {"(-2)^0.5", kCalcMathError, " ^"},
      {"1E3000*1E3000", kCalcMathError, " Overflow"},
      {"2E", kCalcMathError, " number"},
      {"1E99999", kCalcMathError, " number"},
      {"ACOS(2)+INT(3E9)", kCalcMathError, " ASIN INT"},
  };
  for (const auto& c : cases) {
    // The count must start at 0 for each input, since exactly one bell is expected.
    host.bells = 0;
    const TEval r = Eval(c.input);
    EXPECT_EQ(r.status, c.status) << c.input;
    EXPECT_EQ(r.trace, c.errors) << c.input;
    EXPECT_EQ(r.value, 0) << c.input;
    EXPECT_EQ(r.rest, c.input) << "the text stays unchanged";
    EXPECT_EQ(host.bells, 1) << c.input;
  }
}

TEST_F(Formula, NumberOverflowWithinTheExponentDigitsIsAMathError) {
  // The exponent takes at most 5 digits: 1E123456 is 1E12345 followed by 6.
  const TEval r = Eval("1E12345");
  EXPECT_EQ(r.status, kCalcMathError);
  EXPECT_EQ(r.trace, " number");
}

// Each message " /0" has three characters. Thirty of them would make 90, and the limit of 60 keeps
// the first 20.
TEST_F(Formula, ErrorTextKeepsSixtyCharacters) {
  std::string input;
  for (int i = 0; i < 30; ++i) input += "1/0+";
  // The closing operand makes the formula complete; without it the last plus sign would turn the
  // outcome into a syntax error.
  input += "1";
  const TEval r = Eval(input);
  EXPECT_EQ(r.status, kCalcMathError);
  std::string want;
  for (int i = 0; i < 20; ++i) want += " /0";
  EXPECT_EQ(r.trace, want);
}

// The bound counts everything still pending. Each open bracket takes one entry, so 27 fit; "1+"
// already holds two, which leaves room for 25 pairs. The limit is tested from both sides, so a
// change of one entry in the stack size will show.
TEST_F(Formula, TwentySevenNestedPairsFitTwentyEightOverrunTheStack) {
  auto nested = [](int n) {
    return std::string(static_cast<std::size_t>(n), '(') + "5" +
           std::string(static_cast<std::size_t>(n), ')');
  };
  const TEval ok = Eval(nested(27));
  EXPECT_EQ(ok.status, kCalcOk);
  EXPECT_EQ(FormatResult(ok.value), "5");
  const TEval bad = Eval(nested(28));
  EXPECT_EQ(bad.status, kCalcSyntaxError);
  EXPECT_EQ(bad.trace, " CALC: Stack-Overrun");
  // Pending operands and operators count as well: "1+" takes two entries,
  // so 26 pairs no longer fit behind it.
  const TEval mixed = Eval("1+" + nested(26));
  EXPECT_EQ(mixed.status, kCalcSyntaxError);
  EXPECT_EQ(mixed.trace, " CALC: Stack-Overrun");
  EXPECT_EQ(Eval("1+" + nested(25)).status, kCalcOk);
}

// Evaluation reads the stored result but does not write one: after $+1 gives 7, the next case
// still finds 6 and $*$ gives 36. The value is read once and reused, even when the formula names
// it twice.
TEST_F(Formula, LastResultFromTheResultFile) {
  StoreLastResult(6);
  const TOk cases[] = {
      {"$+1", "7"},
      {"$*$", "36"},
      {",", "6"},
      {". + 1", "7"},
  };
  for (const auto& c : cases) {
    host.reads = 0;
    ExpectOk(Eval(c.input), c);
    EXPECT_EQ(host.reads, 1) << "read once per evaluation: " << c.input;
  }
  // "." stands for the last result, so ".5" is two operands in a row.
  const TEval r = Eval(".5");
  EXPECT_EQ(r.status, kCalcSyntaxError);
  EXPECT_EQ(r.trace, " brackets");
}

TEST_F(Formula, LastResultFailures) {
  struct TCase {
    const char* dir;
    bool file;
    std::size_t size;
    const char* errors;
  };
  // The size limit is exact: a file of 61 bytes is refused although only the last byte of the
  // number is absent. With OFF, a file is placed under the name that joining "OFF" and the file
  // name would give, so the test fails if OFF is ever treated as a directory.
  const TCase cases[] = {
      {"", false, 0, " CALC.$$$"},    {"C:\\TMP\\", false, 0, " C:\\TMP\\CALC.$$$"},
      {"OFF", true, 62, " CALC.$$$"}, {"", true, 61, " CALC.$$$"},
      {"", true, 30, " CALC.$$$"},
  };
  for (const auto& c : cases) {
    host.files.clear();
    settings.ResultDir = c.dir;
    if (c.file) {
      const auto bytes = BuildResultFile(6);
      host.files[std::string(c.dir) == "OFF" ? "OFFCALC.$$$" : "CALC.$$$"].assign(
          bytes.begin(), bytes.begin() + static_cast<long>(c.size));
    }
    const TEval r = Eval("$+1");
    EXPECT_EQ(r.status, kCalcMathError) << c.dir << " " << c.size;
    EXPECT_EQ(r.trace, c.errors);
  }
  // Bytes that are no finite number are refused rather than shown.
  settings.ResultDir = "";
  // The number starts at byte 52, so bytes 60 and 61 are its last two and hold sign and exponent,
  // low byte first: together they read 0x7FFF.
  auto bytes = BuildResultFile(6);
  bytes[60] = 0xFF;
  bytes[61] = 0x7F;  // exponent all ones: infinity or NaN
  host.files["CALC.$$$"].assign(bytes.begin(), bytes.end());
  EXPECT_EQ(Eval("$").trace, " CALC.$$$");
}

// In a macro text, "&" takes the next argument from the input and "~n" repeats the nth one already
// taken. The text is inserted without brackets: MAC1 3+1 becomes 3+1*3+1 = 7, while MAC1 (3+1)
// gives 16. Square brackets only mark where an argument with blanks begins and ends, and are
// removed.
TEST_F(Formula, MacrosWithArguments) {
  host.env["MACRO1"] = "&*~1";
  host.env["MACRO"] = "2+&";
  host.env["MAKRO"] = "10*&";
  host.env["MACRO5"] = "&&&&&&&&+~7";
  host.env["MACRO6"] = "&~2+1";
  host.env["FOO2"] = "3*4";
  host.env["TWO"] = "2";
  // Written in lower case on purpose: the trace shows TWO*5, so the macro text is upper-cased
  // before it is read, and the name in it is then expanded in turn.
  host.env["DBL"] = "two*&";
  struct TMacroCase {
    const char* input;
    const char* shown;
    const char* trace;
    const char* rest = "";
  };
  const TMacroCase cases[] = {
      {"MAC1 3", "9", "3*3"},
      {"mac1 3", "9", "3*3"},
      {"MAC1 3+1", "7", "3+1*3+1"},
      {"MAC1 (3+1)", "16", "(3+1)*(3+1)"},
      {"MAC1 [3 +1]", "7", "3 +1*3 +1"},
      {"MAC1 [(3 + 1)]", "16", "(3 + 1)*(3 + 1)"},
      {"MAC1 3;4", "9", "3*3", "4"},
      {"(MAC1 3)", "9", "3*3"},
      {"MAC1 2 + MAC1 3", "13", "2*2| 3*3"},
      {"MAC 5", "7", "2+5"},
      {"MAK 2", "20", "10*2"},
      {"MAC5 1 2 3 4 5 6 7 8", "12345686", "12345678+8"},  // the eighth replaces the seventh
      {"FOO2+1", "13", "3*4"},
      {"\"FOO2\"+1", "13", "3*4"},
      {"DBL 5", "10", "TWO*5| 2"},
      {"POL 3 4", "5", "3 \xE9 4 ; 3 \xE8 4", " 3 \xE8 4"},
      {"REC 5 53.13010235416", "3", "5 REAL 53.13010235416 ; 5 IMAG 53.13010235416",
       " 5 IMAG 53.13010235416"},
  };
  for (const auto& c : cases) {
    const TEval r = Eval(c.input);
    EXPECT_EQ(r.status, kCalcOk) << c.input << " -> " << r.trace;
    EXPECT_EQ(FormatResult(r.value), c.shown) << c.input;
    EXPECT_EQ(r.trace, c.trace) << c.input;
    EXPECT_EQ(r.rest, c.rest) << c.input;
  }
  EXPECT_EQ(host.exits, 0);

  // "~" with a digit beyond the arguments rings the bell and inserts nothing.
  host.bells = 0;
  const TEval bell = Eval("MAC6 5");
  EXPECT_EQ(bell.status, kCalcOk);
  EXPECT_EQ(bell.trace, "5+1");
  EXPECT_EQ(host.bells, 1);
}

TEST_F(Formula, MacroFailuresShowTheTraceNotTheMessages) {
  host.env["MACRO1"] = "&*&";
  // The second "&" finds no argument left, so the expansion ends as "3*" and cannot be evaluated.
  // Once a macro has been expanded, its text is reported in place of the usual messages.
  const TEval r = Eval("MAC1 3");
  EXPECT_EQ(r.status, kCalcSyntaxError);
  EXPECT_EQ(r.trace, "3*");
  // A variable with empty text counts as not defined and gives the same message as an unknown
  // name.
  host.env["MACRO2"] = "";
  EXPECT_EQ(Eval("MAC2").trace, " function");
}

// "&" inserts the argument in full, 40 digits here, but the copy that "~1" repeats is limited to
// 31, so the two halves of the trace differ in length.
TEST_F(Formula, ArgumentKeepsThirtyOneCharactersExpansionTheWholeText) {
  host.env["MACRO1"] = "&+~1";
  const std::string digits(40, '1');
  const TEval r = Eval("MAC1 " + digits);
  EXPECT_EQ(r.trace, digits + "+" + digits.substr(0, 31));
  EXPECT_EQ(r.status, kCalcOk);
}

// Recursion is recognised by the first five characters of the name: ABCDEFG counts as naming
// itself when its text holds only ABCDE. The test host records the exit instead of ending the
// process, so the evaluator returns and reports kCalcEnded. The bell is part of the message and is
// not rung through the host.
TEST_F(Formula, MacroNamingItselfEndsTheProgram) {
  struct TCase {
    const char* var;
    const char* text;
    const char* input;
    const char* name;
  };
  const TCase cases[] = {
      {"FOO", "FOO+1", "FOO", "FOO"},
      {"MACRO3", "1+MAC3", "MAC3", "MAC3"},
      {"ABCDEFG", "ABCDE", "ABCDEFG", "ABCDE"},  // the name is the first 5 characters
  };
  for (const auto& c : cases) {
    host.env.clear();
    host.env[c.var] = c.text;
    host.exits = 0;
    host.bells = 0;
    const TEval r = Eval(c.input);
    EXPECT_EQ(host.exits, 1) << c.input;
    EXPECT_EQ(host.exitCode, 5);
    EXPECT_EQ(host.exitMessage, std::string("\a\r\nRekursion: ") + c.name + "\r\n");
    EXPECT_EQ(r.status, kCalcEnded);
    EXPECT_EQ(host.bells, 0);
  }
}

// Neither text contains its own name, so the check for a macro naming itself cannot catch these
// pairs, and without a further limit the expansion would never end. The test leaves open which of
// the two names the message gives.
TEST_F(Formula, MacrosExpandingEachOtherEndTheProgramLikeSelfRecursion) {
  struct TCase {
    const char* a;
    const char* b;
  };
  // A pair that never consumes input, and one whose buffer neither grows nor shrinks.
  const TCase cases[] = {{"BB", "AA"}, {"1+BB", "AA"}};
  for (const auto& c : cases) {
    host.env.clear();
    host.env["AA"] = c.a;
    host.env["BB"] = c.b;
    host.exits = 0;
    const TEval r = Eval("AA");
    EXPECT_EQ(host.exits, 1) << c.a;
    EXPECT_EQ(host.exitCode, 5);
    EXPECT_TRUE(host.exitMessage.starts_with("\a\r\nRekursion: ")) << host.exitMessage;
    EXPECT_EQ(r.status, kCalcEnded);
  }
}

// The limit applies to the expanded text and not to what was typed, since both inputs are far
// shorter than 255 characters. The exit code is the same as for recursion, but the message is
// empty, and that tells the two apart.
TEST_F(Formula, ExpansionBeyond255CharactersEndsTheProgram) {
  host.env["BIG"] = std::string(200, '1');
  const TEval fits = Eval("BIG+" + std::string(50, '1'));  // 200 + 51 characters
  EXPECT_EQ(host.exits, 0);
  EXPECT_EQ(fits.status, kCalcOk);
  const TEval r = Eval("BIG+" + std::string(60, '1'));  // 200 + 61 characters
  EXPECT_EQ(host.exits, 1);
  EXPECT_EQ(host.exitCode, 5);
  EXPECT_EQ(host.exitMessage, "");
  EXPECT_EQ(r.status, kCalcEnded);
}

}  // namespace
}  // namespace calc
