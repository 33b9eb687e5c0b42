/*
 * Works out the viewer's strings and line positions by plain text and number handling, without
 * drawing anything. No function keeps state between calls, and ViewerWildcard alone changes an
 * argument, lastTextFile. A number from GotoLineNumber is the input for GotoTarget, while nullopt
 * leaves the text to SearchLines, which compares it with upper-cased lines.
 */
#include "tools/ViewerText.h"

#include <algorithm>
#include <climits>

#include "mdos/Text.h"

namespace tools {

std::string ExpandTabs(std::string_view line) {
  if (line.find('\t') == std::string_view::npos) return std::string(line.substr(0, kMaxViewerLine));
  std::string out;
  out.reserve(kMaxViewerLine);
  for (char c : line) {
    if (out.size() >= kMaxViewerLine) break;
    if (c != '\t') {
      out.push_back(c);
      continue;
    }
    // The first blank is unconditional, so a tab already on a multiple of 8 still moves on: "ab"
    // and a tab end at column 8, a second tab at 16. Stopping at 254 keeps the padding from
    // running on to 256, past the limit.
    out.push_back(' ');
    while (out.size() % 8 != 0 && out.size() < 254) out.push_back(' ');
  }
  return out;
}

namespace {

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view TrimControl(std::string_view s) {
  while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string ViewerWildcard(std::string_view f7wild, std::string_view defaultMask, std::string& lastTextFile) {
  std::string_view wild = f7wild.substr(0, 79);
  if (wild.empty()) wild = defaultMask;
  std::string mask(TrimControl(wild));
  // A value of blanks only asks for the default as an unset one does.
  if (mask.empty()) mask = TrimControl(defaultMask);
  // With lastTextFile "C:\DOC\A.TXT" and mask "*.TXT", lastTextFile becomes "C:\DOC\" and the
  // result "C:\DOC\*.TXT". A mask with its own directory or drive leaves lastTextFile unchanged.
  if (!lastTextFile.empty() && mask.find_first_of("\\:") == std::string::npos) {
    std::size_t slash = lastTextFile.rfind('\\');
    lastTextFile.resize(slash == std::string::npos ? 0 : slash + 1);
    mask = lastTextFile + mask;
  }
  return mask;
}

std::string MaskedDisplayName(std::string_view name) {
  std::size_t semi = name.find(';');
  if (semi == std::string_view::npos) return std::string(name);
  std::size_t end = name.find('\\', semi + 1);
  std::string out(name.substr(0, semi + 1));
  // The eight stars do not depend on the password's length, so the length stays hidden too.
  out += "********";
  if (end != std::string_view::npos) out += name.substr(end);
  return out;
}

std::string OpenErrorText(std::uint16_t code, std::string_view displayName) {
  std::string prefix = code == 86 ? "Password problem on " : code == 5 ? "Access right problem on " : "Cannot open file ";
  return prefix + std::string(displayName) + ".";
}

std::string TooBigMessage(long count) { return "File too big. " + std::to_string(count) + " lines read."; }

std::string TooBigMarkerLine(long count) {
  return " " + std::string(17, '\x19') + " FILE TOO BIG. " + std::to_string(count) + " lines read";
}

std::string NotFoundText(std::string_view upperText) {
  return "Search string \"" + std::string(upperText) + "\" not found (any more).";
}

std::string LineNumberText(long n) {
  std::string digits = std::to_string(n);
  if (digits.size() > 4) digits = digits.substr(digits.size() - 4);
  return std::string(4 - digits.size(), ' ') + digits;
}

std::string ViewerRowText(std::string_view line, int hOffset) {
  if (line.empty()) return {};
  std::string out(1, hOffset > 0 ? '\x1D' : ' ');
  std::size_t from = static_cast<std::size_t>(std::max(0, hOffset));
  // An offset past the end leaves the marker alone; without the test, substr would throw for it.
  if (from < line.size()) out += line.substr(from);
  return out;
}

std::optional<long> GotoLineNumber(std::string_view upperText) {
  if (upperText.substr(0, 3) != "###") return std::nullopt;
  // "###12;X" is reduced to "12;X" and then "12"; "###12X" keeps its letter and gives nullopt
  // below.
  std::string_view s = upperText.substr(0, 31);
  while (!s.empty() && (s.front() < '0' || s.front() > '9')) s.remove_prefix(1);
  // Cut a ";COMMENT" from the end, character by character.
  while (s.find(';', 1) != std::string_view::npos) s.remove_suffix(1);
  if (s.empty()) return std::nullopt;
  long n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    int d = c - '0';
    // The limit is tested before multiplying because signed overflow is undefined; once at
    // LONG_MAX, n stays there for the remaining digits.
    n = n > (LONG_MAX - d) / 10 ? LONG_MAX : n * 10 + d;
  }
  return n;
}

TGotoTarget GotoTarget(long n, int lineCount) {
  TGotoTarget t;
  if (n > lineCount) {
    n = std::max(lineCount, 1);
    t.bell = true;
  }
  if (n < 1) n = 1;
  t.topIndex = static_cast<int>(n - 1);
  return t;
}

std::optional<TTextMatch> SearchLines(int lineCount, const std::function<const std::string*(int)>& lineAt,
                                      std::string_view upperText, int top, const std::function<void()>& pause) {
  int examined = 0;
  for (int i = std::max(top + 1, 0); i < lineCount; ++i) {
    const std::string* line = lineAt(i);
    if (line == nullptr || line->empty()) continue;
    std::size_t pos = mdos::UpperCase(*line).find(upperText);
    if (++examined % 64 == 0 && pause) pause();
    if (pos != std::string::npos) return TTextMatch{i, static_cast<int>(pos)};
  }
  return std::nullopt;
}

}  // namespace tools
