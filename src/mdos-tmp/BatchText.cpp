/*
 * Holds the text rules by which a batch line becomes commands, without touching files or processor
 * state. ExpandBatchLine fills in parameters and variables, ParseCommandLine cuts a line into pipe
 * parts and takes out their redirections, and SplitCommandWord separates a command's name from its
 * tail. The two argument splitters then break up a tail, each with its own delimiters and its own
 * treatment of quotes. LabelOf and GotoTarget share one normal form, so that labels can be
 * compared as plain strings. The remaining functions format the prompt and judge or rewrite file
 * names.
 */
#include "mdos-tmp/BatchText.h"

#include <array>
#include <cctype>

#include "machine/dos/DosNames.h"

namespace tmp {

char UpperChar(char c) { return machine::DosUpper(c); }

std::string UpperText(std::string_view s) { return machine::DosUpperText(s); }

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Works in one pass from left to right, and inserted text is not scanned again: a parameter
// holding "%PATH%" stays as it is. A digit is tested before a name, so "%1" never waits for a
// closing percent sign.
std::string ExpandBatchLine(std::string_view line, const std::vector<std::string>& args, std::size_t shift,
                            const TEnvironment& env) {
  std::string out;
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c != '%') {
      out.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 >= line.size()) {  // a lone % at the end
      ++i;
      continue;
    }
    char n = line[i + 1];
    if (n == '%') {
      out.push_back('%');
      i += 2;
      continue;
    }
    if (n >= '0' && n <= '9') {
      // The shift moves %0 as well: with shift 1, %0 gives args[1] and %1 gives args[2].
      std::size_t k = shift + static_cast<std::size_t>(n - '0');
      if (k < args.size()) out += args[k];
      i += 2;
      if (out.size() >= kMaxExpandedLine) break;
      continue;
    }
    std::size_t close = line.find('%', i + 1);
    // Only the sign goes and the text after it stays: "50% off" becomes "50 off".
    if (close == std::string_view::npos) {  // no closing %: the % is dropped
      ++i;
      continue;
    }
    out += env.Get(line.substr(i + 1, close - i - 1));
    i = close + 1;
    if (out.size() >= kMaxExpandedLine) break;
  }
  // The checks above stop only after an insertion has passed the limit, and plain characters are
  // not checked at all, so the exact cut is made here.
  if (out.size() > kMaxExpandedLine) out.resize(kMaxExpandedLine);
  return out;
}

namespace {

bool IsBatchDelimiter(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '='; }

}  // namespace

// Runs of delimiters count as one, so no word is empty. An unclosed quote runs to the end of the
// tail.
std::vector<std::string> SplitBatchArgs(std::string_view tail) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && IsBatchDelimiter(tail[i])) ++i;
    if (i >= tail.size()) break;
    std::string w;
    bool quoted = false;
    while (i < tail.size() && (quoted || !IsBatchDelimiter(tail[i]))) {
      if (tail[i] == '"') quoted = !quoted;
      w.push_back(tail[i++]);
    }
    words.push_back(std::move(w));
  }
  return words;
}

// A pair of quotes with nothing inside gives an empty word, so callers must test for one before
// they use front() or back().
std::vector<std::string> SplitProgramArgs(std::string_view tail) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    if (i >= tail.size()) break;
    std::string w;
    bool quoted = false;
    while (i < tail.size() && (quoted || (tail[i] != ' ' && tail[i] != '\t'))) {
      if (tail[i] == '"')
        quoted = !quoted;
      else
        w.push_back(tail[i]);
      ++i;
    }
    words.push_back(std::move(w));
  }
  return words;
}

namespace {

// Reads a redirection target starting at i (blanks before it skipped).
bool ReadTarget(std::string_view s, std::size_t& i, std::string& target) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  // Quotes protect blanks and redirection signs within the name and are removed at the end. On
  // return i stands on the character that ended the name, where ParseOne goes on.
  std::size_t start = i;
  bool quoted = false;
  while (i < s.size()) {
    char c = s[i];
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ' ' || c == '\t' || c == '<' || c == '>' || c == '|')) break;
    ++i;
  }
  target = std::string(s.substr(start, i - start));
  std::erase(target, '"');
  return !target.empty();
}

// Takes redirections out wherever they stand: "SORT <A.TXT /R" gives the text "SORT /R" and the
// input A.TXT. When the same direction is given twice, the last target wins.
bool ParseOne(std::string_view part, bool beforePipe, TSimpleCommand& cmd) {
  std::string text;
  bool quoted = false;
  std::size_t i = 0;
  while (i < part.size()) {
    char c = part[i];
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == '>' || c == '<')) {
      // The blanks before a redirection belong to no one.
      while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
      std::string target;
      if (c == '>') {
        bool append = i + 1 < part.size() && part[i + 1] == '>';
        i += append ? 2 : 1;
        if (!ReadTarget(part, i, target)) return false;
        cmd.redirect.out = target;
        cmd.redirect.append = append;
      } else {
        ++i;
        if (!ReadTarget(part, i, target)) return false;
        cmd.redirect.in = target;
      }
      continue;
    }
    text.push_back(c);
    ++i;
  }
  // So do the blanks before a pipe.
  while (beforePipe && !text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  cmd.text = std::move(text);
  return true;
}

}  // namespace

// A sign within quotes does not split. An empty line is valid and gives one empty command, but an
// empty part beside a pipe is an error. After false, out may still hold the parts parsed before
// the bad one.
bool ParseCommandLine(std::string_view line, std::vector<TSimpleCommand>& out) {
  out.clear();
  std::vector<std::string_view> parts;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (!quoted && line[i] == '|') {
      parts.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(line.substr(start));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string_view p = parts[i];
    TSimpleCommand cmd;
    if (!ParseOne(p, i + 1 < parts.size(), cmd)) return false;
    if (parts.size() > 1 && TrimView(cmd.text).empty()) return false;
    out.push_back(std::move(cmd));
  }
  return true;
}

namespace {

// The names must be upper case and consist of letters only, because SplitCommandWord looks up the
// leading letters after turning them to upper case. The array size has to follow the list: a
// larger one would leave empty entries that match an empty name.
constexpr std::array<std::string_view, 33> kInternal = {
    "BREAK", "CALL",  "CD",    "CHDIR", "CLS",   "COPY",    "DATE",  "DEL",  "DIR",  "ECHO",  "ERASE",
    "EXIT",  "FOR",   "GOTO",  "IF",    "MD",    "MKDIR",   "PATH",  "PAUSE", "PROMPT", "RD",  "REM",
    "REN",   "RENAME", "RMDIR", "SET",  "SHIFT", "TIME",    "TYPE",  "VER",  "VERIFY", "VOL", "XATTRIB"};

// Characters that end an internal command's name.
bool EndsInternalName(char c) {
  // Path characters end the name too, so "CD\DOS" and "CD.." work without a blank. A digit does
  // not: "DIR2" is looked at as a program name.
  switch (c) {
    case ' ': case '\t': case '.': case '/': case '\\': case ',': case ';': case '=': case '+':
    case ':': case '"': case '[': case ']':
      return true;
    default:
      return false;
  }
}

bool EndsProgramName(char c) {
  // A dot, a colon and a backslash do not end the name, as they belong to a path such as
  // C:\DOS\EDIT.COM.
  return c == ' ' || c == '\t' || c == '/' || c == ',' || c == ';' || c == '=' || c == '+';
}

}  // namespace

bool IsInternalCommand(std::string_view upperName) {
  for (std::string_view n : kInternal)
    if (n == upperName) return true;
  return false;
}

// Tries a drive change first, then an internal command, then a program name. The tail keeps its
// leading separator, which CmdEcho needs to tell "ECHO ON" from "ECHO.ON".
TCommandWord SplitCommandWord(std::string_view line) {
  TCommandWord r;
  std::string_view s = line;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  if (s.empty()) return r;
  std::string_view t = TrimView(s);
  if (t.size() == 2 && t[1] == ':' && std::isalpha(static_cast<unsigned char>(t[0]))) {
    r.word = UpperText(t);
    r.driveChange = true;
    return r;
  }
  std::size_t n = 0;
  while (n < s.size() && std::isalpha(static_cast<unsigned char>(s[n]))) ++n;
  std::string letters = UpperText(s.substr(0, n));
  if (n > 0 && IsInternalCommand(letters) && (n == s.size() || EndsInternalName(s[n]))) {
    r.word = letters;
    r.tail = std::string(s.substr(n));
    r.internal = true;
    return r;
  }
  std::size_t e = 0;
  bool quoted = false;
  while (e < s.size() && (quoted || !EndsProgramName(s[e]))) {
    if (s[e] == '"') quoted = !quoted;
    ++e;
  }
  // "NAME;password": the password of a protected program file belongs to
  // the name, up to the next blank or switch.
  if (e + 1 < s.size() && s[e] == ';' && !EndsProgramName(s[e + 1])) {
    ++e;
    while (e < s.size() && !EndsProgramName(s[e])) ++e;
  }
  r.word = UpperText(s.substr(0, e));
  std::erase(r.word, '"');
  r.tail = std::string(s.substr(e));
  return r;
}

// Uses GotoTarget for the text after the colon so that both sides of a jump are cut and
// upper-cased alike. A lone ":" gives "", the same as no label.
std::string LabelOf(std::string_view line) {
  std::string_view s = TrimView(line);
  if (s.empty() || s.front() != ':') return {};
  return GotoTarget(s.substr(1));
}

std::string GotoTarget(std::string_view tail) {
  std::string_view s = tail;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == ':' || s.front() == '=' ||
                        s.front() == ',' || s.front() == ';'))
    s.remove_prefix(1);
  std::size_t e = 0;
  while (e < s.size() && !IsBatchDelimiter(s[e])) ++e;
  // LONGLABEL1 and LONGLABEL2 both become LONGLABE, so a jump to either finds whichever stands
  // first.
  return UpperText(s.substr(0, std::min<std::size_t>(e, 8)));
}

std::string FormatPrompt(std::string_view prompt, char drive, std::string_view cwd, std::string_view date,
                         std::string_view time) {
  if (prompt.empty()) prompt = "$N$G";
  std::string out;
  for (std::size_t i = 0; i < prompt.size(); ++i) {
    // A "$" as the last character has no code behind it and is shown itself.
    if (prompt[i] != '$' || i + 1 >= prompt.size()) {
      out.push_back(prompt[i]);
      continue;
    }
    char c = UpperChar(prompt[++i]);
    switch (c) {
      case 'P': out += cwd; break;
      case 'G': out += '>'; break;
      case 'L': out += '<'; break;
      case 'B': out += '|'; break;
      case 'Q': out += '='; break;
      case 'N': out += drive; break;
      case '_': out += "\r\n"; break;
      case '$': out += '$'; break;
      case 'T': out += time; break;
      case 'D': out += date; break;
      // Escape starts the ANSI control sequences, so a prompt can set colours or move the cursor.
      case 'E': out += '\x1B'; break;
      default: break;  // unknown codes show nothing
    }
  }
  return out;
}

// Judges by the text alone and looks up no file.
bool ArgLooksLikePath(std::string_view arg) {
  if (arg.size() >= 2 && arg[1] == ':' && std::isalpha(static_cast<unsigned char>(arg[0]))) return true;
  return arg.find('\\') != std::string_view::npos;
}

std::string WithoutPasswords(std::string_view path) {
  std::string out;
  bool inPassword = false;
  for (char c : path) {
    // A password ends only at the next separator of the path, and the separator itself is kept.
    if (c == '\\' || c == '/') inPassword = false;
    else if (c == ';') inPassword = true;
    if (!inPassword) out += c;
  }
  return out;
}

bool IsNulDevice(std::string_view name) {
  std::string u = UpperText(TrimView(name));
  // The trailing colon has to go first, or the search for the last separator would find it and
  // leave an empty name.
  if (!u.empty() && u.back() == ':') u.pop_back();
  std::size_t p = u.find_last_of("\\:");
  std::string last = p == std::string::npos ? u : u.substr(p + 1);
  return last == "NUL" || last.starts_with("NUL.");
}

std::string ApplyNameTemplate(std::string_view source, std::string_view pattern) {
  auto split = [](std::string_view n, std::string_view& base, std::string_view& ext) {
    std::size_t dot = n.rfind('.');
    base = dot == std::string_view::npos ? n : n.substr(0, dot);
    ext = dot == std::string_view::npos ? std::string_view{} : n.substr(dot + 1);
  };
  std::string_view sb, se, pb, pe;
  split(source, sb, se);
  split(pattern, pb, pe);
  bool patternHasDot = pattern.find('.') != std::string_view::npos;
  auto apply = [](std::string_view s, std::string_view p) {
    std::string r;
    for (std::size_t i = 0; i < p.size(); ++i) {
      if (p[i] == '*') {
        // A star takes the rest of the source part and ends the match, so pattern characters after
        // it in the same part have no effect.
        if (i < s.size()) r += s.substr(i);
        return r;
      }
      if (p[i] == '?') {
        // Beyond the end of the source a "?" adds nothing, so the result may be shorter than the
        // pattern.
        if (i < s.size()) r.push_back(s[i]);
      } else {
        r.push_back(p[i]);
      }
    }
    return r;
  };
  std::string r = apply(sb, pb);
  std::string e = patternHasDot ? apply(se, pe) : std::string();
  if (!e.empty()) r += "." + e;
  return UpperText(r);
}

}  // namespace tmp
