/*
 * Supplies the text work behind the command processor: cutting up lines, words and DOS paths,
 * building DIR's search pattern and columns, and wording write errors and "/?" help. The functions
 * keep no state between calls and leave files alone; where DirPattern must know whether a name is
 * a directory, the caller passes in a test. The path functions treat both "\" and ":" as
 * separators, and DirPattern builds on them.
 */
#include "mdos-tmp/CommandText.h"

#include <charconv>
#include <cstdio>

#include "mdos-tmp/BatchText.h"

namespace tmp::detail {


// Splits a batch file's text into lines: LF ends a line, a CR before it is
// dropped, Ctrl-Z ends the text.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t eof = text.find('\x1A');
  // The text is cut at the first Ctrl-Z, so whatever follows it is never seen as lines.
  if (eof != std::string_view::npos) text = text.substr(0, eof);
  std::size_t start = 0;
  // Empty lines in the middle are kept, but a final LF adds none: "A\r\n\r\nB\r\n" gives "A", ""
  // and "B". Empty text gives no lines at all.
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view l = text.substr(start, end - start);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.emplace_back(l);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

// First word of s (up to a blank) and the rest after it.
std::string_view NextWord(std::string_view& s) {
  // Both the returned word and the new s are views into the caller's text, which must outlive
  // them. At the end of the text the word comes back empty.
  s = TrimView(s);
  std::size_t e = 0;
  while (e < s.size() && s[e] != ' ' && s[e] != '\t') ++e;
  std::string_view w = s.substr(0, e);
  s = TrimView(s.substr(e));
  return w;
}

bool ParseNumber(std::string_view s, int& v) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Requiring p at the end rejects trailing text such as "12x", though v already holds 12 by then.
  // A number too large for int also fails and leaves v unchanged. A minus sign is accepted, a plus
  // sign or leading blank is not.
  return ec == std::errc() && p == s.data() + s.size();
}

// Directory part of a DOS path including its final "\" or ":" ("" if none).
std::string DirPart(std::string_view path) {
  std::size_t p = path.find_last_of("\\:");
  return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p + 1));
}

std::string LastPart(std::string_view path) {
  // A path that ends in a separator has an empty last part: "A:\DOCS\" gives "".
  std::size_t p = path.find_last_of("\\:");
  return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

bool HasWild(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

std::string JoinPath(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string r(dir);
  // No backslash goes after a colon, because "A:" plus "X.TXT" has to stay relative to the drive's
  // current directory; "A:\X.TXT" would mean the root.
  if (r.back() != '\\' && r.back() != ':') r += '\\';
  r += name;
  return r;
}

std::string DirPattern(std::string typed, const std::function<bool(const std::string&)>& isDir) {
  std::string password;
  // The search for ";" starts after the last separator, so a password on an earlier directory
  // stays in its place within the path.
  std::size_t lastSep = typed.find_last_of("\\:");
  std::size_t semi = typed.find(';', lastSep == std::string::npos ? 0 : lastSep + 1);
  if (semi != std::string::npos) {
    password = typed.substr(semi);
    typed.resize(semi);
  }
  // The order of these tests matters. The directory test comes before the one for a missing
  // extension, or the directory "DOCS" would become "DOCS.*" instead of "DOCS\*.*". It is asked
  // with the password attached. Of names that are not directories, ".TXT" becomes "*.TXT" and
  // "README" becomes "README.*".
  std::string pattern = typed;
  std::string last = LastPart(pattern);
  if (pattern.empty())
    pattern = "*.*";
  else if (pattern.back() == '\\' || pattern.back() == ':')
    pattern += "*.*";
  else if (!HasWild(pattern) && isDir(pattern + password))
    pattern = JoinPath(pattern, "*.*");
  else if (last.size() > 1 && last[0] == '.' && last != "..")
    pattern = DirPart(pattern) + "*" + last;  // no base: every base
  else if (last.find('.') == std::string::npos)
    pattern += ".*";
  return pattern + password;
}

std::string WriteErrorText(std::uint16_t err, std::string_view name) {
  // Cuts the name at the first ";" so that a password never shows up in the message.
  std::string shown = UpperText(name.substr(0, name.find(';')));
  if (err == 21) {
    std::string last = LastPart(shown);
    // Only the device name is shown, without directory or extension: "A:\PRN.TXT" gives "PRN".
    return "Not ready error writing device " + last.substr(0, last.find('.'));
  }
  return "File creation error - " + shown;
}

// "NAME.EXT" as DIR shows it: name in 8 columns, a blank, extension in 3.
std::string DirName(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string base(name.substr(0, dot == std::string_view::npos ? name.size() : dot));
  // "." and ".." are kept whole as the base; split at their first dot they would leave an empty
  // name.
  std::string ext(dot == std::string_view::npos || name == "." || name == ".." ? "" : name.substr(dot + 1));
  if (name == "." || name == "..") base = std::string(name);
  // resize cuts as well as pads, so the result is always 12 characters wide, even for longer
  // names.
  base.resize(8, ' ');
  ext.resize(3, ' ');
  return base + " " + ext;
}

// Here right means right-aligned, so the blanks go in front. Text that is already wide enough is
// returned uncut.
std::string Pad(std::string s, std::size_t width, bool right) {
  if (s.size() >= width) return s;
  return right ? std::string(width - s.size(), ' ') + s : s + std::string(width - s.size(), ' ');
}

// Keeps the last two digits, so 2024 gives "24"; the remainder also bounds the length, which keeps
// the result within b.
std::string Two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v % 100);
  return b;
}

// The date is in the high 16 bits: 7 for the year since 1980, 4 for the month, 5 for the day. The
// low 16 hold 5 for the hour and 6 for the minute, then the seconds, which are not shown. For
// 0x59216C40 the date 0x5921 gives year 44, month 9, day 1, and the time 0x6C40 gives 13:34, shown
// as " 9-01-24   1:34p".
std::string DateTimeColumns(std::uint32_t dt) {
  int date = static_cast<int>(dt >> 16), time = static_cast<int>(dt & 0xFFFF);
  int year = 1980 + (date >> 9), month = (date >> 5) & 15, day = date & 31;
  int hour = time >> 11, minute = (time >> 5) & 63;
  char suffix = hour >= 12 ? 'p' : 'a';
  // Hours 0 and 12 both show as 12, told apart by the suffix: "12:05a" is just after midnight.
  int h12 = hour % 12 == 0 ? 12 : hour % 12;
  return Pad(std::to_string(month), 2) + "-" + Two(day) + "-" + Two(year) + "  " + Pad(std::to_string(h12), 2) + ":" +
         Two(minute) + suffix;
}

namespace {
constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
}  // namespace

// The double remainder keeps the index within 0 to 6 for negative values too: -1 gives 6, "Sat".
const char* DayName(int day) { return kDayNames[((day % 7) + 7) % 7]; }

namespace {
// What "/?" after a built-in command shows.
struct TUsage {
  const char* name;
  const char* text;
};
// Searched from the top by exact name, so entries can stand in any order, but an alias such as
// CHDIR needs an entry of its own.
constexpr TUsage kUsage[] = {
    {"BREAK", "BREAK [ON | OFF]   Ctrl+C is always checked between batch lines."},
    {"CALL", "CALL name [parameters]   Runs a batch file and comes back."},
    {"CD", "CD [drive:][path]   Shows or changes the current directory (CD .. goes up)."},
    {"CHDIR", "CHDIR [drive:][path]   Shows or changes the current directory."},
    {"CLS", "CLS   Clears the screen."},
    {"COPY", "COPY source [target]   Copies files (wildcards); COPY A+B [target] joins them."},
    {"DATE", "DATE   Shows the date."},
    {"DEL", "DEL name   Deletes files (wildcards; *.* asks first)."},
    {"DIR", "DIR [drive:][path][name] [/W] [/P] [/B]   Lists files; /W wide, /P page by page, /B names only."},
    {"ECHO", "ECHO [ON | OFF | text]   ECHO. writes an empty line."},
    {"ERASE", "ERASE name   Deletes files (wildcards; *.* asks first)."},
    {"EXIT", "EXIT [code]   Ends the command processor."},
    {"FOR", "FOR %V IN (set) DO command   Runs the command for each item (wildcards expand)."},
    {"GOTO", "GOTO label   Goes on at the line :label of the batch file."},
    {"IF", "IF [NOT] ERRORLEVEL n | EXIST name | a==b command   ERRORLEVEL n: at least n."},
    {"MD", "MD path   Makes a directory."},
    {"MKDIR", "MKDIR path   Makes a directory."},
    {"PATH", "PATH [dir;dir...] | PATH ;   Shows, sets or clears the command search path."},
    {"PAUSE", "PAUSE   Waits for a key."},
    {"PROMPT", "PROMPT [text]   $P path, $G >, $N drive, $D date, $T time, $_ new line."},
    {"RD", "RD path   Removes an empty directory."},
    {"REM", "REM [comment]"},
    {"REN", "REN name newname   Renames files (wildcards: REN *.TXT *.BAK)."},
    {"RENAME", "RENAME name newname   Renames files."},
    {"RMDIR", "RMDIR path   Removes an empty directory."},
    {"SET", "SET [name=[value]]   Shows, sets or (with no value) clears variables."},
    {"SHIFT", "SHIFT   Moves the batch parameters down by one (%1 becomes %0)."},
    {"TIME", "TIME   Shows the time."},
    {"TYPE", "TYPE name   Shows a text file (name;password for a protected one)."},
    {"VER", "VER   Shows the version."},
    {"VERIFY", "VERIFY [ON | OFF]   Shows or sets the verify switch."},
    {"VOL", "VOL [drive:]   Shows the volume label."},
    {"XATTRIB", "XATTRIB name [/R=hhhh] [/O=owner] [/P=password]   Shows and sets file security."},
};

}  // namespace

// The comparison is case-sensitive, so name must be in upper case like the table. The result
// points to static text that the caller must not free.
const char* UsageOf(std::string_view name) {
  for (const TUsage& u : kUsage)
    if (name == u.name) return u.text;
  return nullptr;
}

}  // namespace tmp::detail
