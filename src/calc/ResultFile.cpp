/*
 * Turns lines of expressions into display text and keeps the latest value in a small file.
 * EvaluateLine drives the work: each success is formatted, then stored, before the next expression
 * is evaluated. The stored record holds the value twice, as text and as binary, and the read path
 * rebuilds the text from the binary half to detect a mismatch. ScientificText serves both the
 * stored text and the engineering display, so its fixed column layout matters to both.
 */
#include "calc/ResultFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "calc/Extended80.h"
#include "calc/Formula.h"

namespace calc {

namespace {

// Its 28 characters, the 23 of ScientificText and the end mark add up to kResultTextSize (52);
// BuildResultFile indexes the text on that basis, so a change of length must change the constant
// too.
constexpr std::string_view kResultTitle = "Last result of ZELK2-CALC  =";

// x with `decimals` digits after the full stop, rounded.
std::string FixedText(TExtended x, int decimals) {
  char buf[6000];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

// With keepAfterStop 0, "2.000" becomes "2"; with 1 it becomes "2.0". Text without a stop is left
// alone, so the zeros of "100" survive.
void StripTrailingZeros(std::string& mantissa, std::size_t keepAfterStop) {
  const auto stop = mantissa.find('.');
  if (stop == std::string::npos) return;
  while (mantissa.size() > stop + 1 + keepAfterStop && mantissa.back() == '0') mantissa.pop_back();
  if (keepAfterStop == 0 && mantissa.back() == '.') mantissa.pop_back();
}

}  // namespace

std::string ScientificText(TExtended x) {
  if (!std::isfinite(x)) return " 0.00000000000000E+0000";
  if (x == 0) x = 0;  // no minus sign for a negative zero
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 14);
  const std::string s(buf, r.ptr);  // d.ddddddddddddddde+XX
  const auto e = s.find('e');
  const std::string mantissa = s.substr(0, e);
  const char expSign = s[e + 1];
  // The library writes at least two exponent digits; padding to four keeps the width constant.
  std::string expDigits = s.substr(e + 2);
  while (expDigits.size() < 4) expDigits.insert(expDigits.begin(), '0');
  return std::string(1, std::signbit(x) ? '-' : ' ') + mantissa + 'E' + expSign + expDigits;
}

std::string FormatResult(TExtended x) {
  if (x == 0) return "0";
  std::string out;
  const TExtended ax = std::fabs(x);
  if (ax >= 0.1L && ax < 100000000.0L) {
    // Each decade above 1 costs one decimal: 125.5 is scaled twice, so d is 10 and 3 + 10 digits
    // make 13.
    int d = 12;
    TExtended y = x;
    while (std::fabs(y) >= 10 && d >= 5) {
      y = y * 0.1L;
      --d;
    }
    out = FixedText(x, d);
    StripTrailingZeros(out, 0);
  } else {
    std::string s = ScientificText(x);
    // Columns 15 and 16 are the last two of 14 decimals; afterwards "E" stands at 15 and the
    // exponent's sign at 16, where atoi starts.
    s.erase(15, 2);  // 13 significant digits, the last two dropped unrounded
    const char sign = s[0];
    std::string mantissa = s.substr(1, 14);  // d.dddddddddddd
    int e = std::atoi(s.c_str() + 16);       // after "E"
    int g = e % 3;                           // with the sign of e
    if (g != 0) {
      // The remainder must be 0 to 2 because the stop only moves right: for 3.5E-7, g goes from -1
      // to 2, giving 350.0E-9.
      if (e < 0) g += 3;
      mantissa.erase(1, 1);
      mantissa.insert(static_cast<std::size_t>(1 + g), 1, '.');
      e -= g;
    }
    StripTrailingZeros(mantissa, 1);
    out = std::string(1, sign) + mantissa + 'E' + (e < 0 ? '-' : '+') + std::to_string(std::abs(e));
  }
  if (!out.empty() && out[0] == ' ') out.erase(0, 1);
  return out;
}

std::string ResultFilePath(const TCalcSettings& settings) {
  return std::string(settings.ResultDir.view()) + std::string(kResultFileName);
}

TResultFileBytes BuildResultFile(TExtended x) {
  TResultFileBytes b{};
  const std::string text = std::string(kResultTitle) + ScientificText(x) + '\x1A';
  for (std::size_t i = 0; i < kResultTextSize; ++i) b[i] = static_cast<std::uint8_t>(text[i]);
  const TExtendedBytes v = EncodeExtended(x);
  for (std::size_t i = 0; i < v.size(); ++i) b[kResultTextSize + i] = v[i];
  return b;
}

bool ResultFileWhole(std::span<const std::uint8_t, kResultFileSize> bytes) {
  TExtendedBytes raw{};
  std::copy(bytes.begin() + kResultTextSize, bytes.end(), raw.begin());
  // The text depends on the value alone, so rebuilding it from the value bytes exposes a record
  // whose halves differ.
  const TResultFileBytes expected = BuildResultFile(DecodeExtended(raw));
  return std::equal(bytes.begin(), bytes.begin() + kResultTextSize, expected.begin());
}

void WriteLastResult(TExtended x, const TCalcSettings& settings, TCalcHost& host) {
  if (settings.ResultFileOff()) return;
  const TResultFileBytes bytes = BuildResultFile(x);
  host.WriteFileStart(ResultFilePath(settings), bytes);  // failures are silent
}

TExtended ReadLastResult(const TCalcSettings& settings, TCalcHost& host, TCalcErrors& errors,
                         TLastResultCache& cache) {
  if (cache.valid) return cache.value;
  if (settings.ResultFileOff()) {
    errors.Math(kResultFileName);
    return 0;
  }
  const std::string path = ResultFilePath(settings);
  TResultFileBytes whole{};
  std::size_t got = 0;
  if (!host.ReadFileAt(path, 0, whole, got)) {
    errors.Math(path);
    return 0;
  }
  TExtendedBytes raw{};
  std::copy(whole.begin() + kResultTextSize, whole.end(), raw.begin());
  const TExtended v = got >= whole.size() ? DecodeExtended(raw) : TExtended{0};
  if (got < whole.size() || !std::isfinite(v) || !ResultFileWhole(whole)) {
    errors.Math(kResultFileName);
    return 0;
  }
  // Only a good value is cached; after a failure the next call tries again and reports again.
  cache.value = v;
  cache.valid = true;
  return v;
}

machine::LineStr EvaluateLine(std::string_view line, const TCalcSettings& settings, TCalcHost& host) {
  machine::Str255 rest(line);
  std::string out;
  std::string_view separator;
  // Declared outside the loop so that all expressions of the line draw on one budget, while each
  // gets a fresh trace.
  TExpansionBudget budget;
  int status = kCalcOk;
  do {
    machine::Str255 trace;
    const TExtended value = EvaluateExpression(settings, host, rest, trace, status, &budget);
    out += separator;
    if (status == kCalcOk) {
      if (!trace.empty()) out += "[" + trace.str() + "] ";
      out += FormatResult(value);
      WriteLastResult(value, settings, host);
    } else {
      out += "*ERROR*" + trace.str();
    }
    // A failed expression leaves rest unchanged, so without the status test the loop would repeat
    // it.
    separator = "; ";
  } while (!rest.empty() && status == kCalcOk);
  if (out.size() > kResultLineMax) out.erase(0, out.size() - kResultLineMax);
  return machine::LineStr(out);
}

}  // namespace calc
