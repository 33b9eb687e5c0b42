#pragma once
// The result file CALC.$$$ (62 bytes: a text line, the end-of-text mark and
// the value as a 10-byte extended real), the display format of results, and
// the evaluation of a whole line of expressions.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "calc/CalcHost.h"
#include "calc/CalcSettings.h"
#include "calc/CalcTypes.h"
#include "machine/BString.h"

namespace calc {

inline constexpr std::string_view kResultFileName = "CALC.$$$";
inline constexpr std::size_t kResultTextSize = 52;
inline constexpr std::size_t kResultFileSize = 62;
inline constexpr std::size_t kResultLineMax = 60;

using TResultFileBytes = std::array<std::uint8_t, kResultFileSize>;

// x in scientific notation of width 23: blank or minus, one digit, full
// stop, 14 digits, "E", the exponent's sign and 4 digits.
std::string ScientificText(TExtended x);

// The display text of a value: fixed notation from 0.1 up to 1E8 (at most 13
// significant digits, trailing zeros dropped), engineering notation (an
// exponent that is a multiple of 3) outside.
std::string FormatResult(TExtended x);

// The full path of the result file (ResultDir + "CALC.$$$").
std::string ResultFilePath(const TCalcSettings& settings);

// The 62 bytes written for a value.
TResultFileBytes BuildResultFile(TExtended x);
// Whether 62 bytes of a result file are whole: the title, the text of the
// value its 10 value bytes hold, the end-of-text mark.
bool ResultFileWhole(std::span<const std::uint8_t, kResultFileSize> bytes);

// Writes the result file unless ResultDir is "OFF". Failures are silent. An
// existing longer file keeps its bytes beyond the 62 written.
void WriteLastResult(TExtended x, const TCalcSettings& settings, TCalcHost& host);

// The value of "$": the 10 bytes at offset 52 of the result file, read at
// most once per evaluation (the cache). A disabled, missing or short file,
// bytes that are no finite number, or a file whose value bytes disagree with
// its text (a torn write of another program) is a math error, value 0.
struct TLastResultCache {
  TExtended value = 0;
  bool valid = false;
};
TExtended ReadLastResult(const TCalcSettings& settings, TCalcHost& host, TCalcErrors& errors,
                         TLastResultCache& cache);

// Evaluates every ";"-separated expression of a line up to the first
// failure; successful results (with their expansion trace in brackets) and
// "*ERROR*" + messages are joined with "; ", every success is written to the
// result file, and only the last 60 characters of the text are kept.
machine::LineStr EvaluateLine(std::string_view line, const TCalcSettings& settings, TCalcHost& host);

}  // namespace calc
