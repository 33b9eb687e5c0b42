#pragma once
// The console's command processor: runs batch files and command lines with
// the batch language and the built-in commands a DOS user expects, and
// starts external programs through the host.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mdos-tmp/BatchText.h"
#include "mdos-tmp/Environment.h"
#include "mdos-tmp/TmpHost.h"

namespace tmp {

class TCommandProcessor {
 public:
  explicit TCommandProcessor(TTmpHost& host) : host_(host) {}

  TEnvironment& Env() { return env_; }
  const TEnvironment& Env() const { return env_; }
  int ErrorLevel() const { return errorLevel_; }
  void SetErrorLevel(int level) { errorLevel_ = level; }
  bool EchoOn() const { return echo_; }
  bool ExitRequested() const { return exit_; }
  int ExitCode() const { return exitCode_; }

  // Runs a batch file (found like any command: current directory, then
  // PATH) with its parameter line, up to its end or EXIT. False with a
  // message when no such batch file exists.
  bool RunBatch(std::string_view name, std::string_view params);
  // Runs one command line as typed at the prompt (no echo); a batch file it
  // starts runs to its end.
  void RunLine(std::string_view line);
  // The prompt loop: shows the prompt, reads and runs lines until EXIT or
  // the end of the input. Returns the exit code.
  int Interactive();
  // The prompt as PROMPT makes it.
  std::string PromptText();
  // Host programs start only from these DOS directories (batch files run
  // from anywhere); without a call, from any.
  void LimitPrograms(std::vector<std::string> dirs);

  // Most nested CALLs kept at once (a deeper CALL is refused).
  static constexpr std::size_t kMaxBatchDepth = 32;
  // Most commands nested in one line (IF ... IF ..., FOR ... DO IF ...).
  static constexpr unsigned kMaxNesting = 64;

 private:
  struct TFrame {
    std::string path;                // full DOS path
    std::vector<std::string> lines;
    std::size_t pc = 0;              // next line
    std::vector<std::string> args;   // %0 = the name as typed
    std::size_t shift = 0;
  };

  void RunFrames(std::size_t depth);
  void ExecuteLine(std::string_view line);
  void ExecutePipeline(const std::vector<TSimpleCommand>& cmds);
  void ExecuteSimple(const std::string& text, const TRedirect& redirect);
  void ExecuteCommand(std::string_view text);
  void RunExternal(const std::string& word, std::string_view tail, bool call);
  bool Resolve(const std::string& word, std::string& found);
  bool ProgramAllowed(const std::string& found) const;
  bool LoadFrame(const std::string& path, const std::string& typed, std::string_view params, TFrame& f);
  bool AskTerminate();
  // A Ctrl+C during a built-in command's loop: true when the command stops.
  bool Interrupted();
  int ReadInputKey();
  bool ConfirmYes(std::string_view question);
  bool NameExists(std::string_view name);
  void Out(std::string_view text);
  void Line(std::string_view text) {
    Out(text);
    Out("\r\n");
  }
  std::string DateText();
  std::string TimeText();

  // Built-in commands; `tail` is the text after the command word.
  void CmdEcho(std::string_view tail);
  void CmdIf(std::string_view tail);
  void CmdFor(std::string_view tail);
  void CmdGoto(std::string_view tail);
  void CmdSet(std::string_view tail);
  // SET's change, refused when the environment would outgrow its room.
  void SetVariable(std::string_view name, std::string_view value);
  void CmdPath(std::string_view tail);
  void CmdPrompt(std::string_view tail);
  void CmdCd(std::string_view tail);
  void CmdDir(std::string_view tail);
  void CmdType(std::string_view tail);
  void CmdCopy(std::string_view tail);
  void CopyJoined(const std::string& sources, std::string dst);
  void CmdDel(std::string_view tail);
  void CmdRen(std::string_view tail);
  void CmdXattrib(std::string_view tail);
  void CmdPause();
  void CmdVer();
  void CmdVol(std::string_view tail);

  TTmpHost& host_;
  TEnvironment env_;
  std::vector<TFrame> stack_;
  int errorLevel_ = 0;
  bool echo_ = true;
  bool exit_ = false;
  bool abort_ = false;             // Ctrl+C or a fatal batch error: all batches end
  int exitCode_ = 0;
  std::string* capture_ = nullptr; // output of built-in commands while redirected
  const std::string* input_ = nullptr;  // "<" input of built-in commands
  std::size_t inputPos_ = 0;
  const TRedirect* redirect_ = nullptr;  // redirection of the command being run
  bool redirectUsed_ = false;      // a program took the redirection itself
  unsigned nesting_ = 0;           // IF, CALL and FOR commands inside one line
  std::optional<std::size_t> envBase_;
  std::optional<std::vector<std::string>> programDirs_;  // upper case, without a closing backslash  // environment size before the first SET
};

}  // namespace tmp
