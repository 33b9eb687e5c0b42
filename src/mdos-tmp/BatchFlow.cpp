/*
 * Carries out the batch commands that print, branch, loop, jump and change variables. The handlers
 * that take a tail get the text after the command word and parse it themselves. IF and FOR cut
 * their own syntax away and give the rest to ExecuteCommand. GOTO moves the line counter of the
 * top frame of stack_; a missing label, like a confirmed Ctrl-C in PAUSE, sets abort_, which FOR
 * checks before each round. SET, PATH and PROMPT all store through SetVariable, which limits the
 * room.
 */
#include "mdos-tmp/CommandProcessor.h"


#include "mdos-tmp/CommandText.h"

namespace tmp {

using namespace detail;


void TCommandProcessor::CmdEcho(std::string_view tail) {
  if (tail.empty() || TrimView(tail).empty()) {
    Line(echo_ ? "ECHO is on" : "ECHO is off");
    return;
  }
  // One separator is dropped and the rest printed as it stands: "ECHO." prints an empty line, and
  // "ECHO.ON" prints "ON", because ON and OFF only switch after a blank or tab.
  char sep = tail.front();
  std::string_view rest = tail.substr(1);
  if (sep == ' ' || sep == '\t') {
    std::string u = UpperText(TrimView(rest));
    if (u == "ON") {
      echo_ = true;
      return;
    }
    if (u == "OFF") {
      echo_ = false;
      return;
    }
  }
  Line(rest);
}


void TCommandProcessor::CmdIf(std::string_view tail) {
  std::string_view s = TrimView(tail);
  bool negate = false;
  std::string_view save = s;
  std::string_view w = NextWord(s);
  if (UpperText(w) == "NOT") {
    negate = true;
    // save keeps the start of the condition, since NextWord moves s on; the "==" form is parsed
    // again from there.
    save = s;
    w = NextWord(s);
  }
  std::string uw = UpperText(w);
  bool cond = false;
  if (uw == "ERRORLEVEL") {
    int n = 0;
    if (!ParseNumber(NextWord(s), n)) {
      Line("Syntax error");
      return;
    }
    // True for n and all higher levels, so a batch that tells levels apart has to test the highest
    // first.
    cond = errorLevel_ >= n;
  } else if (uw == "EXIST") {
    std::string_view name = NextWord(s);
    if (name.empty()) {
      Line("Syntax error");
      return;
    }
    std::string n(name);
    std::string un = UpperText(n);
    if (un == "NUL" || un.ends_with("\\NUL") || un.ends_with(":NUL")) {
      // "C:\WORK\NUL" leaves "C:\WORK\", whose attributes are asked for without the backslash. The
      // root "C:\" passes by its form alone.
      std::string d = n.substr(0, n.size() - 3);
      std::uint8_t attr = 0;
      cond = d.empty() || d.back() == ':' || (host_.GetAttr(d.substr(0, d.size() - 1), attr) == 0 &&
                                              (attr & kAttrDir)) || d == "\\" || (d.size() == 3 && d[1] == ':');
    } else if (HasWild(n)) {
      std::vector<TFound> found;
      cond = host_.Find(n, kAttrHidden | kAttrSystem, found) == 0 && !found.empty();
    } else {
      std::uint8_t attr = 0;
      cond = host_.GetAttr(n, attr) == 0 && !(attr & kAttrDir);
    }
  } else {
    s = save;
    std::size_t eq = s.find("==");
    if (eq == std::string_view::npos) {
      Line("Syntax error");
      return;
    }
    // The left side may hold no blank and the right side ends at the first one; what follows is
    // the command. Case counts, so "a==A DIR" runs nothing.
    std::string_view left = TrimView(s.substr(0, eq));
    std::string_view after = s.substr(eq + 2);
    while (!after.empty() && (after.front() == ' ' || after.front() == '\t')) after.remove_prefix(1);
    std::size_t e = 0;
    while (e < after.size() && after[e] != ' ' && after[e] != '\t') ++e;
    std::string_view right = after.substr(0, e);
    if (left.empty() || right.empty() || left.find_first_of(" \t") != std::string_view::npos) {
      Line("Syntax error");
      return;
    }
    cond = left == right;
    s = TrimView(after.substr(e));
  }
  if (s.empty()) {
    Line("Syntax error");
    return;
  }
  if (cond != negate) ExecuteCommand(s);
}

void TCommandProcessor::CmdFor(std::string_view tail) {
  // FOR %V IN (set) DO command
  std::string_view s = TrimView(tail);
  std::string_view var = NextWord(s);
  std::string_view in = NextWord(s);
  if (var.size() != 2 || var[0] != '%' || UpperText(in) != "IN" || s.empty() || s.front() != '(') {
    Line("Syntax error");
    return;
  }
  std::size_t close = s.find(')');
  if (close == std::string_view::npos) {
    Line("Syntax error");
    return;
  }
  std::string_view set = s.substr(1, close - 1);
  s = TrimView(s.substr(close + 1));
  std::string_view doWord = NextWord(s);
  if (UpperText(doWord) != "DO" || s.empty()) {
    Line("Syntax error");
    return;
  }
  // The list is complete before the first command runs, so files the commands create or delete do
  // not change the rounds. A wildcard without a match adds no round.
  std::vector<std::string> items;
  for (const std::string& word : SplitBatchArgs(set)) {
    if (!HasWild(word)) {
      items.push_back(word);
      continue;
    }
    std::vector<TFound> found;
    if (host_.Find(word, 0, found) == 0)
      for (const TFound& f : found) items.push_back(JoinPath(DirPart(word), f.name));
  }
  std::string command(s);
  for (const std::string& item : items) {
    if (abort_ || exit_ || Interrupted()) break;
    std::string line;
    for (std::size_t i = 0; i < command.size(); ++i) {
      // The letter must match in case too, and an inserted item is not scanned again.
      if (command[i] == '%' && i + 1 < command.size() && command[i + 1] == var[1]) {
        line += item;
        ++i;
      } else {
        line.push_back(command[i]);
      }
    }
    ExecuteCommand(line);
  }
}

void TCommandProcessor::CmdGoto(std::string_view tail) {
  if (stack_.empty()) return;
  std::string target = GotoTarget(tail);
  // LabelOf gives "" for a line that is no label, so an empty target would match the first
  // ordinary line.
  if (target.empty()) {
    Line("Label not found");
    abort_ = true;
    return;
  }
  TFrame& f = stack_.back();
  for (std::size_t i = 0; i < f.lines.size(); ++i) {
    if (LabelOf(f.lines[i]) == target) {
      // The search starts at the top, so the first of two equal labels wins. Execution goes on
      // after the label line.
      f.pc = i + 1;
      return;
    }
  }
  Line("Label not found");
  abort_ = true;
}

void TCommandProcessor::CmdSet(std::string_view tail) {
  std::string_view s = tail;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  if (s.empty()) {
    for (const auto& [k, v] : env_.Vars()) Line(k + "=" + v);
    return;
  }
  std::size_t eq = s.find('=');
  if (eq == std::string_view::npos || eq == 0) {
    Line("Syntax error");
    return;
  }
  // Nothing is trimmed around "=": blanks there become part of the name or the value.
  SetVariable(s.substr(0, eq), s.substr(eq + 1));
}

void TCommandProcessor::SetVariable(std::string_view name, std::string_view value) {
  std::size_t before = env_.Size();
  // The room counts from what the processor was given at its start.
  if (!envBase_) envBase_ = before;
  // A variable takes its name, its value and 2 more. Changing A=1 to A=123 gives back 4 and takes
  // 6, so the total grows by 2. An empty value takes nothing, and a change that does not grow the
  // total is accepted even above the limit.
  std::size_t old = env_.Has(name) ? UpperText(name).size() + env_.Get(name).size() + 2 : 0;
  std::size_t after = before - old + (value.empty() ? 0 : name.size() + value.size() + 2);
  if (after > before && after > *envBase_ + TEnvironment::kMaxSize) {
    Line("Out of environment space");
    return;
  }
  env_.Set(name, value);
}

void TCommandProcessor::CmdPath(std::string_view tail) {
  std::string_view s = tail;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '=')) s.remove_prefix(1);
  s = TrimView(s);
  if (s.empty()) {
    std::string p = env_.Get("PATH");
    Line(p.empty() ? std::string("No Path") : "PATH=" + p);
    return;
  }
  // "PATH ;" stores an empty path, while PATH alone only shows the present one.
  SetVariable("PATH", s == ";" ? std::string() : UpperText(s));
}

void TCommandProcessor::CmdPrompt(std::string_view tail) {
  std::string_view s = tail;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '=')) s.remove_prefix(1);
  SetVariable("PROMPT", s);
}

void TCommandProcessor::CmdPause() {
  host_.Write("Press any key to continue . . .");
  int k = ReadInputKey();
  host_.Write("\r\n");
  // Key 3 is Ctrl-C. Outside a batch it counts as any other key.
  if (k == 3 && !stack_.empty() && AskTerminate()) abort_ = true;
}
}  // namespace tmp
