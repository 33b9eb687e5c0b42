#pragma once
// The one machine this process runs on: its directory, its configuration
// and its shared run-time state.
//
// A process opens its machine once (OpenMachine); every service of this
// folder opens the machine named by the environment on first use when
// nobody did (MDOS_MACHINE, else $XDG_STATE_HOME/mdos/machine or
// ~/.local/state/mdos/machine, created with the defaults on first use).

#include <cstdint>
#include <memory>
#include <string>

#include "machine/Config.h"

namespace machine {

class TMachine {
 public:
  const std::string& Dir() const { return dir_; }
  const TConfig& Config() const { return config_; }
  // Host path of a file in the machine directory.
  std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }

  TMachine(std::string dir, TConfig config) : dir_(std::move(dir)), config_(std::move(config)) {}

 private:
  std::string dir_;
  TConfig config_;
};

// The format of the machine's run-time state (the files in state/ and
// queues/). state/format holds it; a machine whose state carries another
// format (left by an older or newer mdos or zelk2, as after a package
// upgrade under running consoles) is not opened, with a message saying so.
constexpr unsigned kStateFormat = 1;
// The message for state written in `found` format ("" when it is ours).
std::string StateFormatMismatch(unsigned found, const std::string& dir);
// Checks the state format of machine directory `dir`, recording ours when
// the state has none yet (a machine made before formats were recorded has
// the layout of format 1), with the machine's file mode and group. False
// with the message.
bool CheckStateFormat(const std::string& dir, long groupId, std::string& message);

// Opens the machine in directory `dir` (creating the directory and a default
// machine.toml when the directory does not exist or holds no machine.toml)
// and makes it this process's machine; sets the tick length. Returns false
// with err filled on a bad configuration or a state of another format (the
// previous machine stays).
bool OpenMachine(const std::string& dir, TConfigError& err);
// Opens the machine the environment names (see above).
bool OpenDefaultMachine(TConfigError& err);
// The default machine directory when MDOS_MACHINE is not set.
std::string DefaultMachineDir();
// The host's shared machine, the one logins use when MDOS_MACHINE names
// none (set when building).
std::string SystemMachineDir();

// This process's machine; opens the default one on first use. A process
// whose default machine cannot be opened gets the built-in defaults (and
// MachineOpenError tells why).
TMachine& Machine();
bool MachineIsOpen();
const std::string& MachineOpenError();

// Why the last access to one of the machine's own files failed, naming the
// file: "FILE: permission denied (...)" when the host refused it, else
// "FILE: <reason>"; empty when none failed. The calls that create, lock or
// replace machine files set it.
const std::string& MachineAccessProblem();
void ClearMachineAccessProblem();

// Creates a machine directory with `cfg` written as its machine.toml.
bool CreateMachineDir(const std::string& dir, const TConfig& cfg, std::string& error);

// An exclusive lock on a file of the machine directory (flock), held while
// the object lives. Used for every shared state file.
class TStateLock {
 public:
  explicit TStateLock(const std::string& path);
  ~TStateLock();
  TStateLock(const TStateLock&) = delete;
  TStateLock& operator=(const TStateLock&) = delete;
  bool Ok() const { return fd_ >= 0; }
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// Reads and writes whole state files atomically (write to a temporary file,
// rename). Callers hold a TStateLock around read-modify-write sequences.
bool ReadStateFile(const std::string& path, std::string& out);
bool WriteStateFile(const std::string& path, const std::string& text);

}  // namespace machine
