/*
 * Carries out the directory, file and security commands by parsing the tail and calling host_,
 * which resolves, searches, reads and changes the files. DIR, COPY, DEL and REN first collect the
 * complete list of matches with Find and then walk it, checking Interrupted() before each file.
 * Where COPY, DEL, REN and XATTRIB act on a match, they join its bare name to the directory part
 * of the pattern. Calls that fail return DOS error numbers, of which 5 (access denied) and 86
 * (invalid password) get their own messages in several commands.
 */
#include "mdos-tmp/CommandProcessor.h"

#include <charconv>

#include "mdos-tmp/CommandText.h"

namespace tmp {

using namespace detail;

// ---- file and disk built-ins --------------------------------------------------

void TCommandProcessor::CmdCd(std::string_view tail) {
  std::string_view s = tail;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '=')) s.remove_prefix(1);
  s = TrimView(s);
  std::string cwd;
  // Nothing or only a drive asks for the current directory and changes nothing; drive 0 is passed
  // when no letter was given.
  if (s.empty() || (s.size() == 2 && s[1] == ':')) {
    char d = s.empty() ? 0 : UpperChar(s[0]);
    if (host_.CurrentDir(d, cwd) != 0)
      Line("Invalid drive specification");
    else
      Line(cwd);
    return;
  }
  std::uint16_t err = host_.ChangeDir(s);
  if (err == 86)
    Line("Invalid password");
  else if (err == 5)
    Line("Access denied");
  else if (err != 0)
    Line("Invalid directory");
}

void TCommandProcessor::CmdVer() {
  Line("");
  Line("mdos Multiuser DOS machine, command processor Tmp version 1.0");
  Line("");
}

void TCommandProcessor::CmdVol(std::string_view tail) {
  std::string_view s = TrimView(tail);
  char d = s.size() >= 2 && s[1] == ':' ? UpperChar(s[0]) : host_.CurrentDrive();
  std::string label = host_.VolumeLabel(d);
  Line(label.empty() ? std::string(" Volume in drive ") + d + " has no label"
                     : std::string(" Volume in drive ") + d + " is " + label);
}

void TCommandProcessor::CmdDir(std::string_view tail) {
  bool wide = false, paged = false, bare = false;
  std::string pattern;
  for (const std::string& a : SplitProgramArgs(tail)) {
    std::string u = UpperText(a);
    if (u.starts_with("/")) {
      // Letters can share one slash: "/WP" sets both. Unknown letters are ignored, and so are
      // names after the first.
      for (char c : u.substr(1)) {
        if (c == 'W') wide = true;
        if (c == 'P') paged = true;
        if (c == 'B') bare = true;
      }
    } else if (pattern.empty() && !a.empty()) {
      pattern = a;
    }
  }
  // The callback lets DirPattern ask whether a name is an existing directory.
  pattern = DirPattern(pattern, [&](const std::string& name) {
    std::uint8_t attr = 0;
    return host_.GetAttr(name, attr) == 0 && (attr & kAttrDir);
  });
  std::string full;
  // The full path serves the heading and the drive letter; the search below still uses the pattern
  // as given.
  if (host_.ExpandPath(pattern, full) != 0) {
    Line("Invalid directory");
    return;
  }
  std::vector<TFound> found;
  std::uint16_t err = host_.Find(pattern, kAttrDir, found);
  if (bare) {
    // Names only, no "." and "..": what a batch or a pipe reads.
    for (const TFound& f : found) {
      if (Interrupted()) return;
      if (f.name != "." && f.name != "..") Line(f.name);
    }
    if (err != 0 || found.empty()) Line(err == 86 ? "Invalid password" : "File not found");
    return;
  }
  std::string dir = DirPart(full);
  // "C:\DOS\" loses its last backslash, but the root "C:\" has just 3 characters and must keep it.
  if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  char drive = full.empty() ? host_.CurrentDrive() : UpperChar(full[0]);
  std::string label = host_.VolumeLabel(drive);
  Line("");
  Line(label.empty() ? std::string(" Volume in drive ") + drive + " has no label"
                     : std::string(" Volume in drive ") + drive + " is " + label);
  Line(" Directory of " + dir);
  Line("");
  if (err == 86 || err == 5) {
    Line(err == 86 ? "Invalid password" : "Access denied");
    // A batch can test this with IF ERRORLEVEL. As CmdIf compares with "at least", 86 also passes
    // a test for 5.
    errorLevel_ = err;
    return;
  }
  if (err != 0 || found.empty()) {
    Line("File not found");
    return;
  }
  std::uint64_t bytes = 0;
  std::size_t files = 0, column = 0, rows = 0;
  for (const TFound& f : found) {
    if (Interrupted()) return;
    bool isDir = (f.attr & kAttrDir) != 0;
    if (!isDir) {
      ++files;
      bytes += f.size;
    }
    if (wide) {
      std::string n = isDir ? "[" + f.name + "]" : f.name;
      Out(Pad(n, 16, false));
      // Five cells of 16 characters fill an 80-column line. Only full lines count as rows for the
      // paging.
      if (++column == 5) {
        Out("\r\n");
        column = 0;
        ++rows;
      }
    } else {
      Line(DirName(f.name) + (isDir ? std::string("    <DIR>  ") : Pad(std::to_string(f.size), 11)) + " " +
           DateTimeColumns(f.dateTime));
      ++rows;
    }
    // Captured output has no reader at the screen, so it does not pause. CmdPause sets abort_ when
    // the user ends the batch, and the listing then stops without its totals.
    if (paged && !capture_ && rows >= 22) {
      rows = 0;
      CmdPause();
      if (abort_) return;
    }
  }
  if (wide && column != 0) Out("\r\n");
  // 9 for the count, 8 for " file(s)" and 12 for the bytes make 29, the width given to the free
  // bytes below, so that both figures end in the same column. Directories are not counted.
  Line(Pad(std::to_string(files), 9) + " file(s)" + Pad(std::to_string(bytes), 12) + " bytes");
  std::uint64_t freeBytes = 0;
  if (host_.FreeBytes(drive, freeBytes)) Line(Pad(std::to_string(freeBytes), 29) + " bytes free");
}

void TCommandProcessor::CmdType(std::string_view tail) {
  // The whole tail is taken as one name, without splitting it at blanks.
  std::string_view name = TrimView(tail);
  if (name.empty()) {
    Line("Required parameter missing");
    return;
  }
  if (HasWild(name)) {
    Line("Invalid filename or file not found");
    return;
  }
  std::string text;
  std::uint16_t err = host_.ReadFile(name, text);
  if (err != 0) {
    // The name may carry ";password": it is not shown.
    std::string shown = UpperText(WithoutPasswords(name));
    Line((err == 86 ? "Invalid password - " : err == 5 ? "Access denied - " : "File not found - ") + shown);
    return;
  }
  // Ctrl-Z ends a DOS text file, so nothing from the first one on is shown.
  std::size_t eof = text.find('\x1A');
  if (eof != std::string::npos) text.resize(eof);
  Out(text);
}

// Copies one by one, or joins several matches into one plain target. A first name with a "+" goes
// to CopyJoined instead. Without a target the files go to the current directory; switches and a
// third name are ignored.
void TCommandProcessor::CmdCopy(std::string_view tail) {
  std::vector<std::string> names;
  for (const std::string& a : SplitProgramArgs(tail)) {
    if (a.empty() || a.starts_with("/")) continue;
    // "A+B", "A + B" and "A +B" all name one joined source.
    if (!names.empty() && (a.front() == '+' || names.back().back() == '+'))
      names.back() += a;
    else
      names.push_back(a);
  }
  if (names.empty()) {
    Line("Required parameter missing");
    return;
  }
  if (names[0].find('+') != std::string::npos) {
    CopyJoined(names[0], names.size() > 1 ? names[1] : std::string());
    return;
  }
  std::string src = names[0];
  std::string dst = names.size() > 1 ? names[1] : std::string(".");
  std::uint8_t attr = 0;
  // A directory or bare drive as the source means all its files.
  if (src.back() == '\\' || src.back() == ':' ||
      (!HasWild(src) && host_.GetAttr(src, attr) == 0 && (attr & kAttrDir)))
    src = JoinPath(src, "*.*");
  std::vector<TFound> found;
  std::uint16_t findErr = host_.Find(src, 0, found);
  if (findErr != 0 || found.empty()) {
    Line((findErr == 86 ? "Invalid password - " : findErr == 5 ? "Access denied - " : "File not found - ") +
         UpperText(WithoutPasswords(src)));
    if (findErr == 86 || findErr == 5) errorLevel_ = findErr;
    Line("        0 file(s) copied");
    return;
  }
  bool dstIsDir = dst == "." || dst.back() == '\\' || dst.back() == ':' ||
                  (host_.GetAttr(dst, attr) == 0 && (attr & kAttrDir));
  std::string srcDir = DirPart(src);
  std::size_t copied = 0;
  bool concatenating = false;
  for (const TFound& f : found) {
    if (Interrupted()) break;
    std::string from = JoinPath(srcDir, f.name);
    std::string to;
    // A directory keeps each file's name, a wildcard target works as a rename template, and a
    // plain name is used for all the files.
    if (dstIsDir)
      to = JoinPath(dst == "." ? std::string() : dst, f.name);
    else if (HasWild(LastPart(dst)))
      to = DirPart(dst) + ApplyNameTemplate(f.name, LastPart(dst));
    else
      to = dst;
    std::string fullFrom, fullTo;
    host_.ExpandPath(from, fullFrom);
    host_.ExpandPath(to, fullTo);
    // The expanded paths are compared because one file can be spelt in several ways, for example
    // with and without its drive.
    if (UpperText(fullFrom) == UpperText(fullTo)) {
      Line("File cannot be copied onto itself");
      continue;
    }
    std::string data;
    if (std::uint16_t err = host_.ReadFile(from, data)) {
      Line((err == 86 ? "Invalid password - " : err == 5 ? "Access denied - " : "Cannot read ") + f.name);
      continue;
    }
    // With one plain target the first file replaces it and the later ones are added. concatenating
    // is set only after a successful write, so a first file that fails does not make the next one
    // add to old contents.
    bool append = !dstIsDir && !HasWild(LastPart(dst)) && concatenating;
    if (found.size() > 1) Line(UpperText(from));
    if (std::uint16_t err = host_.WriteFile(to, data, append)) {
      Line(WriteErrorText(err, to));
      continue;
    }
    concatenating = true;
    ++copied;
  }
  // Three files joined into one target are reported as 1 file copied.
  bool joined = !dstIsDir && !HasWild(LastPart(dst)) && copied > 1;
  Line(Pad(std::to_string(joined ? 1 : copied), 9) + " file(s) copied");
}

void TCommandProcessor::CopyJoined(const std::string& sources, std::string dst) {
  // As DOS joins text files: each part up to its Ctrl-Z, one after the other.
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Empty pieces are dropped, so "A++B" and "A+B+" both give A and B.
  while (start <= sources.size()) {
    std::size_t plus = sources.find('+', start);
    std::string part = sources.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
    if (!part.empty()) parts.push_back(part);
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  if (parts.empty()) {
    Line("Required parameter missing");
    return;
  }
  if (dst.empty()) dst = parts[0];  // no target: the others are added to the first
  // All parts are read before anything is written. That lets the first part be the target as well,
  // and a part that cannot be read leaves the target as it was.
  std::string joined;
  for (const std::string& part : parts) {
    std::string data;
    if (std::uint16_t err = host_.ReadFile(part, data)) {
      Line((err == 86 ? "Invalid password - " : err == 5 ? "Access denied - " : "File not found - ") +
           UpperText(WithoutPasswords(part)));
      Line("        0 file(s) copied");
      return;
    }
    std::size_t eof = data.find('\x1A');
    if (eof != std::string::npos) data.resize(eof);
    joined += data;
  }
  if (std::uint16_t err = host_.WriteFile(dst, joined, false)) {
    Line(WriteErrorText(err, dst));
    Line("        0 file(s) copied");
    return;
  }
  Line("        1 file(s) copied");
}

// Deletes the matches of the first name; switches and further names are ignored. A file that
// cannot be deleted is reported and the rest are still tried.
void TCommandProcessor::CmdDel(std::string_view tail) {
  std::string pattern;
  for (const std::string& a : SplitProgramArgs(tail))
    if (!a.empty() && !a.starts_with("/") && pattern.empty()) pattern = a;
  if (pattern.empty()) {
    Line("Required parameter missing");
    return;
  }
  std::uint8_t attr = 0;
  // A directory name stands for all its files. The change is made before the test below, so this
  // form asks for confirmation too.
  if (pattern.back() == '\\' || pattern.back() == ':' ||
      (!HasWild(pattern) && host_.GetAttr(pattern, attr) == 0 && (attr & kAttrDir)))
    pattern = JoinPath(pattern, "*.*");
  std::string last = UpperText(LastPart(pattern));
  if (last == "*.*" || last == "*") {
    if (!ConfirmYes("All files in directory will be deleted!\r\nAre you sure (Y/N)?")) return;
  }
  // The list is taken before the first deletion, so deleting does not disturb the search.
  std::vector<TFound> found;
  if (host_.Find(pattern, 0, found) != 0 || found.empty()) {
    Line("File not found");
    return;
  }
  std::string dir = DirPart(pattern);
  for (const TFound& f : found) {
    if (Interrupted()) return;
    std::uint16_t err = host_.DeleteFile(JoinPath(dir, f.name));
    if (err == 5)
      Line("Access denied - " + f.name);
    else if (err == 86)
      Line("Password required - " + f.name);
    else if (err != 0)
      Line("Cannot delete " + f.name);
  }
}

void TCommandProcessor::CmdRen(std::string_view tail) {
  std::vector<std::string> names;
  for (std::string& a : SplitProgramArgs(tail))
    if (!a.empty()) names.push_back(std::move(a));
  if (names.size() < 2) {
    Line("Required parameter missing");
    return;
  }
  // The new name may not hold a drive or a path, because the file stays in its directory.
  if (names[1].find_first_of("\\:") != std::string::npos) {
    Line("Invalid parameter");
    return;
  }
  std::vector<TFound> found;
  if (host_.Find(names[0], 0, found) != 0 || found.empty()) {
    Line("Duplicate file name or file not found");
    return;
  }
  std::string dir = DirPart(names[0]);
  for (const TFound& f : found) {
    if (Interrupted()) return;
    // "REN *.TXT *.BAK" builds each new name from the old one: A.TXT becomes A.BAK.
    std::string to = HasWild(names[1]) ? ApplyNameTemplate(f.name, names[1]) : UpperText(names[1]);
    std::uint16_t err = host_.RenameFile(JoinPath(dir, f.name), JoinPath(dir, to));
    std::uint8_t attr = 0;
    // Refused although the new name is free: the user may not change the file.
    if (err == 86)
      Line("Invalid password - " + f.name);
    else if (err == 5 && host_.GetAttr(JoinPath(dir, to), attr) != 0)
      Line("Access denied - " + f.name);
    else if (err != 0)
      Line("Duplicate file name or file not found");
  }
}

// Applies the switches in the order given to each match and then shows its security, so without
// switches it only shows. A wrong switch or rights word ends the command at once, but changes made
// before it stay.
void TCommandProcessor::CmdXattrib(std::string_view tail) {
  std::vector<std::string> words = SplitProgramArgs(tail);
  std::string name;
  std::vector<std::string> switches;
  for (const std::string& w : words) {
    if (w.starts_with("/"))
      switches.push_back(w);
    else if (name.empty() && !w.empty())
      name = w;
  }
  if (name.empty()) {
    Line("Usage: XATTRIB name [/R=hhhh] [/O=user] [/P=password]");
    Line("  /R rights word in hex (bits: 8 read, 4 write, 1 delete denied;");
    Line("     owner in the lowest digit, then group, then world)");
    Line("  /O owner: a user name of the user file, or group.user numbers");
    Line("  /P password (/P= removes it)");
    return;
  }
  if (!host_.SecurityOn()) {
    Line("File security is not active on this machine.");
    return;
  }
  std::vector<TFound> found;
  std::vector<std::string> targets;
  if (HasWild(name)) {
    // The search includes directories, as they can carry security too, but the entries for the
    // directory itself and its parent are left out.
    if (host_.Find(name, kAttrDir, found) == 0)
      for (const TFound& f : found)
        if (f.name != "." && f.name != "..") targets.push_back(JoinPath(DirPart(name), f.name));
  } else {
    std::uint8_t attr = 0;
    if (host_.GetAttr(name, attr) == 0) targets.push_back(name);
  }
  if (targets.empty()) {
    Line("File not found - " + UpperText(name));
    return;
  }
  for (const std::string& t : targets) {
    for (const std::string& sw : switches) {
      // Only the first letter after the slash counts. A lone "/" gives an empty key and ends as an
      // invalid switch.
      std::string key = UpperText(sw.substr(1, 1));
      std::size_t sep = sw.find_first_of("=:");
      std::string value = sep == std::string::npos ? std::string() : sw.substr(sep + 1);
      std::uint16_t err = 0;
      if (key == "R") {
        unsigned v = 0;
        auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v, 16);
        // The whole value must be hexadecimal digits and fit 16 bits: FFFF is accepted and 10000
        // refused. from_chars knows no "0x" prefix, so "0x1F" stops at the x and is refused as
        // well.
        if (value.empty() || ec != std::errc() || p != value.data() + value.size() || v > 0xFFFF) {
          Line("Invalid rights word - " + value);
          return;
        }
        err = host_.SetRights(t, static_cast<std::uint16_t>(v));
      } else if (key == "O") {
        err = host_.SetOwner(t, value);
      } else if (key == "P") {
        // "/P" and "/P=" both arrive with an empty value, which removes the password.
        err = host_.SetPassword(t, value);
      } else {
        Line("Invalid switch - " + sw);
        return;
      }
      if (err == 5)
        Line("Access denied - " + UpperText(t));
      else if (err == 2)
        Line("Unknown user - " + value);
      else if (err != 0)
        Line("Cannot change " + UpperText(t));
    }
    std::string text;
    if (host_.DescribeSecurity(t, text) == 0) Line(text);
  }
}

}  // namespace tmp
