/*
 * Takes command lines from the prompt or from batch files, splits them into pipeline parts and
 * runs each part as a built-in command or hands it to RunExternal. RunLine and RunFrames both feed
 * ExecuteLine, which goes down through ExecutePipeline or ExecuteSimple to ExecuteCommand, where
 * the command word picks the handler. Running batches are frames on stack_, and the exit_ and
 * abort_ flags, checked between lines and pipeline parts, unwind them. Built-in output passes
 * through Out, so that a redirection can catch it in memory by setting capture_.
 */
#include "mdos-tmp/CommandProcessor.h"


#include "mdos-tmp/CommandText.h"

namespace tmp {

using namespace detail;

// ---- output and input -------------------------------------------------------

void TCommandProcessor::Out(std::string_view text) {
  if (capture_)
    capture_->append(text);
  else
    host_.Write(text);
}

// With "<" in force the bytes come from the file text and -1 marks its end. The cast to unsigned
// char keeps bytes from 0x80 up from turning negative and passing for that end.
int TCommandProcessor::ReadInputKey() {
  if (input_) {
    if (inputPos_ >= input_->size()) return -1;
    return static_cast<unsigned char>((*input_)[inputPos_++]);
  }
  return host_.ReadKey();
}

// The question and the echoed key go straight to the host, so they stay visible while the
// command's output is captured. Line ends are skipped, which lets a redirected answer file hold
// "Y" on a line of its own. End of input and Ctrl+C (3) count as no, and any other key asks again.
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
  // The flag makes RunFrames drop its frames; the return value only stops the current command.
  abort_ = true;
  return true;
}

// Reads the host's keyboard directly, so the answer is never taken from a "<" file. A negative key
// counts as yes, since at the end of input the loop would otherwise never finish.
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
  return std::string(DayName(c.weekday)) + " " + Two(c.month) + "-" + Two(c.day) + "-" +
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
  // The clock is read only if PROMPT holds a t or d in either case. A plain letter in the text
  // also matches, which costs no more than an unneeded read.
  bool needsClock = p.find_first_of("tTdD") != std::string::npos;
  return FormatPrompt(p, host_.CurrentDrive(), cwd, needsClock ? DateText() : "", needsClock ? TimeText() : "");
}

// ---- batch files --------------------------------------------------------------

bool TCommandProcessor::LoadFrame(const std::string& path, const std::string& typed, std::string_view params,
                                  TFrame& f) {
  std::string text;
  // Leaves f untouched when the file cannot be read.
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
  // The length test must come before substr, because size() - 4 would wrap around for a shorter
  // name.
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
  // The depth passed is the number of frames below the new one, so batches already on the stack
  // stay where they are when this call returns.
  RunFrames(stack_.size() - 1);
  return true;
}

// Runs the top frame line by line until only depth frames remain. A batch pushed meanwhile is
// simply the new top, and its caller goes on at its own pc once that frame is popped.
void TCommandProcessor::RunFrames(std::size_t depth) {
  while (stack_.size() > depth) {
    if (exit_ || abort_) {
      stack_.resize(depth);
      break;
    }
    // On yes, the next pass through the loop sees abort_ and does the unwinding in one place.
    if (host_.TakeBreak() && AskTerminate()) {
      abort_ = true;
      continue;
    }
    TFrame& f = stack_.back();
    if (f.pc >= f.lines.size()) {
      stack_.pop_back();
      continue;
    }
    // The line is copied and pc moved on before anything runs. ExecuteLine can change stack_,
    // after which the reference f may dangle, so f must not be used below that call.
    std::string raw = f.lines[f.pc++];
    std::string_view t = TrimView(raw);
    // Labels and ";" lines are recognised before expansion, so a parameter that expands to ":X"
    // does not turn its line into a label.
    if (t.empty() || t.front() == ':' || t.front() == ';') continue;
    std::string line = ExpandBatchLine(raw, f.args, f.shift, env_);
    std::string_view s = TrimView(line);
    bool silent = false;
    while (!s.empty() && s.front() == '@') {
      silent = true;
      s = TrimView(s.substr(1));
    }
    // A line of only "@" ends up empty here.
    if (s.empty()) continue;
    if (echo_ && !silent) host_.Write("\r\n" + PromptText() + std::string(s) + "\r\n");
    ExecuteLine(s);
  }
  // A nested run leaves abort_ set, so the RunFrames calls around it drop their frames too.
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
  // Only a line run outside all batches resets the state; inside one, abort_ must survive until
  // RunFrames sees it.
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
  // REM is caught before parsing, so "REM a > b" neither creates a file nor reports a syntax
  // error.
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
  // For "DIR | SORT | MORE", DIR writes a first temporary file, SORT reads it and writes a second,
  // and MORE reads that. Each file is deleted once its reader has finished. A redirection written
  // in the command itself wins over the temporary file.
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
  // Still set only when abort_ or exit_ ended the loop early, as the last part leaves previous
  // empty.
  if (!previous.empty()) host_.DeleteFile(previous);
}

void TCommandProcessor::ExecuteSimple(const std::string& text, const TRedirect& redirect) {
  if (redirect.in.empty() && redirect.out.empty()) {
    ExecuteCommand(text);
    return;
  }
  std::string inText;
  // NUL as input is not read: inText stays empty and ReadInputKey reports the end at once.
  bool inNul = IsNulDevice(redirect.in);
  if (!redirect.in.empty() && !inNul && host_.ReadFile(redirect.in, inText) != 0) {
    Line("File not found");
    return;
  }
  std::string outText;
  // The outer values are saved and put back, not just cleared, so a redirection already in force
  // goes on afterwards. The new pointers refer to locals of this call and must not outlive it.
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
  // Must be restored before the error messages below, which would otherwise land in outText and be
  // lost.
  capture_ = oldCapture;
  input_ = oldInput;
  inputPos_ = oldPos;
  redirect_ = oldRedirect;
  redirectUsed_ = oldUsed;
  // When redirectUsed_ was set, the program dealt with the redirection itself, and writing outText
  // here would interfere with its output.
  if (!redirect.out.empty() && !used) {
    bool outNul = IsNulDevice(redirect.out);
    std::uint16_t err = outNul ? 0 : host_.WriteFile(redirect.out, outText, redirect.append);
    if (err == 21)
      Line(WriteErrorText(err, redirect.out));
    else if (err != 0)
      Line("File creation error");
  }
}

void TCommandProcessor::ExecuteCommand(std::string_view text) {
  // Bounds the recursion: with 64 commands already active, the next one is refused.
  if (nesting_ >= kMaxNesting) {
    Line("Syntax error");
    return;
  }
  // The destructor lowers the count on every one of the many returns below.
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
  // ECHO is left out because "/?" may be text to print.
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
    // A built-in command or drive change runs in place, using up one more nesting level; anything
    // else goes to RunExternal with its call flag set.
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
    // Captured output gets the escape sequence as text instead of clearing the real screen. The
    // literal is split because "E" is a hex digit and would be read as part of \x1B.
    if (capture_)
      Out("\x1B" "E");
    else
      host_.ClearScreen();
    return;
  }
  if (w == "EXIT") {
    int code = 0;
    // ParseNumber may have stored the leading digits before failing, as with "12x", so code is set
    // back to 0.
    if (!arg.empty() && !ParseNumber(arg, code)) code = 0;
    exit_ = true;
    // Keeps the low byte: EXIT 256 gives 0 and EXIT -1 gives 255.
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
  // ON and OFF are accepted but change nothing, since RunFrames polls for a break before each line
  // regardless.
  if (w == "BREAK") {
    std::string a = UpperText(arg);
    if (a.empty())
      Line("BREAK is on");
    else if (a != "ON" && a != "OFF")
      Line("Must specify ON or OFF");
    return;
  }
}

}  // namespace tmp
