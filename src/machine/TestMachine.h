#pragma once
// Throw-away machines for tests: a fresh machine directory under the
// system's temporary directory with a very short tick, opened as the
// process's machine, removed again when the object ends.
//
//   machine::TTestMachine m;                 // C: = m.Drive('C') (empty dir)
//   m.cfg.security = true;  m.Apply();       // change settings, reopen
//   m.UseImage(builder.Image());             // fixed SYSDAT image

#include <set>
#include <string>

#include "machine/Config.h"
#include "machine/system/Sysdat.h"

namespace machine {

class TTestMachine {
 public:
  // Creates the directory with drive C: (and D: when twoDrives) as empty
  // host directories, one station with 4 consoles, 10 000 ticks a second.
  explicit TTestMachine(bool twoDrives = false);
  ~TTestMachine();
  TTestMachine(const TTestMachine&) = delete;
  TTestMachine& operator=(const TTestMachine&) = delete;

  TConfig cfg;                      // edit, then Apply()
  // Writes cfg as machine.toml and reopens the machine; false (and the
  // error in LastError) on a bad configuration.
  bool Apply();
  // Writes image as sysdat.bin, names it in cfg and applies.
  bool UseImage(const TSysdatImage& image);

  const std::string& Dir() const { return dir_; }
  // Host directory of a drive's root.
  std::string Drive(char letter) const;
  // Creates a host file (parents included) under a drive, relative host path.
  bool WriteFile(char drive, const std::string& relPath, const std::string& content) const;
  const std::string& LastError() const { return error_; }

 private:
  std::string dir_;
  std::string error_;
};

// A host file's bytes ("<missing>" when it cannot be read), and the names
// in a host directory (without "." and "..").
std::string ReadHostFile(const std::string& path);
std::set<std::string> HostDirNames(const std::string& dir);

// Standard output caught in a pipe from construction to Take() (what
// DOS console output writes). Keep what is written below the pipe's size.
class TStdoutCapture {
 public:
  TStdoutCapture();
  ~TStdoutCapture();
  TStdoutCapture(const TStdoutCapture&) = delete;
  TStdoutCapture& operator=(const TStdoutCapture&) = delete;
  std::string Take();

 private:
  int saved_ = -1;
  int read_ = -1;
};

}  // namespace machine
