/*
 * Keeps a small DOS machine in maps, so that commands run without touching host files or
 * processes. Full turns a typed path into an upper-case absolute key; known directories end in a
 * backslash and files do not, and Strip and Parent convert between the two forms before a lookup.
 * Operations answer with DOS error numbers, 0 meaning success. A test fills in files, programs,
 * keys and lines first, lets the command processor call the overrides, and then reads console,
 * runs and the files back.
 */
#pragma once
// An in-memory machine for the command processor's tests: drives C: and D:,
// files and directories in maps, scripted keys and lines, and programs that
// are small functions.

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "mdos-tmp/BatchText.h"
#include "mdos-tmp/TmpHost.h"

namespace tmp::test {

class TFakeHost : public TTmpHost {
 public:
  using TProgram = std::function<int(TFakeHost&, const TRunRequest&, std::string& out)>;

  // The roots must exist from the start, because WriteFile and MakeDir refuse a path whose parent
  // is not in dirs_. The keys of cwd_ are also the list of drives: a letter without an entry gets
  // error 15.
  TFakeHost() {
    dirs_.insert("C:\\");
    dirs_.insert("D:\\");
    cwd_['C'] = "C:\\";
    cwd_['D'] = "D:\\";
  }

  // ---- test set-up and read-back
  void AddFile(const std::string& path, const std::string& text) { files_[Full(path)] = text; }
  // Full adds the closing backslash only for a typed one or a known directory, so a new directory
  // gets it here. Missing parents are not created.
  void AddDir(const std::string& path) {
    std::string f = Full(path);
    if (f.back() != '\\') f += '\\';
    dirs_.insert(f);
  }
  // A program file (its extension decides the kind) and what it does.
  void AddProgram(const std::string& path, TProgram p) {
    files_[Full(path)] = "MZ";
    programs_[Full(path)] = std::move(p);
  }
  bool HasFile(const std::string& path) const { return files_.count(Full(path)) != 0; }
  // The marker tells a missing file from an empty one, which gives an empty string.
  std::string FileText(const std::string& path) const {
    auto it = files_.find(Full(path));
    return it == files_.end() ? std::string("<missing>") : it->second;
  }
  std::deque<int> keys;
  std::deque<std::string> lines;
  int breaks = 0;                     // Ctrl+C presses waiting
  int breakAfterLines = 0;            // > 0: a Ctrl+C when this many lines have run
  std::vector<TRunRequest> runs;      // every program started, in order
  // Runs parallel to runs, one entry per request. The variables are copied here because the
  // request holds just a pointer to an environment that may change afterwards.
  std::vector<std::vector<std::pair<std::string, std::string>>> runEnvs;
  std::string console;                // everything written to the console
  std::uint64_t freeBytes = 1000000;

  // ---- TTmpHost
  void Write(std::string_view text) override { console += text; }
  int ReadKey() override {
    if (keys.empty()) return -1;
    int k = keys.front();
    keys.pop_front();
    return k;
  }
  // Echoes the line to the console as if it had been typed. When the script is used up it returns
  // false and leaves line as it was.
  bool ReadLine(std::string& line) override {
    if (lines.empty()) return false;
    line = lines.front();
    lines.pop_front();
    console += line + "\r\n";
    return true;
  }
  bool TakeBreak() override {
    // The countdown drops by one per call and reports a break on the call that reaches zero: with
    // 3, the third call does. After that it stays at zero and only breaks counts.
    if (breakAfterLines > 0 && --breakAfterLines == 0) return true;
    if (breaks == 0) return false;
    --breaks;
    return true;
  }
  void ClearScreen() override { console += "<CLS>"; }
  char CurrentDrive() override { return drive_; }
  std::uint16_t SetCurrentDrive(char letter) override {
    letter = UpperChar(letter);
    if (!cwd_.count(letter)) return 15;
    drive_ = letter;
    return 0;
  }
  std::uint16_t CurrentDir(char letter, std::string& full) override {
    // Letter 0 stands for the current drive. The closing backslash is cut except at a root:
    // "C:\DATA\" gives "C:\DATA", but "C:\" stays.
    if (letter == 0) letter = drive_;
    auto it = cwd_.find(UpperChar(letter));
    if (it == cwd_.end()) return 15;
    full = it->second.size() > 3 ? it->second.substr(0, it->second.size() - 1) : it->second;
    return 0;
  }
  std::uint16_t ChangeDir(std::string_view path) override {
    std::string f = Full(path);
    // A file or unknown name is not in dirs_ and gives 3 before the password is looked at. On
    // success the directory of the path's own drive changes, while the current drive stays the
    // same.
    if (!dirs_.count(f)) return 3;
    if (!PasswordOk(path)) return 86;
    cwd_[f[0]] = f;
    return 0;
  }
  std::uint16_t ExpandPath(std::string_view path, std::string& full) override {
    full = Full(path);
    if (full.size() > 3 && full.back() == '\\') full.pop_back();
    return 0;
  }
  std::uint16_t MakeDir(std::string_view path) override {
    std::string f = Full(path);
    // All three refusals share code 5: the directory exists, a file has that name, or the parent
    // is missing.
    if (dirs_.count(f) || files_.count(Strip(f)) || !dirs_.count(Parent(f))) return 5;
    dirs_.insert(f.back() == '\\' ? f : f + '\\');
    return 0;
  }
  std::uint16_t RemoveDir(std::string_view path) override {
    std::string f = Full(path);
    if (!dirs_.count(f)) return 3;
    for (auto& [k, v] : files_)
      if (Parent(k) == f) return 5;
    // A root is its own Parent, so without the first test it would count as its own content.
    for (auto& d : dirs_)
      if (d != f && Parent(d) == f) return 5;
    dirs_.erase(f);
    return 0;
  }
  bool FreeBytes(char, std::uint64_t& bytes) override {
    bytes = freeBytes;
    return true;
  }
  std::string VolumeLabel(char letter) override { return letter == 'C' ? "FAKE" : ""; }
  std::uint16_t Find(std::string_view pattern, std::uint8_t attrMask, std::vector<TFound>& out) override {
    out.clear();
    // Strip lets the name of an existing directory be found as an entry of its parent.
    // "C:\DATA\*.TXT" splits into the directory "C:\DATA\" and the pattern "*.TXT".
    std::string f = Strip(Full(pattern));
    std::string dir = Parent(f);
    std::string pat = f.substr(dir.size());
    if (!dirs_.count(dir)) return 3;
    for (auto& [k, v] : files_)
      if (Parent(k) == dir && Match(pat, k.substr(dir.size())))
        out.push_back({k.substr(dir.size()), 0x20, static_cast<std::uint32_t>(v.size()), 0x5D965A00});
    // Files are listed whatever the mask says, directories only on request and after all files.
    // The result is not sorted as a whole.
    if (attrMask & kAttrDir)
      for (auto& d : dirs_) {
        std::string s = Strip(d);
        // The length test keeps the roots out, which would otherwise appear as entries of
        // themselves.
        if (s.size() > 3 && Parent(s) == dir && Match(pat, s.substr(dir.size())))
          out.push_back({s.substr(dir.size()), kAttrDir, 0, 0x5D965A00});
      }
    return out.empty() ? 18 : 0;
  }
  std::uint16_t GetAttr(std::string_view path, std::uint8_t& attr) override {
    std::string f = Full(path);
    if (files_.count(Strip(f))) {
      attr = 0x20;
      return 0;
    }
    if (dirs_.count(f)) {
      attr = kAttrDir;
      return 0;
    }
    return 2;
  }
  std::uint16_t ReadFile(std::string_view path, std::string& bytes) override {
    auto it = files_.find(Strip(Full(path)));
    // Existence comes first, so a missing file gives 2 whatever password was typed. On an error
    // bytes is left unchanged.
    if (it == files_.end()) return 2;
    if (!PasswordOk(path)) return 86;
    bytes = it->second;
    return 0;
  }
  std::uint16_t WriteFile(std::string_view path, std::string_view bytes, bool append) override {
    std::string f = Strip(Full(path));
    if (!dirs_.count(Parent(f)) || dirs_.count(f + "\\")) return 3;
    // Appending to a file that does not exist creates it, because the map starts it with an empty
    // text.
    if (append)
      files_[f] += bytes;
    else
      files_[f] = std::string(bytes);
    return 0;
  }
  std::uint16_t DeleteFile(std::string_view path) override {
    return files_.erase(Strip(Full(path))) ? 0 : 2;
  }
  std::uint16_t RenameFile(std::string_view from, std::string_view to) override {
    std::string a = Strip(Full(from)), b = Strip(Full(to));
    // Code 5 covers a missing source as well as a taken target, and so also a rename of a file to
    // its own name.
    if (!files_.count(a) || files_.count(b)) return 5;
    files_[b] = files_[a];
    files_.erase(a);
    return 0;
  }
  std::uint16_t Run(const TRunRequest& req, int& exitCode) override {
    // Recorded before the lookup, so a request that ends in error 2 is in runs too. req.program
    // must already be spelled as Full spells it.
    runs.push_back(req);
    runEnvs.push_back(req.env ? req.env->Vars() : std::vector<std::pair<std::string, std::string>>{});
    auto it = programs_.find(req.program);
    if (it == programs_.end()) return 2;
    std::string out;
    // The program gets the host itself and may change its files or keys. Its output is delivered
    // in one piece after it returns.
    exitCode = it->second(*this, req, out);
    if (req.stdoutPath.empty())
      console += out;
    else if (!IsNulDevice(req.stdoutPath))
      WriteFile(req.stdoutPath, out, req.appendOut);
    return 0;
  }
  // DOS names (full) that CheckProgramArg refuses, with the code it gives.
  std::map<std::string, std::uint16_t> protectedNames;
  std::uint16_t CheckProgramArg(std::string_view path) override {
    auto it = protectedNames.find(Strip(Full(path)));
    return it == protectedNames.end() ? 0 : it->second;
  }
  // Counts up, giving C:\PIPE1.$$$, then C:\PIPE2.$$$, and ignores the directory asked for. No
  // file is created.
  std::string TempFileName(std::string_view) override { return "C:\\PIPE" + std::to_string(++temps_) + ".$$$"; }
  bool SecurityOn() override { return security; }
  std::uint16_t DescribeSecurity(std::string_view path, std::string& text) override {
    // A path that was never given rights shows 0, and the lookup adds that entry to the map.
    text = Full(path) + " rights=" + std::to_string(rights[Full(path)]);
    return 0;
  }
  std::uint16_t SetRights(std::string_view path, std::uint16_t r) override {
    rights[Full(path)] = r;
    return 0;
  }
  std::uint16_t SetOwner(std::string_view, std::string_view owner) override { return owner == "NOBODY" ? 2 : 0; }
  std::uint16_t SetPassword(std::string_view, std::string_view) override { return 0; }
  bool GetVerify() override { return verify_; }
  void SetVerify(bool on) override { verify_ = on; }
  // A fixed time, so that output with a date or time can be compared exactly.
  TClock Now() override { return TClock{2026, 12, 22, 2, 14, 5, 9, 0}; }

  bool security = false;
  std::map<std::string, std::uint16_t> rights;
  // Protected files and directories (full path as Full gives it) and their
  // passwords; a name carries ";password".
  std::map<std::string, std::string> passwords;
  // What follows the first ";" is compared in upper case, so the passwords in the map must be
  // upper case. An entry guards its own path and not the files below it.
  bool PasswordOk(std::string_view path) const {
    auto it = passwords.find(Full(path));
    if (it == passwords.end()) return true;
    std::size_t semi = path.find(';');
    return semi != std::string_view::npos && UpperText(path.substr(semi + 1)) == it->second;
  }

  // Full upper-case DOS path; directories end in "\".
  std::string Full(std::string_view path) const {
    std::string p = UpperText(path);
    std::string_view pw = p;
    std::size_t semi = p.find(';');
    // The password is cut off before the path is split, so nothing in it can be taken for a
    // directory.
    if (semi != std::string::npos) p.resize(semi);
    (void)pw;
    char d = drive_;
    if (p.size() >= 2 && p[1] == ':') {
      d = p[0];
      p = p.substr(2);
    }
    // A leading backslash starts at the root, anything else at that drive's current directory. A
    // drive without an entry starts at its root.
    std::string base;
    if (!p.empty() && p[0] == '\\') {
      base = std::string(1, d) + ":\\";
      p = p.substr(1);
    } else {
      auto it = cwd_.find(d);
      base = it == cwd_.end() ? std::string(1, d) + ":\\" : it->second;
    }
    std::vector<std::string> parts;
    std::string cur = base.substr(3);
    std::size_t s = 0;
    auto push = [&](std::string c) {
      if (c.empty() || c == ".") return;
      if (c == "..") {
        if (!parts.empty()) parts.pop_back();
        return;
      }
      parts.push_back(c);
    };
    while (s < cur.size()) {
      std::size_t e = cur.find('\\', s);
      if (e == std::string::npos) e = cur.size();
      push(cur.substr(s, e - s));
      s = e + 1;
    }
    s = 0;
    bool trailing = !p.empty() && p.back() == '\\';
    while (s < p.size()) {
      std::size_t e = p.find('\\', s);
      if (e == std::string::npos) e = p.size();
      push(p.substr(s, e - s));
      s = e + 1;
    }
    std::string r = std::string(1, d) + ":\\";
    for (std::size_t i = 0; i < parts.size(); ++i) r += parts[i] + (i + 1 < parts.size() ? "\\" : "");
    // The same text can give two keys: "C:\DATA" gets the backslash once the directory exists and
    // stays bare before that. A root already has one.
    if (!parts.empty()) {
      if (dirs_.count(r + "\\") || trailing) r += "\\";
    }
    return r;
  }

 private:
  static std::string Strip(std::string f) {
    if (f.size() > 3 && f.back() == '\\') f.pop_back();
    return f;
  }
  // Keeps the closing backslash: "C:\A\B.TXT" gives "C:\A\", and "C:\A\" gives "C:\".
  static std::string Parent(const std::string& f) {
    std::string s = Strip(f);
    std::size_t p = s.rfind('\\');
    return s.substr(0, p + 1);
  }
  // "*" accepts the rest at once, so pattern text after it is ignored. "?" also matches past the
  // end: "A?" fits "A" and "AB", but not "ABC".
  static bool MatchPart(std::string_view p, std::string_view n) {
    std::size_t i = 0;
    for (; i < p.size(); ++i) {
      if (p[i] == '*') return true;
      if (p[i] == '?') continue;
      if (i >= n.size() || p[i] != n[i]) return false;
    }
    return i >= n.size();
  }
  // Base and extension are matched apart, split at the first dot. A pattern without an extension
  // fits only names without one: "*" finds README but not A.TXT.
  static bool Match(std::string_view p, std::string_view n) {
    auto split = [](std::string_view s, std::string_view& b, std::string_view& e) {
      std::size_t d = s.find('.');
      b = d == std::string_view::npos ? s : s.substr(0, d);
      e = d == std::string_view::npos ? std::string_view{} : s.substr(d + 1);
    };
    std::string_view pb, pe, nb, ne;
    split(p, pb, pe);
    split(n, nb, ne);
    return MatchPart(pb, nb) && MatchPart(pe, ne);
  }

  std::set<std::string> dirs_;
  std::map<std::string, std::string> files_;
  std::map<std::string, TProgram> programs_;
  std::map<char, std::string> cwd_;
  char drive_ = 'C';
  int temps_ = 0;
  bool verify_ = false;
};

}  // namespace tmp::test
