/*
 * Evaluates one formula with a table-driven shift-reduce parser. Run upper-cases the text into a
 * buffer and pulls tokens through NextToken, while ReadToken cuts them off the front or puts a
 * macro's expansion there and has the reading repeated. Action decides whether Run shifts the
 * token with its value or calls Reduce, which computes at once through ApplyOperator or
 * ApplyFunction. Math errors let the parse go on; a syntax error stops it. Text behind a ";" goes
 * back to the caller for the next call. An evaluator serves a single Run, because its stack and
 * errors are not reset.
 */
#include "calc/Formula.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "calc/ResultFile.h"

namespace calc {

namespace {

// Terminal classes of the grammar.
enum class TKind : std::uint8_t {
  Number,
  Function,
  AddOp,
  // Apart from AddOp because it can also begin an operand, as in 2^-3.
  Minus,
  Star,
  MulOp,
  Caret,
  LParen,
  RParen,
  End,
  Bad,
  Again,  // a macro was expanded into the buffer: read from there (never a lookahead)
};

// Left sides of the grammar rules.
enum class TSymbol : std::uint8_t { E, T, F, U, V, P };

// length is the number of stack entries a reduction pops.
struct TRule {
  TSymbol lhs;
  int length;
};
// Rules 1..14 (index 0 unused).
constexpr std::array<TRule, 15> kRules = {{
    {TSymbol::E, 0},
    {TSymbol::E, 3},  // 1  E -> E addop T
    {TSymbol::E, 3},  // 2  E -> E - T
    {TSymbol::E, 1},  // 3  E -> T
    {TSymbol::T, 3},  // 4  T -> T * F
    {TSymbol::T, 3},  // 5  T -> T mulop F
    {TSymbol::T, 1},  // 6  T -> F
    {TSymbol::F, 3},  // 7  F -> U ^ F
    {TSymbol::F, 1},  // 8  F -> U
    {TSymbol::U, 2},  // 9  U -> - V
    {TSymbol::U, 1},  // 10 U -> V
    {TSymbol::V, 1},  // 11 V -> P
    {TSymbol::P, 3},  // 12 P -> ( E )
    {TSymbol::P, 1},  // 13 P -> NUMBER
    {TSymbol::P, 4},  // 14 P -> FUNCTION ( E )
}};

struct TAction {
  // An empty TAction is an Error. n is the next state for Shift and the rule number for Reduce.
  enum TType : std::uint8_t { Error, Shift, Reduce, Accept } type = Error;
  int n = 0;
};
constexpr TAction Shift(int s) { return {TAction::Shift, s}; }
constexpr TAction Reduce(int r) { return {TAction::Reduce, r}; }

// The action and goto tables, laid out like their tables.
// clang-format off

// The entry of the states that expect an operand.
TAction ActionAs0(TKind k) {
  switch (k) {
    case TKind::Number: return Shift(10);
    case TKind::Function: return Shift(11);
    case TKind::LParen: return Shift(9);
    case TKind::Minus: return Shift(5);
    default: return {};
  }
}

// States that hold a complete right side reduce whatever the lookahead is; a wrong token is then
// found in a later state, before it could be shifted.
TAction Action(int state, TKind k) {
  switch (state) {
    case 0: case 9: case 12: case 13: case 14: case 15: case 16: case 20:
      return ActionAs0(k);
    case 1:
      if (k == TKind::End) return {TAction::Accept, 0};
      if (k == TKind::AddOp) return Shift(12);
      if (k == TKind::Minus) return Shift(13);
      return {};
    case 2: case 21: case 22:
      // Shifting here before the sum is reduced gives * and the mulops their precedence: in 1+2*3
      // state 21 holds the 2, sees the star and waits.
      if (k == TKind::Star) return Shift(14);
      if (k == TKind::MulOp) return Shift(15);
      return Reduce(state == 2 ? 3 : state == 21 ? 1 : 2);
    case 3: return Reduce(6);
    // Shifting another ^ before reducing makes powers group from the right: 2^3^2 is 2^9 = 512.
    case 4: return k == TKind::Caret ? Shift(16) : Reduce(8);
    case 5:
      // After a sign there is no entry for a second one, so --2 is an error while 3--2 is 5. The
      // sign binds tighter than ^: -2^2 is (-2)^2 = 4.
      if (k == TKind::Number) return Shift(10);
      if (k == TKind::Function) return Shift(11);
      if (k == TKind::LParen) return Shift(9);
      return {};
    case 6: return Reduce(10);
    case 8: return Reduce(11);
    case 10: return Reduce(13);
    // A function name must be followed by a bracket; SIN 30 is an error.
    case 11: return k == TKind::LParen ? Shift(20) : TAction{};
    case 17: return Reduce(9);
    // State 19 is inside plain brackets and 28 inside a function's; they differ in the rule that
    // the closing bracket leads to, 12 or 14.
    case 19: case 28:
      if (k == TKind::AddOp) return Shift(12);
      if (k == TKind::Minus) return Shift(13);
      if (k == TKind::RParen) return Shift(state == 19 ? 27 : 29);
      return {};
    case 23: return Reduce(4);
    case 24: return Reduce(5);
    case 25: return Reduce(7);
    case 27: return Reduce(12);
    case 29: return Reduce(14);
    default: return {};
  }
}

// The state after reducing to `lhs` with `state` on top; -1 where the table
// has no entry (which the action table never leads to).
int Goto(int state, TSymbol lhs) {
  switch (lhs) {
    case TSymbol::E:
      return state == 0 ? 1 : state == 9 ? 19 : state == 20 ? 28 : -1;
    case TSymbol::T:
      if (state == 0 || state == 9 || state == 20) return 2;
      return state == 12 ? 21 : state == 13 ? 22 : -1;
    case TSymbol::F:
      if (state == 0 || state == 9 || state == 12 || state == 13 || state == 20) return 3;
      return state == 14 ? 23 : state == 15 ? 24 : state == 16 ? 25 : -1;
    case TSymbol::U:
      switch (state) {
        case 0: case 9: case 12: case 13: case 14: case 15: case 16: case 20: return 4;
        default: return -1;
      }
    case TSymbol::V:
      switch (state) {
        case 0: case 9: case 12: case 13: case 14: case 15: case 16: case 20: return 6;
        case 5: return 17;
        default: return -1;
      }
    case TSymbol::P:
      switch (state) {
        case 0: case 5: case 9: case 12: case 13: case 14: case 15: case 16: case 20: return 8;
        default: return -1;
      }
  }
  return -1;
}

// clang-format on

constexpr std::array<std::string_view, 25> kFunctionKeywords = {
    "ABS", "ASIN", "ACOS", "ATAN", "ARC", "COSH", "COS", "EXP", "LN",  "ROUND", "RNDG", "SINH", "SIN",
    "DEG", "SQRT", "SQR",  "FRAC", "REG", "TANH", "TAN", "LOG", "GOL", "SIGN",  "PLUS", "INT",
};

struct TOperatorKeyword {
  std::string_view text;
  TKind kind;
  TCalcOp op;
};
constexpr std::array<TOperatorKeyword, 10> kOperatorKeywords = {{
    {"AND", TKind::AddOp, TCalcOp::And},
    {"OR", TKind::AddOp, TCalcOp::Or},
    {"DIAG", TKind::MulOp, TCalcOp::Diag},
    {"RMOD", TKind::MulOp, TCalcOp::RMod},
    {"MOD", TKind::MulOp, TCalcOp::Mod},
    {"PAR", TKind::AddOp, TCalcOp::Par},
    {"QAR", TKind::AddOp, TCalcOp::Qar},
    {"REAL", TKind::MulOp, TCalcOp::Real},
    {"IMAG", TKind::MulOp, TCalcOp::Imag},
    {"PHI", TKind::MulOp, TCalcOp::Phi},
}};

// Built-in macros: POL a b (magnitude; angle) and REC v alpha (the two
// components). E9h is the DIAG sign, E8h the PHI sign.
constexpr std::string_view kPolMacro = "& \xE9 & ; ~1 \xE8 ~2";
// REC 5 53.13 becomes "5 REAL 53.13 ; 5 IMAG 53.13". The ";" ends the first expression, and the
// second is left for the next call.
constexpr std::string_view kRecMacro = "& REAL & ; ~1 IMAG ~2";

constexpr std::string_view kAngleMessage =
    "n\xF8"
    "59'59\"";  // n°59'59"
constexpr std::string_view kQuoteMessage = "\"..\"";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

class TEvaluator {
 public:
  TEvaluator(const TCalcSettings& settings, TCalcHost& host, TExpansionBudget& budget)
      : settings_(settings), host_(host), budget_(budget) {}

  TExtended Run(machine::Str255& text, machine::Str255& trace, int& status);

 private:
  // name holds five characters, enough for the longest keyword, ROUND.
  struct TLookahead {
    TKind kind = TKind::End;
    TExtended value = 0;
    machine::BString<5> name;
    TCalcOp op = TCalcOp::Add;
  };

  // ---- buffer ----
  char Front() const { return buffer_.empty() ? '\0' : buffer_[0]; }
  // Gives '\0' past the end, which is neither letter nor digit, so scanning loops stop there
  // without a test of their own.
  char At(std::size_t i) const { return i < buffer_.size() ? buffer_[i] : '\0'; }
  void Drop(std::size_t n) {
    // The view points into buffer_ itself, so the rest is copied out before buffer_ is
    // overwritten.
    machine::Str255 rest(buffer_.view().substr(std::min(n, buffer_.size())));
    buffer_ = rest;
  }
  void PutFront(std::string_view s) {
    std::string joined(s);
    joined += buffer_.view();
    buffer_ = joined;
  }
  bool StartsWith(std::string_view s) const { return buffer_.view().starts_with(s); }

  // ---- lexer ----
  TKind NextToken();
  TKind ReadToken();
  TKind Token(TKind kind, TExtended value = 0) {
    la_.kind = kind;
    la_.value = value;
    return kind;
  }
  TKind Op(TKind kind, TCalcOp op) {
    la_.op = op;
    return Token(kind);
  }
  TKind ReadNumber();
  TKind ReadWord();
  TKind ReadQuotedMacro();
  TKind ExpandMacro(std::string_view name, std::string_view text);
  void ReadArgument(machine::BString<31>& arg, std::string& r);
  TKind EndProgram(std::string_view message);

  // ---- parser ----
  void Push(const TCalcToken& t);
  void Reduce(int rule);

  const TCalcSettings& settings_;
  TCalcHost& host_;
  TExpansionBudget& budget_;
  TCalcErrors errors_;
  machine::Str255 buffer_;
  machine::Str255 trace_;
  // Set by the first expansion; after a failure Run then gives back the trace in place of the
  // error text.
  bool expanded_ = false;
  // Needed for hosts whose Exit returns: it stops both ReadToken and the loop in Run.
  bool ended_ = false;
  TLastResultCache cache_;
  std::array<TCalcToken, kCalcStackSize> stack_{};
  // Index of the next free entry. Run's start entry at index 0 is never popped.
  int depth_ = 0;
  TLookahead la_;
};

TKind TEvaluator::EndProgram(std::string_view message) {
  ended_ = true;
  host_.Exit(5, message);
  return Token(TKind::End);
}

// Reads tokens until one is not a macro expansion. A loop rather than a
// recursion, so that long chains of expansions cost no stack.
TKind TEvaluator::NextToken() {
  TKind k = TKind::Again;
  while (k == TKind::Again) k = ReadToken();
  return k;
}

TKind TEvaluator::ReadToken() {
  // Clears the name and operator of the token before, which Token alone would leave in place.
  la_ = TLookahead{};
  if (ended_ || buffer_.empty()) return Token(TKind::End);
  std::size_t blanks = 0;
  while (blanks < buffer_.size() && buffer_[blanks] == ' ') ++blanks;
  Drop(blanks);
  if (buffer_.empty()) return Token(TKind::End);
  const char c = Front();
  if (IsDigit(c)) return ReadNumber();
  if (IsLetter(c)) return ReadWord();

  // Numbers and words stay in the buffer for their readers; a single sign is removed here, so the
  // cases below see what follows it.
  Drop(1);
  // clang-format off
  switch (static_cast<unsigned char>(c)) {
    case '+': return Op(TKind::AddOp, TCalcOp::Add);
    case '-': return Op(TKind::Minus, TCalcOp::Subtract);
    case '*': return Op(TKind::Star, TCalcOp::Multiply);
    case '/': return Op(TKind::MulOp, TCalcOp::Divide);
    case '%': return Op(TKind::MulOp, TCalcOp::Percent);
    case '^': return Op(TKind::Caret, TCalcOp::Power);
    case '(': return Token(TKind::LParen);
    case ')': return Token(TKind::RParen);
    case '|': return Op(TKind::AddOp, TCalcOp::Or);
    case '\\': return Op(TKind::MulOp, TCalcOp::Mod);
    case '#': return Op(TKind::AddOp, TCalcOp::Par);
    case 0xE9: return Op(TKind::MulOp, TCalcOp::Diag);  // Theta
    case 0xE8: return Op(TKind::MulOp, TCalcOp::Phi);   // Phi
    // The ";" is already gone, and the text behind it stays in the buffer for Run to return.
    case ';': return Token(TKind::End);
    case 0xFD:  // superscript two: x² reads as x ^ 2
      // The blank keeps the 2 apart from a digit behind the sign, which would otherwise turn 2 and
      // 5 into 25.
      PutFront(buffer_.empty() ? "2" : "2 ");
      return Op(TKind::Caret, TCalcOp::Power);
    case 0xFB:  // square root sign, a function only right before "("
      if (Front() == '(') {
        la_.name = "SQRT";
        return Token(TKind::Function);
      }
      // No message is recorded here; the tables have no shift for Bad, so the parse ends with
      // "brackets".
      return Token(TKind::Bad);
    case 0xE3: return Token(TKind::Number, kPi);   // pi
    case 0xAB: return Token(TKind::Number, 0.5L);  // one half
    case 0xAC: return Token(TKind::Number, 0.25L); // one quarter
    // A separator that begins a token means the last result, so one half must be written 0.5, not
    // .5.
    case '$': case '.': case ',':
      return Token(TKind::Number, ReadLastResult(settings_, host_, errors_, cache_));
    case '"': return ReadQuotedMacro();
    default:
      errors_.Syntax(std::string_view(&c, 1));
      return Token(TKind::Bad);
  }
  // clang-format on
}

// Gathers the digits in the form ParseDecimal expects, with a comma turned into a full stop, then
// looks for a degree sign or a fraction sign right behind them. A second separator ends the
// number.
TKind TEvaluator::ReadNumber() {
  std::string text;
  bool separator = false;
  bool exponent = false;
  for (;;) {
    const char c = Front();
    if (IsDigit(c)) {
      text += c;
    } else if ((c == '.' || c == ',') && !separator) {
      separator = true;
      text += '.';
    } else {
      break;
    }
    Drop(1);
  }
  if (Front() == 'E') {
    exponent = true;
    text += 'E';
    Drop(1);
    if (Front() == '+' || Front() == '-') {
      text += Front();
      Drop(1);
    }
    // At most five exponent digits are taken; further ones stay in the buffer.
    for (int n = 0; n < 5 && IsDigit(Front()); ++n) {
      text += Front();
      Drop(1);
    }
  }
  TExtended v = 0;
  // The parse goes on with 0, so later errors are still collected; 1E9999 ends up here.
  if (!ParseDecimal(text, v)) {
    errors_.Math("number");
    v = 0;
  }

  const unsigned char next = static_cast<unsigned char>(Front());
  if (next == 0xF8) {  // degree sign
    Drop(1);
    if (!separator && !exponent) {
      // Minutes and seconds, while a minute or second mark is near.
      auto marks = [this] {
        const auto second = buffer_.view().find('"');
        const auto minute = buffer_.view().find('\'');
        return (second == std::string_view::npos ? 0 : second + 1) +
               (minute == std::string_view::npos ? 0 : minute + 1);
      };
      for (std::size_t p = marks(); p > 0 && p < 12; p = marks()) {
        std::size_t run = 0;
        while (IsDigit(At(run))) ++run;
        if (run == 0 || run > 2) {
          errors_.Math(kAngleMessage);
          break;
        }
        const int n = run == 1 ? At(0) - '0' : (At(0) - '0') * 10 + (At(1) - '0');
        if (n > 60) {
          errors_.Math(kAngleMessage);
          break;
        }
        const char mark = At(run);
        if (mark == '\'') {
          // 42 degrees 36'45" adds 36/60 = 0.6 here and 45/3600 = 0.0125 in the next round, giving
          // 42.6125.
          v += n / 60.0L;
          Drop(run + 1);
          continue;
        }
        if (mark == '"') {
          v += n / 3600.0L;
          Drop(run + 1);
        }
        // Reached after the seconds, which end an angle, or when the digits carry no mark; those
        // stay in the buffer.
        break;
      }
    }
    // Functions expect the current unit, so in radian mode the degrees are converted at once. The
    // sine of 30 written with a degree sign is 0.5 in both modes.
    if (settings_.AngleFactor == 1) v *= kPi / 180;
  } else if ((next == 0xAB || next == 0xAC) && !separator && !exponent) {  // one half, one quarter
    v += next == 0xAB ? 0.5L : 0.25L;
    Drop(1);
  }
  return Token(TKind::Number, v);
}

TKind TEvaluator::ReadWord() {
  // The first keyword that begins the buffer wins, so longer ones must stand before their
  // beginnings in the table: COSH before COS, SQRT before SQR.
  for (std::string_view kw : kFunctionKeywords) {
    if (StartsWith(kw)) {
      Drop(kw.size());
      la_.name = kw;
      return Token(TKind::Function);
    }
  }
  if (StartsWith("PI")) {
    Drop(2);
    return Token(TKind::Number, kPi);
  }
  // Keywords match without a blank behind them: 7MOD3 works, but a variable whose name begins with
  // a keyword cannot be reached without quotes.
  for (const auto& kw : kOperatorKeywords) {
    if (StartsWith(kw.text)) {
      Drop(kw.text.size());
      la_.name = kw.text;
      return Op(kw.kind, kw.op);
    }
  }
  // Tested before the environment, so R2 is the root of two here; the variable R2 is read through
  // REG(2).
  if (StartsWith("R2")) {
    Drop(2);
    return Token(TKind::Number, settings_.Root2);
  }
  if (StartsWith("R3")) {
    Drop(2);
    return Token(TKind::Number, std::sqrt(TExtended{3}));
  }
  if (StartsWith("MAC")) {
    const char d = At(3);
    if (IsDigit(d)) {
      const std::string name = std::string("MAC") + d;
      Drop(4);
      return ExpandMacro(name, host_.Env(std::string("MACRO") + d));
    }
    Drop(3);
    return ExpandMacro("MAC", host_.Env("MACRO"));
  }
  if (StartsWith("POL")) {
    Drop(3);
    return ExpandMacro("POL", kPolMacro);
  }
  if (StartsWith("REC")) {
    Drop(3);
    return ExpandMacro("REC", kRecMacro);
  }
  if (StartsWith("MAK")) {
    Drop(3);
    return ExpandMacro("MAK", host_.Env("MAKRO"));
  }
  std::size_t run = 0;
  while (IsLetter(At(run)) || IsDigit(At(run))) ++run;
  const std::string name(buffer_.view().substr(0, run));
  // A single letter is not looked up and reports "function", as an unset variable does.
  const std::string text = run > 1 ? host_.Env(name) : std::string();
  if (text.empty()) {
    errors_.Syntax("function");
    return Token(TKind::Bad);
  }
  Drop(run);
  return ExpandMacro(std::string_view(name).substr(0, 5), text);
}

// ReadToken has removed the opening quote. Quoted names skip the keyword tables, so variables
// named by a keyword or a single letter can be used. A missing closing quote is a math error, and
// the expansion still takes place.
TKind TEvaluator::ReadQuotedMacro() {
  std::size_t run = 0;
  while (IsLetter(At(run)) || IsDigit(At(run))) ++run;
  const std::string name(buffer_.view().substr(0, run));
  Drop(run);
  if (Front() == '"')
    Drop(1);
  else
    errors_.Math(kQuoteMessage);
  return ExpandMacro(std::string_view(name).substr(0, 5), name.empty() ? std::string() : host_.Env(name));
}

// One "&" argument from the front of the buffer, appended to r and arg.
void TEvaluator::ReadArgument(machine::BString<31>& arg, std::string& r) {
  int depth = 0;
  std::size_t blanks = 0;
  while (blanks < buffer_.size() && IsControlOrBlank(buffer_[blanks])) ++blanks;
  Drop(blanks);
  auto copy = [&](char c) {
    r += c;
    arg += c;
  };
  while (!buffer_.empty()) {
    const char c = Front();
    if (IsControlOrBlank(c) && depth <= 0) break;
    Drop(1);
    if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    } else if (c == '(') {
      ++depth;
      copy(c);
    } else if (c == ')') {
      // This bracket closes one opened before the macro, so it goes back to the buffer and ends
      // the argument.
      if (depth <= 0) {
        PutFront(" )");
        break;
      }
      --depth;
      copy(c);
    } else if (c == ';') {
      // Ends the argument even inside open brackets and stays in the buffer, where it ends the
      // expression.
      PutFront(" ;");
      depth = 0;
      break;
    } else {
      copy(c);
    }
    if (depth < 0) depth = 0;
  }
}

// Builds the expansion from left to right: "&" takes the next argument from the buffer, "~" with a
// digit repeats one already taken, and other characters are copied in upper case. The result is
// spliced in as plain text without brackets, so with MACRO set to 1+2, MAC*3 is 1+2*3 = 7.
TKind TEvaluator::ExpandMacro(std::string_view name, std::string_view text) {
  if (text.empty()) {
    errors_.Syntax("function");
    return Token(TKind::Bad);
  }
  const std::string recursion = "\a\r\nRekursion: " + std::string(name) + "\r\n";
  // Bounds the number of expansions, which also stops macros that name each other in a circle; the
  // name test further down sees direct recursion alone.
  if (budget_.left == 0) return EndProgram(recursion);
  --budget_.left;

  std::string r;  // the expansion, before it is cut to 255
  std::array<machine::BString<31>, 7> args{};
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = UpperAscii(text[i]);
    if (c == '&') {
      // From the eighth "&" on, the seventh slot is cleared and used again.
      if (count < args.size()) ++count;
      args[count - 1].clear();
      ReadArgument(args[count - 1], r);
    } else if (c == '~' && i + 1 < text.size() && IsDigit(text[i + 1])) {
      const auto d = static_cast<std::size_t>(text[++i] - '0');
      if (d >= 1 && d <= count)
        r += args[d - 1].view();
      else
        host_.Bell();
    } else {
      r += c;
    }
  }
  // A longer text would not fit the buffer and would lose its end, so the program ends instead.
  if (r.size() + buffer_.size() > 255) return EndProgram("");
  const machine::Str255 expansion(r);
  if (trace_.empty()) {
    trace_ = expansion;
  } else {
    trace_ += "| ";
    trace_ += expansion.view();
  }
  expanded_ = true;
  // Finds the name, cut to five characters for variables, anywhere in the expansion, even inside a
  // longer word or an argument. The trace is extended before this, so Run can still return it.
  if (!name.empty() && expansion.view().find(name) != std::string_view::npos) return EndProgram(recursion);
  PutFront(expansion);
  return TKind::Again;
}

void TEvaluator::Push(const TCalcToken& t) {
  // Reported as a syntax error so that Run stops; the token is dropped.
  if (depth_ >= kCalcStackSize) {
    errors_.Syntax("CALC: Stack-Overrun");
    return;
  }
  stack_[static_cast<std::size_t>(depth_++)] = t;
}

void TEvaluator::Reduce(int rule) {
  const TRule& r = kRules[static_cast<std::size_t>(rule)];
  depth_ -= r.length;
  // The popped entries stay in the array until Push overwrites the first of them, so they must be
  // read before it.
  const TCalcToken* s = &stack_[static_cast<std::size_t>(depth_)];  // the popped entries
  TExtended v = 0;
  switch (rule) {
    case 1:
    case 5:
      v = ApplyOperator(s[1].op, s[0].value, s[2].value, settings_, errors_);
      break;
    case 2:
      v = ApplyOperator(TCalcOp::Subtract, s[0].value, s[2].value, settings_, errors_);
      break;
    case 4:
      v = ApplyOperator(TCalcOp::Multiply, s[0].value, s[2].value, settings_, errors_);
      break;
    case 7:
      v = ApplyOperator(TCalcOp::Power, s[0].value, s[2].value, settings_, errors_);
      break;
    case 9:
      v = -s[1].value;
      break;
    case 12:
      v = s[1].value;
      break;
    case 14:
      v = ApplyFunction(s[0].name, s[2].value, settings_, host_, errors_);
      break;
    default:
      v = s[0].value;
      break;  // 3, 6, 8, 10, 11, 13
  }
  // The state uncovered by the pop, not the popped one, decides where the parse goes on.
  const int next = Goto(stack_[static_cast<std::size_t>(depth_ - 1)].state, r.lhs);
  if (next < 0) {
    errors_.Syntax("brackets");
    return;
  }
  TCalcToken t;
  t.value = v;
  t.state = static_cast<std::uint8_t>(next);
  Push(t);
}

TExtended TEvaluator::Run(machine::Str255& text, machine::Str255& trace, int& status) {
  // Starts from the caller's trace, so expansions of several expressions add up in it.
  trace_ = trace;
  std::string upper(text.view());
  for (char& c : upper) c = UpperAscii(c);
  buffer_ = upper;
  // The bottom entry, from whose state the parse starts.
  Push(TCalcToken{});

  bool accepted = false;
  NextToken();
  while (!ended_ && !errors_.HasSyntax()) {
    const TAction a = Action(stack_[static_cast<std::size_t>(depth_ - 1)].state, la_.kind);
    if (a.type == TAction::Shift) {
      TCalcToken t;
      t.value = la_.value;
      t.state = static_cast<std::uint8_t>(a.n);
      t.name = la_.name;
      t.op = la_.op;
      Push(t);
      // Stops before another token is read, which could expand a macro or end the program.
      if (errors_.HasSyntax()) break;
      // The next token is read after a shift alone; a reduction leaves the lookahead for the next
      // round.
      NextToken();
    } else if (a.type == TAction::Reduce) {
      Reduce(a.n);
    } else if (a.type == TAction::Accept) {
      accepted = true;
      break;
    } else {
      errors_.Syntax("brackets");
    }
  }

  if (ended_) {
    status = kCalcEnded;
    trace = trace_;
    return 0;
  }
  if (accepted && !errors_.Any()) {
    status = kCalcOk;
    // text changes on success alone: "2+3; 4*5" returns 5 and leaves " 4*5".
    text = buffer_;
    trace = trace_;
    return stack_[static_cast<std::size_t>(depth_ - 1)].value;
  }
  // A syntax error outranks math errors collected before it.
  status = errors_.HasSyntax() ? kCalcSyntaxError : kCalcMathError;
  trace = expanded_ ? trace_ : machine::Str255(errors_.Text());
  host_.Bell();
  return 0;
}

}  // namespace

TExtended EvaluateExpression(const TCalcSettings& settings, TCalcHost& host, machine::Str255& text,
                             machine::Str255& trace, int& status, TExpansionBudget* budget) {
  // Without a budget from the caller the limit covers this one call; a shared budget spans
  // several.
  TExpansionBudget local;
  TEvaluator evaluator(settings, host, budget ? *budget : local);
  return evaluator.Run(text, trace, status);
}

}  // namespace calc
