#pragma once
// The formula language: lexer, macro expansion and the table-driven parser
// (a 30-entry LR stack) that evaluates one expression of a line.

#include <cstdint>

#include "calc/Arithmetic.h"
#include "calc/CalcHost.h"
#include "calc/CalcSettings.h"
#include "calc/CalcTypes.h"
#include "machine/BString.h"

namespace calc {

// Status of EvaluateExpression.
enum : int {
  kCalcSyntaxError = 0,
  kCalcOk = 1,
  // The program was to end (a macro naming itself, an expansion beyond 255
  // characters, too many expansions). Seen only where the host's Exit returns.
  kCalcEnded = 5,
  kCalcMathError = 9,
};

// Entries of the parse stack, the bottom entry included.
inline constexpr int kCalcStackSize = 30;

// Macros that expand into each other (A into B, B into A) never name
// themselves, so the self-name test cannot stop them. Every line therefore
// has a budget of expansions; using it up ends the program like a macro that
// names itself. A line of 255 characters holds at most 127 macro names, so
// the bound only stops macros that keep expanding each other.
inline constexpr unsigned kMaxExpansionsPerLine = 1000;
struct TExpansionBudget {
  unsigned left = kMaxExpansionsPerLine;
};

// An entry of the parse stack: a value, the parser state, and the name of
// an operator or function token.
struct TCalcToken {
  TExtended value = 0;
  std::uint8_t state = 0;
  machine::BString<5> name;
  TCalcOp op = TCalcOp::Add;
};

// Evaluates the first expression of `text` (at most 255 characters).
//  status 1: the value; text := what followed the ";" that ended the
//            expression (empty when all was used); trace := expansion trace.
//  status 0 (syntax error) or 9 (math error only): 0; text unchanged;
//            trace := expansion trace, or the error messages (each after a
//            blank) when no macro was expanded; the bell sounds once.
// `trace` holds the trace so far on entry. `budget` carries the expansion
// budget across the expressions of a line (a fresh one when null).
TExtended EvaluateExpression(const TCalcSettings& settings, TCalcHost& host, machine::Str255& text,
                             machine::Str255& trace, int& status, TExpansionBudget* budget = nullptr);

}  // namespace calc
