#pragma once
// What the command processor asks of the machine: console, drives and
// directories, files, directory searches, starting programs, the clock.
// Every call returns a DOS error code, 0 = success.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mdos-tmp/Environment.h"

namespace tmp {

// One entry of a directory search.
struct TFound {
  std::string name;            // "NAME.EXT", upper case
  std::uint8_t attr = 0;       // DOS attributes (10h directory)
  std::uint32_t size = 0;
  std::uint32_t dateTime = 0;  // packed, date in the high word
};

enum : std::uint8_t { kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04, kAttrDir = 0x10 };

// A program to start.
struct TProgramArg {
  std::string text;            // as typed (quotes removed)
  bool dosPath = false;        // names a DOS file: hand over its host path
};
struct TRunRequest {
  std::string program;         // full DOS path of the program file
  std::vector<TProgramArg> args;
  std::string stdinPath;       // DOS path or "NUL"; "" = the console
  std::string stdoutPath;      // DOS path or "NUL"; "" = the console
  bool appendOut = false;
  const TEnvironment* env = nullptr;
};

// Why a program did not start.
enum : std::uint16_t {
  kRunNotFound = 2,          // no such program file
  kRunNotExecutable = 5,     // the file is no program the host can start
  kRunBadPassword = 86,      // a protected program without its right password
  kRunNoInput = 0x100,       // the "<" file cannot be read
  kRunNoOutput = 0x101,      // the ">" file cannot be made
  kRunArgRefused = 0x102,    // an argument names a protected file
  kRunOutputNotReady = 0x103,  // the ">" device is not ready (exitCode tells whether the program ran)
};

struct TClock {
  int year = 1980, month = 1, day = 1, weekday = 2;  // weekday 0 = Sunday
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

class TTmpHost {
 public:
  virtual ~TTmpHost() = default;

  // Console. Write takes code page 437 text with CR LF line ends.
  virtual void Write(std::string_view text) = 0;
  // One key (character code; 3 for Ctrl+C); -1 when the input has ended.
  virtual int ReadKey() = 0;
  // One command line without its line end; false when the input has ended.
  virtual bool ReadLine(std::string& line) = 0;
  // True once for each Ctrl+C that arrived since the last call.
  virtual bool TakeBreak() = 0;
  virtual void ClearScreen() = 0;

  // Drives and directories.
  virtual char CurrentDrive() = 0;
  virtual std::uint16_t SetCurrentDrive(char letter) = 0;
  // Full current directory of a drive ("C:\DIR"); letter 0 = current drive.
  virtual std::uint16_t CurrentDir(char letter, std::string& full) = 0;
  virtual std::uint16_t ChangeDir(std::string_view path) = 0;
  virtual std::uint16_t ExpandPath(std::string_view path, std::string& full) = 0;
  virtual std::uint16_t MakeDir(std::string_view path) = 0;
  virtual std::uint16_t RemoveDir(std::string_view path) = 0;
  // Free bytes of a drive; false when unknown.
  virtual bool FreeBytes(char letter, std::uint64_t& bytes) = 0;
  virtual std::string VolumeLabel(char letter) = 0;

  // Files.
  virtual std::uint16_t Find(std::string_view pattern, std::uint8_t attrMask, std::vector<TFound>& out) = 0;
  virtual std::uint16_t GetAttr(std::string_view path, std::uint8_t& attr) = 0;
  virtual std::uint16_t ReadFile(std::string_view path, std::string& bytes) = 0;
  virtual std::uint16_t WriteFile(std::string_view path, std::string_view bytes, bool append) = 0;
  virtual std::uint16_t DeleteFile(std::string_view path) = 0;
  virtual std::uint16_t RenameFile(std::string_view from, std::string_view to) = 0;

  // Programs: runs one and gives its exit code, or a kRun... code when it
  // could not be started.
  virtual std::uint16_t Run(const TRunRequest& req, int& exitCode) = 0;
  // Whether a DOS file may be handed to a program as its host path: 0, or
  // 86 / 5 when it lies in a protected directory (or is protected itself)
  // and its password was not given.
  virtual std::uint16_t CheckProgramArg(std::string_view path) = 0;
  // A DOS file name for a pipe's temporary file (unique per call), in
  // directory `dir` (the TEMP variable; "" = the current directory).
  virtual std::string TempFileName(std::string_view dir) = 0;

  // File security: the XATTRIB command. `text` gets the description of the
  // file's owner, rights and password; Set* return 5 without security.
  virtual bool SecurityOn() = 0;
  virtual std::uint16_t DescribeSecurity(std::string_view path, std::string& text) = 0;
  virtual std::uint16_t SetRights(std::string_view path, std::uint16_t rights) = 0;
  virtual std::uint16_t SetOwner(std::string_view path, std::string_view owner) = 0;
  virtual std::uint16_t SetPassword(std::string_view path, std::string_view password) = 0;

  virtual bool GetVerify() = 0;
  virtual void SetVerify(bool on) = 0;
  virtual TClock Now() = 0;
};

}  // namespace tmp
