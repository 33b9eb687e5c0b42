/*
 * Runs a typed word that names a batch file or program. Resolve turns the word into a full
 * upper-case path, with any password still attached after a semicolon, and RunExternal then either
 * loads a batch frame or builds a run request for the host. Programs, but not batch files, must
 * pass ProgramAllowed. Code that needs the bare path has to cut found at the semicolon first.
 */
#include "mdos-tmp/CommandProcessor.h"

#include <algorithm>


#include "mdos-tmp/CommandText.h"

namespace tmp {

using namespace detail;

// ---- external commands --------------------------------------------------------

bool TCommandProcessor::Resolve(const std::string& typed, std::string& found) {
  // The order is the order of search: in one directory a BAT is found before a COM or EXE of the
  // same name.
  static constexpr const char* kExts[] = {"BAT", "CMD", "COM", "EXE"};
  // The password of a protected program file travels with the found name.
  std::string word = typed;
  std::string password;
  // A semicolon starts a password only when no backslash follows it: TOOL;KEY splits into TOOL and
  // ;KEY, while A;B\TOOL stays whole.
  if (std::size_t semi = word.find(';'); semi != std::string::npos && word.find('\\', semi) == std::string::npos) {
    password = word.substr(semi);
    word.resize(semi);
  }
  std::string base = LastPart(word);
  std::string dir = DirPart(word);
  if (base.empty()) return false;
  std::string ext;
  // Only the last dot counts: A.B.EXE gives base A.B and extension EXE. Any extension outside the
  // list ends the search.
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
  // PATH is searched only for a word typed without a directory.
  if (dir.empty()) {
    std::string path = env_.Get("PATH");
    std::size_t start = 0;
    // Empty entries are skipped: C:\DOS;;D:\BIN adds two directories.
    while (start <= path.size()) {
      std::size_t semi = path.find(';', start);
      std::string entry(TrimView(std::string_view(path).substr(start, semi == std::string::npos ? std::string::npos
                                                                                                 : semi - start)));
      if (!entry.empty()) dirs.push_back(entry);
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
  }
  // Directories are the outer loop, so an EXE in an earlier directory wins over a BAT in a later
  // one.
  for (const std::string& d : dirs) {
    for (const char* e : kExts) {
      if (!ext.empty() && ext != e) continue;
      std::string p = JoinPath(d, base + "." + e);
      std::uint8_t attr = 0;
      if (host_.GetAttr(p, attr) == 0 && !(attr & kAttrDir)) {
        if (host_.ExpandPath(p, found) != 0) found = p;
        found = UpperText(found) + password;
        return true;
      }
    }
  }
  return false;
}

void TCommandProcessor::LimitPrograms(std::vector<std::string> dirs) {
  for (auto& d : dirs) {
    d = UpperText(d);
    while (d.size() > 3 && d.back() == '\\') d.pop_back();
  }
  programDirs_ = std::move(dirs);
}

// Without a list there is no limit, while an empty list allows no program. The match is exact, so
// C:\TOOLS does not cover C:\TOOLS\SUB.
bool TCommandProcessor::ProgramAllowed(const std::string& found) const {
  if (!programDirs_) return true;
  std::string dir = DirPart(found.substr(0, found.find(';')));
  if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  return std::find(programDirs_->begin(), programDirs_->end(), dir) != programDirs_->end();
}

void TCommandProcessor::RunExternal(const std::string& word, std::string_view tail, bool call) {
  std::string found;
  if (!Resolve(word, found)) {
    Line("Bad command or file name");
    return;
  }
  // The password is cut off first, or C:\GO.BAT;KEY would not be seen as a batch file.
  const bool batch = found.substr(0, found.find(';')).ends_with(".BAT");
  if (!batch && !ProgramAllowed(found)) {
    // The machine lets this user start programs only from its program directories.
    Line("Access denied - " + LastPart(found.substr(0, found.find(';'))));
    errorLevel_ = 5;  // the DOS code of "access denied"
    return;
  }
  if (batch) {
    TFrame f;
    if (!LoadFrame(found, word, tail, f)) {
      Line("Batch file missing");
      return;
    }
    // With no batch running there is no frame to replace, so the new one is pushed and run here
    // even without CALL.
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
    // A switch such as /S or -s is not looked up as a file name, though it still counts as a path
    // if ArgLooksLikePath says so.
    pa.dosPath = ArgLooksLikePath(a) || (!a.empty() && a[0] != '/' && a[0] != '-' && NameExists(a));
    // A protected file is not handed over without its password: the
    // program would read the host file past the machine's security.
    if (std::uint16_t refused = pa.dosPath ? host_.CheckProgramArg(a) : 0) {
      Line((refused == 86 ? "Invalid password - " : "Access denied - ") + UpperText(WithoutPasswords(a)));
      errorLevel_ = refused & 0xFF;
      return;
    }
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
  // The command's own output redirection goes before the capture.
  if (capture_ && req.stdoutPath.empty()) {
    // Inside a redirected CALL or FOR: the program's output joins the capture.
    pipeOut = host_.TempFileName(env_.Get("TEMP"));
    req.stdoutPath = pipeOut;
  }
  int code = 0;
  std::uint16_t err = host_.Run(req, code);
  // The captured output is passed on before any error message below, and the temporary file is
  // deleted even if it could not be read.
  if (!pipeOut.empty()) {
    std::string text;
    if (host_.ReadFile(pipeOut, text) == 0) Out(text);
    host_.DeleteFile(pipeOut);
  }
  if (err == kRunNoInput)
    Line("File not found - " + UpperText(req.stdinPath));
  // The output's own failures go to the console: the output is not there.
  else if (err == kRunNoOutput)
    host_.Write("File creation error - " + UpperText(req.stdoutPath) + "\r\n");
  else if (err == kRunOutputNotReady)
    host_.Write(WriteErrorText(21, req.stdoutPath) + "\r\n");
  else if (err == kRunNotFound)
    Line("Bad command or file name");
  else if (err == kRunBadPassword)
    Line("Invalid password - " + LastPart(found.substr(0, found.find(';'))));
  else if (err == kRunArgRefused)
    Line("Access denied");
  else if (err != 0)
    Line("Cannot execute " + LastPart(found));
  // When only the output was not ready the exit code still counts; after the other errors
  // errorLevel_ keeps its earlier value.
  if (err != 0 && err != kRunOutputNotReady) return;
  // Only the low byte is kept: 259 becomes 3.
  errorLevel_ = code & 0xFF;
}

// RunExternal relies on this for plain names: if a refusal (86 or 5) meant "no such name", a
// protected file would skip CheckProgramArg.
bool TCommandProcessor::NameExists(std::string_view name) {
  std::uint8_t attr = 0;
  std::uint16_t rc = host_.GetAttr(name, attr);
  return rc == 0 || rc == 86 || rc == 5;  // a protected name is a name too
}

// ---- built-in commands --------------------------------------------------------
}  // namespace tmp
