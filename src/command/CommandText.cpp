/*
 * Recognises comment lines, expands environment references and reads DOS text files line by line.
 * ExtractRemText builds on the other helpers: it trims the line, brings both comment forms to "REM
 * ", and expands references only in the text that remains. The environment comes in as a function,
 * with DosEnv as the one for the real DOS environment, and no state is kept between calls.
 */
#include "command/CommandText.h"

#include <array>
#include <cstdint>

#include "machine/dos/Dos.h"
#include "machine/Env.h"
#include "mdos/Text.h"

namespace command {

machine::Str255 TrimBlanks(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && static_cast<unsigned char>(s[b]) <= 32) ++b;
  // The end never moves below b, so a text of blanks only gives an empty result.
  std::size_t e = s.size();
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

machine::Str255 PadLeft(std::string_view s, std::size_t width) {
  std::string t;
  if (s.size() < width) t.assign(width - s.size(), ' ');
  t.append(s);
  // Cutting keeps the front: "12345" at width 3 gives "123".
  t.resize(std::min(t.size(), width));
  return t;
}

machine::Str255 ExpandEnvVars(std::string_view text, const TEnvLookup& env) {
  std::string s(text.substr(0, 255));
  for (int done = 0; done < kMaxEnvExpansions; ++done) {
    std::size_t p = s.find('%');
    if (p == std::string::npos) break;
    std::string t = mdos::UpperCase(std::string_view(s).substr(p + 1, 31));
    std::size_t q = t.find('%');  // 0-based: the name has q characters
    if (q == std::string::npos || q == 0 || (t[0] >= '0' && t[0] <= '9')) break;
    // An undefined name, or no lookup function at all, makes the reference vanish.
    std::string value = env ? env(t.substr(0, q)) : std::string();
    value.resize(std::min<std::size_t>(value.size(), 31));
    // q + 2 covers the name and both percent signs: in "CD %DIR%" p is 3, q is 3 and five
    // characters are replaced.
    s.replace(p, q + 2, value);
    s.resize(std::min<std::size_t>(s.size(), 255));
  }
  return s;
}

bool ExtractRemText(std::string_view line, machine::CommentStr& text, const TEnvLookup& env) {
  std::string s = TrimBlanks(line).str();
  // Cleared before the test, so the caller's text is empty after a false result too.
  text.clear();
  if (!s.empty() && s[0] == ';') {
    s.erase(0, 1);
    if (!s.empty() && s[0] == ' ') s.erase(0, 1);
    s.insert(0, "REM ");
  }
  // Only the keyword is raised to upper case; the comment text keeps its own.
  s.replace(0, std::min<std::size_t>(3, s.size()), mdos::UpperCase(std::string_view(s).substr(0, 3)));
  // "REM." and "REMARK" fail here; the bare "REM" needs its own test because trimming removed any
  // blank after it.
  if (s.rfind("REM ", 0) != 0 && s != "REM") return false;
  s.erase(0, std::min<std::size_t>(4, s.size()));
  if (!s.empty() && (s[0] == ' ' || s[0] == '\x80')) s.erase(0, 1);
  text = ExpandEnvVars(s, env);
  return true;
}

std::string DosEnv(std::string_view name) { return machine::DosEnvOr(name); }

bool ReadTextLines(std::string_view dosPath, const std::function<bool(std::string_view)>& line) {
  std::uint16_t handle = 0;
  if (machine::Dos_Open(dosPath, machine::kOpenRead, handle) != 0) return false;
  std::array<std::uint8_t, 4096> buf{};
  std::string current;
  bool ok = true;
  bool more = true;   // the caller wants further lines
  bool ended = false; // end of file or Ctrl-Z
  while (more && !ended) {
    std::size_t got = 0;
    if (machine::Dos_Read(handle, buf, got) != 0) {
      ok = false;
      break;
    }
    if (got == 0) ended = true;
    for (std::size_t i = 0; i < got && more && !ended; ++i) {
      char c = static_cast<char>(buf[i]);
      // Text standing before the Ctrl-Z on the same line is still delivered below.
      if (c == '\x1A') {
        ended = true;
      } else if (c == '\n') {
        if (!current.empty() && current.back() == '\r') current.pop_back();
        if (current.size() > 255) current.resize(255);
        more = line(current);
        current.clear();
      } else if (current.size() < 256) {
        current.push_back(c);  // one beyond 255 so that a CR there can go
      }
    }
  }
  // Delivers a last line that has no LF, but not after a read error or once the caller has
  // stopped.
  if (ok && more && !current.empty()) {
    if (current.back() == '\r') current.pop_back();
    if (current.size() > 255) current.resize(255);
    line(current);
  }
  machine::Dos_Close(handle);
  return ok;
}

}  // namespace command
