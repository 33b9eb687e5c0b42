#include "mdos-tmp/CommandProcessor.h"

#include <charconv>
#include <cstdio>

namespace tmp {

namespace {

// Splits a batch file's text into lines: LF ends a line, a CR before it is
// dropped, Ctrl-Z ends the text.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t eof = text.find('\x1A');
  if (eof != std::string_view::npos) text = text.substr(0, eof);
  std::size_t start = 0;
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
  return ec == std::errc() && p == s.data() + s.size();
}

// Directory part of a DOS path including its final "\" or ":" ("" if none).
std::string DirPart(std::string_view path) {
  std::size_t p = path.find_last_of("\\:");
  return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p + 1));
}

std::string LastPart(std::string_view path) {
  std::size_t p = path.find_last_of("\\:");
  return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

bool HasWild(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

std::string JoinPath(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string r(dir);
  if (r.back() != '\\' && r.back() != ':') r += '\\';
  r += name;
  return r;
}

// "NAME.EXT" as DIR shows it: name in 8 columns, a blank, extension in 3.
std::string DirName(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string base(name.substr(0, dot == std::string_view::npos ? name.size() : dot));
  std::string ext(dot == std::string_view::npos || name == "." || name == ".." ? "" : name.substr(dot + 1));
  if (name == "." || name == "..") base = std::string(name);
  base.resize(8, ' ');
  ext.resize(3, ' ');
  return base + " " + ext;
}

std::string Pad(std::string s, std::size_t width, bool right = true) {
  if (s.size() >= width) return s;
  return right ? std::string(width - s.size(), ' ') + s : s + std::string(width - s.size(), ' ');
}

std::string Two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v % 100);
  return b;
}

std::string DateTimeColumns(std::uint32_t dt) {
  int date = static_cast<int>(dt >> 16), time = static_cast<int>(dt & 0xFFFF);
  int year = 1980 + (date >> 9), month = (date >> 5) & 15, day = date & 31;
  int hour = time >> 11, minute = (time >> 5) & 63;
  char suffix = hour >= 12 ? 'p' : 'a';
  int h12 = hour % 12 == 0 ? 12 : hour % 12;
  return Pad(std::to_string(month), 2) + "-" + Two(day) + "-" + Two(year) + "  " + Pad(std::to_string(h12), 2) + ":" +
         Two(minute) + suffix;
}

constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// What "/?" after a built-in command shows.
struct TUsage {
  const char* name;
  const char* text;
};
constexpr TUsage kUsage[] = {
    {"BREAK", "BREAK [ON | OFF]   Ctrl+C is always checked between batch lines."},
    {"CALL", "CALL name [parameters]   Runs a batch file and comes back."},
    {"CD", "CD [drive:][path]   Shows or changes the current directory (CD .. goes up)."},
    {"CHDIR", "CHDIR [drive:][path]   Shows or changes the current directory."},
    {"CLS", "CLS   Clears the screen."},
    {"COPY", "COPY source [target]   Copies files (wildcards); COPY A+B [target] joins them."},
    {"DATE", "DATE   Shows the date."},
    {"DEL", "DEL name   Deletes files (wildcards; *.* asks first)."},
    {"DIR", "DIR [drive:][path][name] [/W] [/P]   Lists files; /W wide, /P page by page."},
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

const char* UsageOf(std::string_view name) {
  for (const TUsage& u : kUsage)
    if (name == u.name) return u.text;
  return nullptr;
}

}  // namespace

// ---- output and input -------------------------------------------------------

void TCommandProcessor::Out(std::string_view text) {
  if (capture_)
    capture_->append(text);
  else
    host_.Write(text);
}

int TCommandProcessor::ReadInputKey() {
  if (input_) {
    if (inputPos_ >= input_->size()) return -1;
    return static_cast<unsigned char>((*input_)[inputPos_++]);
  }
  return host_.ReadKey();
}

bool TCommandProcessor::ConfirmYes(std::string_view question) {
  for (;;) {
    host_.Write(question);
    int k = ReadInputKey();
    if (k == '\r' || k == '\n') continue;
    if (k < 0 || k == 3) {
      host_.Write("\r\n");
      return false;
    }
    host_.Write(std::string(1, static_cast<char>(k)) + "\r\n");
    if (k == 'y' || k == 'Y') return true;
    if (k == 'n' || k == 'N') return false;
  }
}

bool TCommandProcessor::Interrupted() {
  if (!host_.TakeBreak()) return false;
  host_.Write("^C\r\n");
  // Inside a batch the user decides; at the prompt the command just stops.
  if (stack_.empty()) return true;
  if (!AskTerminate()) return false;
  abort_ = true;
  return true;
}

bool TCommandProcessor::AskTerminate() {
  host_.Write("\r\nTerminate batch job (Y/N)? ");
  for (;;) {  // other keys are ignored
    int k = host_.ReadKey();
    if (k < 0) {
      host_.Write("\r\n");
      return true;
    }
    if (k == 'y' || k == 'Y' || k == 3) {
      host_.Write("Y\r\n");
      return true;
    }
    if (k == 'n' || k == 'N') {
      host_.Write("N\r\n");
      return false;
    }
  }
}

std::string TCommandProcessor::DateText() {
  TClock c = host_.Now();
  return std::string(kDayNames[c.weekday % 7]) + " " + Two(c.month) + "-" + Two(c.day) + "-" +
         std::to_string(c.year);
}

std::string TCommandProcessor::TimeText() {
  TClock c = host_.Now();
  return Pad(std::to_string(c.hour), 2) + ":" + Two(c.minute) + ":" + Two(c.second) + "." + Two(c.hundredths);
}

std::string TCommandProcessor::PromptText() {
  std::string cwd;
  host_.CurrentDir(0, cwd);
  std::string p = env_.Get("PROMPT");
  bool needsClock = p.find_first_of("tTdD") != std::string::npos;
  return FormatPrompt(p, host_.CurrentDrive(), cwd, needsClock ? DateText() : "", needsClock ? TimeText() : "");
}

// ---- batch files --------------------------------------------------------------

bool TCommandProcessor::LoadFrame(const std::string& path, const std::string& typed, std::string_view params,
                                  TFrame& f) {
  std::string text;
  if (host_.ReadFile(path, text) != 0) return false;
  f.path = path;
  f.lines = SplitLines(text);
  f.pc = 0;
  f.args.clear();
  f.args.push_back(typed);
  for (auto& a : SplitBatchArgs(params)) f.args.push_back(std::move(a));
  f.shift = 0;
  return true;
}

bool TCommandProcessor::RunBatch(std::string_view name, std::string_view params) {
  std::string word = UpperText(TrimView(name));
  std::string found;
  if (!Resolve(word, found) || found.size() < 4 || found.substr(found.size() - 4) != ".BAT") {
    Line("Bad command or file name");
    return false;
  }
  TFrame f;
  if (!LoadFrame(found, std::string(TrimView(name)), params, f)) {
    Line("Batch file missing");
    return false;
  }
  stack_.push_back(std::move(f));
  RunFrames(stack_.size() - 1);
  return true;
}

void TCommandProcessor::RunFrames(std::size_t depth) {
  while (stack_.size() > depth) {
    if (exit_ || abort_) {
      stack_.resize(depth);
      break;
    }
    if (host_.TakeBreak() && AskTerminate()) {
      abort_ = true;
      continue;
    }
    TFrame& f = stack_.back();
    if (f.pc >= f.lines.size()) {
      stack_.pop_back();
      continue;
    }
    std::string raw = f.lines[f.pc++];
    std::string_view t = TrimView(raw);
    if (t.empty() || t.front() == ':' || t.front() == ';') continue;
    std::string line = ExpandBatchLine(raw, f.args, f.shift, env_);
    std::string_view s = TrimView(line);
    bool silent = false;
    while (!s.empty() && s.front() == '@') {
      silent = true;
      s = TrimView(s.substr(1));
    }
    if (s.empty()) continue;
    if (echo_ && !silent) host_.Write("\r\n" + PromptText() + std::string(s) + "\r\n");
    ExecuteLine(s);
  }
  if (depth == 0) {
    // Back at the prompt: the next batch starts afresh.
    abort_ = false;
    echo_ = true;
  }
}

// ---- command lines ------------------------------------------------------------

void TCommandProcessor::RunLine(std::string_view line) {
  std::string_view s = TrimView(line);
  while (!s.empty() && s.front() == '@') s = TrimView(s.substr(1));
  if (s.empty()) return;
  ExecuteLine(s);
  if (stack_.empty()) {
    abort_ = false;
    echo_ = true;
  }
}

int TCommandProcessor::Interactive() {
  while (!exit_) {
    host_.Write(PromptText());
    std::string line;
    if (!host_.ReadLine(line)) {
      host_.Write("\r\n");
      break;
    }
    host_.TakeBreak();  // a Ctrl+C typed at the prompt only drops the line
    if (TrimView(line).empty()) continue;
    RunLine(line);
    if (!exit_) host_.Write("\r\n");
  }
  return exitCode_;
}

void TCommandProcessor::ExecuteLine(std::string_view line) {
  TCommandWord cw = SplitCommandWord(line);
  if (cw.word.empty() || cw.word == "REM") return;
  std::vector<TSimpleCommand> cmds;
  if (!ParseCommandLine(line, cmds)) {
    Line("Syntax error");
    return;
  }
  if (cmds.size() == 1)
    ExecuteSimple(cmds[0].text, cmds[0].redirect);
  else
    ExecutePipeline(cmds);
}

void TCommandProcessor::ExecutePipeline(const std::vector<TSimpleCommand>& cmds) {
  // As DOS does it: each part writes a temporary file that the next reads.
  std::string previous;
  for (std::size_t i = 0; i < cmds.size() && !abort_ && !exit_; ++i) {
    TRedirect r = cmds[i].redirect;
    std::string next;
    if (i + 1 < cmds.size()) {
      next = host_.TempFileName(env_.Get("TEMP"));
      if (r.out.empty()) {
        r.out = next;
        r.append = false;
      }
    }
    if (r.in.empty() && !previous.empty()) r.in = previous;
    ExecuteSimple(cmds[i].text, r);
    if (!previous.empty()) host_.DeleteFile(previous);
    previous = next;
  }
  if (!previous.empty()) host_.DeleteFile(previous);
}

void TCommandProcessor::ExecuteSimple(const std::string& text, const TRedirect& redirect) {
  if (redirect.in.empty() && redirect.out.empty()) {
    ExecuteCommand(text);
    return;
  }
  std::string inText;
  bool inNul = IsNulDevice(redirect.in);
  if (!redirect.in.empty() && !inNul && host_.ReadFile(redirect.in, inText) != 0) {
    Line("File not found");
    return;
  }
  std::string outText;
  std::string* oldCapture = capture_;
  const std::string* oldInput = input_;
  std::size_t oldPos = inputPos_;
  const TRedirect* oldRedirect = redirect_;
  bool oldUsed = redirectUsed_;
  if (!redirect.out.empty()) capture_ = &outText;
  if (!redirect.in.empty()) {
    input_ = &inText;
    inputPos_ = 0;
  }
  redirect_ = &redirect;
  redirectUsed_ = false;
  ExecuteCommand(text);
  bool used = redirectUsed_;
  capture_ = oldCapture;
  input_ = oldInput;
  inputPos_ = oldPos;
  redirect_ = oldRedirect;
  redirectUsed_ = oldUsed;
  if (!redirect.out.empty() && !used) {
    bool outNul = IsNulDevice(redirect.out);
    if (!outNul && host_.WriteFile(redirect.out, outText, redirect.append) != 0) Line("File creation error");
  }
}

void TCommandProcessor::ExecuteCommand(std::string_view text) {
  if (nesting_ >= kMaxNesting) {
    Line("Syntax error");
    return;
  }
  struct TNest {
    unsigned& n;
    explicit TNest(unsigned& v) : n(v) { ++n; }
    ~TNest() { --n; }
  } nest(nesting_);
  TCommandWord cw = SplitCommandWord(text);
  if (cw.word.empty()) return;
  if (cw.driveChange) {
    if (host_.SetCurrentDrive(cw.word[0]) != 0) Line("Invalid drive specification");
    return;
  }
  if (!cw.internal) {
    RunExternal(cw.word, cw.tail, false);
    return;
  }
  const std::string& w = cw.word;
  std::string_view tail = cw.tail;
  std::string_view arg = TrimView(tail);
  if (w == "REM") return;
  if (w != "ECHO" && arg.starts_with("/?")) {
    if (const char* usage = UsageOf(w)) Line(usage);
    return;
  }
  if (w == "ECHO") return CmdEcho(tail);
  if (w == "IF") return CmdIf(tail);
  if (w == "FOR") return CmdFor(tail);
  if (w == "GOTO") return CmdGoto(tail);
  if (w == "CALL") {
    TCommandWord inner = SplitCommandWord(arg);
    if (inner.word.empty()) return;
    if (inner.internal || inner.driveChange)
      ExecuteCommand(arg);
    else
      RunExternal(inner.word, inner.tail, true);
    return;
  }
  if (w == "SHIFT") {
    if (!stack_.empty()) ++stack_.back().shift;
    return;
  }
  if (w == "SET") return CmdSet(tail);
  if (w == "PATH") return CmdPath(tail);
  if (w == "PROMPT") return CmdPrompt(tail);
  if (w == "PAUSE") return CmdPause();
  if (w == "CLS") {
    if (capture_)
      Out("\x1B" "E");
    else
      host_.ClearScreen();
    return;
  }
  if (w == "EXIT") {
    int code = 0;
    if (!arg.empty() && !ParseNumber(arg, code)) code = 0;
    exit_ = true;
    exitCode_ = code & 0xFF;
    return;
  }
  if (w == "CD" || w == "CHDIR") return CmdCd(tail);
  if (w == "MD" || w == "MKDIR") {
    if (arg.empty())
      Line("Required parameter missing");
    else if (host_.MakeDir(arg) != 0)
      Line("Unable to create directory");
    return;
  }
  if (w == "RD" || w == "RMDIR") {
    if (arg.empty())
      Line("Required parameter missing");
    else if (host_.RemoveDir(arg) != 0)
      Line("Invalid path, not directory,\r\nor directory not empty");
    return;
  }
  if (w == "DIR") return CmdDir(tail);
  if (w == "TYPE") return CmdType(tail);
  if (w == "COPY") return CmdCopy(tail);
  if (w == "DEL" || w == "ERASE") return CmdDel(tail);
  if (w == "REN" || w == "RENAME") return CmdRen(tail);
  if (w == "XATTRIB") return CmdXattrib(tail);
  if (w == "VER") return CmdVer();
  if (w == "VOL") return CmdVol(tail);
  if (w == "DATE") {
    if (!arg.empty()) Line("The date cannot be set from here; it is the host's clock.");
    Line("Current date is " + DateText());
    return;
  }
  if (w == "TIME") {
    if (!arg.empty()) Line("The time cannot be set from here; it is the host's clock.");
    Line("Current time is " + TimeText());
    return;
  }
  if (w == "VERIFY") {
    std::string a = UpperText(arg);
    if (a == "ON")
      host_.SetVerify(true);
    else if (a == "OFF")
      host_.SetVerify(false);
    else if (a.empty())
      Line(host_.GetVerify() ? "VERIFY is on" : "VERIFY is off");
    else
      Line("Must specify ON or OFF");
    return;
  }
  if (w == "BREAK") {
    std::string a = UpperText(arg);
    if (a.empty())
      Line("BREAK is on");
    else if (a != "ON" && a != "OFF")
      Line("Must specify ON or OFF");
    return;
  }
}

// ---- external commands --------------------------------------------------------

bool TCommandProcessor::Resolve(const std::string& word, std::string& found) {
  static constexpr const char* kExts[] = {"BAT", "CMD", "COM", "EXE"};
  std::string base = LastPart(word);
  std::string dir = DirPart(word);
  if (base.empty()) return false;
  std::string ext;
  std::size_t dot = base.rfind('.');
  if (dot != std::string::npos) {
    ext = base.substr(dot + 1);
    base.resize(dot);
    bool known = false;
    for (const char* e : kExts) known = known || ext == e;
    if (!known) return false;
  }
  std::vector<std::string> dirs;
  dirs.push_back(dir);
  if (dir.empty()) {
    std::string path = env_.Get("PATH");
    std::size_t start = 0;
    while (start <= path.size()) {
      std::size_t semi = path.find(';', start);
      std::string entry(TrimView(std::string_view(path).substr(start, semi == std::string::npos ? std::string::npos
                                                                                                 : semi - start)));
      if (!entry.empty()) dirs.push_back(entry);
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
  }
  for (const std::string& d : dirs) {
    for (const char* e : kExts) {
      if (!ext.empty() && ext != e) continue;
      std::string p = JoinPath(d, base + "." + e);
      std::uint8_t attr = 0;
      if (host_.GetAttr(p, attr) == 0 && !(attr & kAttrDir)) {
        if (host_.ExpandPath(p, found) != 0) found = p;
        found = UpperText(found);
        return true;
      }
    }
  }
  return false;
}

void TCommandProcessor::RunExternal(const std::string& word, std::string_view tail, bool call) {
  std::string found;
  if (!Resolve(word, found)) {
    Line("Bad command or file name");
    return;
  }
  if (found.ends_with(".BAT")) {
    TFrame f;
    if (!LoadFrame(found, word, tail, f)) {
      Line("Batch file missing");
      return;
    }
    if (call || stack_.empty()) {
      if (stack_.size() >= kMaxBatchDepth) {
        Line("Batch files nested too deeply");
        abort_ = true;
        return;
      }
      stack_.push_back(std::move(f));
      unsigned outer = nesting_;
      nesting_ = 0;  // the called batch's lines start afresh
      RunFrames(stack_.size() - 1);
      nesting_ = outer;
    } else {
      // A batch started without CALL takes the place of the running one.
      stack_.back() = std::move(f);
    }
    return;
  }
  TRunRequest req;
  req.program = found;
  req.env = &env_;
  for (auto& a : SplitProgramArgs(tail)) {
    TProgramArg pa;
    pa.dosPath = ArgLooksLikePath(a) || (!a.empty() && a[0] != '/' && a[0] != '-' && NameExists(a));
    pa.text = std::move(a);
    req.args.push_back(std::move(pa));
  }
  if (redirect_) {
    req.stdinPath = redirect_->in;
    req.stdoutPath = redirect_->out;
    req.appendOut = redirect_->append;
    redirectUsed_ = !redirect_->out.empty();
  }
  std::string pipeOut;
  if (capture_ && req.stdoutPath.empty()) {
    // Inside a redirected CALL or FOR: the program's output joins the capture.
    pipeOut = host_.TempFileName(env_.Get("TEMP"));
    req.stdoutPath = pipeOut;
  }
  int code = 0;
  std::uint16_t err = host_.Run(req, code);
  if (!pipeOut.empty()) {
    std::string text;
    if (host_.ReadFile(pipeOut, text) == 0) Out(text);
    host_.DeleteFile(pipeOut);
  }
  if (err == kRunNoInput)
    Line("File not found - " + UpperText(req.stdinPath));
  else if (err == kRunNoOutput)
    Line("File creation error - " + UpperText(req.stdoutPath));
  else if (err == kRunNotFound)
    Line("Bad command or file name");
  else if (err != 0)
    Line("Cannot execute " + LastPart(found));
  if (err != 0) return;
  errorLevel_ = code & 0xFF;
}

bool TCommandProcessor::NameExists(std::string_view name) {
  std::uint8_t attr = 0;
  return host_.GetAttr(name, attr) == 0;
}

// ---- built-in commands --------------------------------------------------------

void TCommandProcessor::CmdEcho(std::string_view tail) {
  if (tail.empty() || TrimView(tail).empty()) {
    Line(echo_ ? "ECHO is on" : "ECHO is off");
    return;
  }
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
  if (target.empty()) {
    Line("Label not found");
    abort_ = true;
    return;
  }
  TFrame& f = stack_.back();
  for (std::size_t i = 0; i < f.lines.size(); ++i) {
    if (LabelOf(f.lines[i]) == target) {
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
  SetVariable(s.substr(0, eq), s.substr(eq + 1));
}

void TCommandProcessor::SetVariable(std::string_view name, std::string_view value) {
  std::size_t before = env_.Size();
  // The room counts from what the processor was given at its start.
  if (!envBase_) envBase_ = before;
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
  if (k == 3 && !stack_.empty() && AskTerminate()) abort_ = true;
}

void TCommandProcessor::CmdCd(std::string_view tail) {
  std::string_view s = tail;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '=')) s.remove_prefix(1);
  s = TrimView(s);
  std::string cwd;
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
  bool wide = false, paged = false;
  std::string pattern;
  for (const std::string& a : SplitProgramArgs(tail)) {
    std::string u = UpperText(a);
    if (u.starts_with("/")) {
      for (char c : u.substr(1)) {
        if (c == 'W') wide = true;
        if (c == 'P') paged = true;
      }
    } else if (pattern.empty() && !a.empty()) {
      pattern = a;
    }
  }
  if (pattern.empty()) pattern = "*.*";
  std::uint8_t attr = 0;
  if (pattern.back() == '\\' || pattern.back() == ':')
    pattern += "*.*";
  else if (!HasWild(pattern) && host_.GetAttr(pattern, attr) == 0 && (attr & kAttrDir))
    pattern = JoinPath(pattern, "*.*");
  else if (LastPart(pattern).find('.') == std::string::npos)
    pattern += ".*";
  std::string full;
  if (host_.ExpandPath(pattern, full) != 0) {
    Line("Invalid directory");
    return;
  }
  std::string dir = DirPart(full);
  if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  char drive = full.empty() ? host_.CurrentDrive() : UpperChar(full[0]);
  std::string label = host_.VolumeLabel(drive);
  Line("");
  Line(label.empty() ? std::string(" Volume in drive ") + drive + " has no label"
                     : std::string(" Volume in drive ") + drive + " is " + label);
  Line(" Directory of " + dir);
  Line("");
  std::vector<TFound> found;
  if (host_.Find(pattern, kAttrDir, found) != 0 || found.empty()) {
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
    if (paged && !capture_ && rows >= 22) {
      rows = 0;
      CmdPause();
      if (abort_) return;
    }
  }
  if (wide && column != 0) Out("\r\n");
  Line(Pad(std::to_string(files), 9) + " file(s)" + Pad(std::to_string(bytes), 12) + " bytes");
  std::uint64_t freeBytes = 0;
  if (host_.FreeBytes(drive, freeBytes)) Line(Pad(std::to_string(freeBytes), 29) + " bytes free");
}

void TCommandProcessor::CmdType(std::string_view tail) {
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
    std::string shown = UpperText(name.substr(0, name.find(';')));
    Line((err == 86 ? "Invalid password - " : err == 5 ? "Access denied - " : "File not found - ") + shown);
    return;
  }
  std::size_t eof = text.find('\x1A');
  if (eof != std::string::npos) text.resize(eof);
  Out(text);
}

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
  if (src.back() == '\\' || src.back() == ':' ||
      (!HasWild(src) && host_.GetAttr(src, attr) == 0 && (attr & kAttrDir)))
    src = JoinPath(src, "*.*");
  std::vector<TFound> found;
  if (host_.Find(src, 0, found) != 0 || found.empty()) {
    Line("File not found - " + UpperText(src));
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
    if (dstIsDir)
      to = JoinPath(dst == "." ? std::string() : dst, f.name);
    else if (HasWild(LastPart(dst)))
      to = DirPart(dst) + ApplyNameTemplate(f.name, LastPart(dst));
    else
      to = dst;
    std::string fullFrom, fullTo;
    host_.ExpandPath(from, fullFrom);
    host_.ExpandPath(to, fullTo);
    if (UpperText(fullFrom) == UpperText(fullTo)) {
      Line("File cannot be copied onto itself");
      continue;
    }
    std::string data;
    if (std::uint16_t err = host_.ReadFile(from, data)) {
      Line((err == 86 ? "Invalid password - " : err == 5 ? "Access denied - " : "Cannot read ") + f.name);
      continue;
    }
    bool append = !dstIsDir && !HasWild(LastPart(dst)) && concatenating;
    if (found.size() > 1) Line(UpperText(from));
    if (host_.WriteFile(to, data, append) != 0) {
      Line("File creation error - " + UpperText(to));
      continue;
    }
    concatenating = true;
    ++copied;
  }
  bool joined = !dstIsDir && !HasWild(LastPart(dst)) && copied > 1;
  Line(Pad(std::to_string(joined ? 1 : copied), 9) + " file(s) copied");
}

void TCommandProcessor::CopyJoined(const std::string& sources, std::string dst) {
  // As DOS joins text files: each part up to its Ctrl-Z, one after the other.
  std::vector<std::string> parts;
  std::size_t start = 0;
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
  std::string joined;
  for (const std::string& part : parts) {
    std::string data;
    if (std::uint16_t err = host_.ReadFile(part, data)) {
      Line((err == 86 ? "Invalid password - " : err == 5 ? "Access denied - " : "File not found - ") +
           UpperText(part.substr(0, part.find(';'))));
      Line("        0 file(s) copied");
      return;
    }
    std::size_t eof = data.find('\x1A');
    if (eof != std::string::npos) data.resize(eof);
    joined += data;
  }
  if (host_.WriteFile(dst, joined, false) != 0) {
    Line("File creation error - " + UpperText(dst));
    Line("        0 file(s) copied");
    return;
  }
  Line("        1 file(s) copied");
}

void TCommandProcessor::CmdDel(std::string_view tail) {
  std::string pattern;
  for (const std::string& a : SplitProgramArgs(tail))
    if (!a.empty() && !a.starts_with("/") && pattern.empty()) pattern = a;
  if (pattern.empty()) {
    Line("Required parameter missing");
    return;
  }
  std::uint8_t attr = 0;
  if (pattern.back() == '\\' || pattern.back() == ':' ||
      (!HasWild(pattern) && host_.GetAttr(pattern, attr) == 0 && (attr & kAttrDir)))
    pattern = JoinPath(pattern, "*.*");
  std::string last = UpperText(LastPart(pattern));
  if (last == "*.*" || last == "*") {
    if (!ConfirmYes("All files in directory will be deleted!\r\nAre you sure (Y/N)?")) return;
  }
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
    std::string to = HasWild(names[1]) ? ApplyNameTemplate(f.name, names[1]) : UpperText(names[1]);
    if (host_.RenameFile(JoinPath(dir, f.name), JoinPath(dir, to)) != 0)
      Line("Duplicate file name or file not found");
  }
}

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
      std::string key = UpperText(sw.substr(1, 1));
      std::size_t sep = sw.find_first_of("=:");
      std::string value = sep == std::string::npos ? std::string() : sw.substr(sep + 1);
      std::uint16_t err = 0;
      if (key == "R") {
        unsigned v = 0;
        auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v, 16);
        if (value.empty() || ec != std::errc() || p != value.data() + value.size() || v > 0xFFFF) {
          Line("Invalid rights word - " + value);
          return;
        }
        err = host_.SetRights(t, static_cast<std::uint16_t>(v));
      } else if (key == "O") {
        err = host_.SetOwner(t, value);
      } else if (key == "P") {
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
