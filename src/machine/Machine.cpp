/*
 * Opens and holds the one machine of this process: a directory with machine.toml, state/ and
 * queues/, kept in globals beside the last open error and the last access problem. OpenMachine
 * reads the configuration, checks the state format, sets modes and groups, and replaces the global
 * machine only when all of that has passed. Machine() opens the default directory on first use and
 * falls back to a default configuration if that fails. The file helpers below take the group as an
 * argument because they already run during an open, before MachineGroup() can answer for the new
 * machine.
 */
#include "machine/Machine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/Internal.h"
#include "machine/bios/Ticks.h"

namespace machine {

namespace {
std::unique_ptr<TMachine> gMachine;
std::string gOpenError;
// True only after a successful OpenMachine; the fallback that Machine() builds leaves it false.
bool gOpen = false;
unsigned gGeneration = 0;

bool IsDir(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool IsFile(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

namespace {
// Holds the latest failure only, and stays until the next one or ClearMachineAccessProblem.
std::string gAccessProblem;
}  // namespace

const std::string& MachineAccessProblem() { return gAccessProblem; }
void ClearMachineAccessProblem() { gAccessProblem.clear(); }

namespace detail {
// The text must start with the path and ": ", since OpenMachine cuts off exactly that much.
void NoteMachineAccessProblem(const std::string& path, int error) {
  if (error == EACCES || error == EPERM)
    gAccessProblem = path + ": permission denied (this Linux user may not use the machine's files; "
                            "a machine shared by several users names their group in machine.toml)";
  else
    gAccessProblem = path + ": " + std::strerror(error);
}

unsigned MachineFileMode(long groupId) { return groupId >= 0 ? 0660u : 0600u; }
// The set-group-ID bit makes files created in a shared directory inherit its group.
unsigned MachineDirMode(long groupId) { return groupId >= 0 ? 02770u : 0700u; }

// Does nothing for files of other users, whose mode this process may not change. For its own files
// it undoes the umask: 0660 asked for under umask 022 is created as 0640 and becomes 0660 here.
void ApplyMachineMode(int fd, bool dir, long groupId) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) return;
  if (groupId >= 0 && st.st_gid != static_cast<gid_t>(groupId))
    [[maybe_unused]] int rc = ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(groupId));
  unsigned want = dir ? MachineDirMode(groupId) : MachineFileMode(groupId);
  if ((st.st_mode & 07777) != want) ::fchmod(fd, want);
}

int OpenMachineFile(const std::string& path, int flags, long groupId) {
  // The final mode is already given at creation, so a new file is at no moment open to more users
  // than intended.
  int fd = ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC | O_NOFOLLOW, MachineFileMode(groupId));
  if (fd < 0) {
    NoteMachineAccessProblem(path, errno);
    return -1;
  }
  ApplyMachineMode(fd, false, groupId);
  return fd;
}

bool MakeMachineDir(const std::string& path, long groupId) {
  if (!MakeDirs(path)) {
    NoteMachineAccessProblem(path, errno);
    return false;
  }
  // Setting the mode is best effort: the directory exists by now, so a failed open here still
  // counts as success.
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ApplyMachineMode(fd, true, groupId);
    ::close(fd);
  }
  return true;
}

// Asks gMachine directly, so that it does not open the default machine as StatePath and QueueDir
// do.
long MachineGroup() { return gMachine ? gMachine->Config().groupId : -1; }

unsigned MachineGeneration() { return gGeneration; }
std::string StatePath(const std::string& name) { return Machine().Dir() + "/state/" + name; }
std::string QueueDir() { return Machine().Dir() + "/queues"; }
bool MakeDirs(const std::string& path) {
  if (path.empty()) return false;
  if (IsDir(path)) return true;
  auto slash = path.find_last_of('/');
  // Creates the parents first, so "/a/b/c" recurses to "/a/b" and then "/a"; slash > 0 ends it at
  // the root. The result can be ignored, as the mkdir below fails when the parent is missing.
  if (slash != std::string::npos && slash > 0) MakeDirs(path.substr(0, slash));
  // The second test covers another process creating the directory between the check above and this
  // mkdir.
  return ::mkdir(path.c_str(), 0700) == 0 || IsDir(path);
}
std::uint64_t ProcessStartTime(int pid) {
  char path[48], buf[1024];
  std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return 0;
  buf[n] = 0;
  // The process name in parentheses may itself contain blanks and ")", so fields are counted from
  // the last ")".
  const char* p = std::strrchr(buf, ')');
  if (!p) return 0;
  // Field 3 (state) is the first after the name; start time is field 22.
  // A zombie has ended: it holds nothing any more.
  if (p[1] == ' ' && (p[2] == 'Z' || p[2] == 'X')) return 0;
  // p starts at the end of field 2 and each step moves to the blank before the next field; after
  // 20 steps it stands before field 22.
  for (int field = 2; field < 22; ++field) {
    p = std::strchr(p + 1, ' ');
    if (!p) return 0;
  }
  return std::strtoull(p + 1, nullptr, 10);
}
}  // namespace detail

std::string SystemMachineDir() { return MDOS_SYSTEM_MACHINE_DIR; }

// The first variable that is set and not empty wins.
std::string DefaultMachineDir() {
  if (const char* m = std::getenv("MDOS_MACHINE"); m && *m) return m;
  if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x) return std::string(x) + "/mdos/machine";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/state/mdos/machine";
  std::error_code ec;
  return (std::filesystem::temp_directory_path(ec) / "mdos-machine").string();
}

namespace {
std::string FormatPath(const std::string& dir) { return dir + "/state/format"; }
// CheckStateFormat parses this line, so its lead text there must stay the same as this one.
std::string FormatText(unsigned format) { return "mdos machine state format " + std::to_string(format) + "\n"; }
}  // namespace

// An empty result means that the format matches; CheckStateFormat relies on that.
std::string StateFormatMismatch(unsigned found, const std::string& dir) {
  if (found == kStateFormat) return "";
  std::string formats = "the machine state has format " + std::to_string(found) + ", " +
                        (found > kStateFormat ? "newer" : "older") + " than format " +
                        std::to_string(kStateFormat) + " that this program (ZELK2 " ZELK_VERSION ") reads: ";
  std::string fresh = "end all its consoles and remove " + dir + "/state and " + dir +
                      "/queues (console claims, current directories, mail queues) to start the machine afresh";
  if (found > kStateFormat) return formats + "a newer mdos runs this machine: use that mdos and its zelk2, or " + fresh;
  return formats + "an older mdos left this state (its consoles may still run after an upgrade): " + fresh;
}

bool CheckStateFormat(const std::string& dir, long groupId, std::string& message) {
  std::string text;
  // A state without a format file is taken as new and gets the current format.
  if (!ReadStateFile(FormatPath(dir), text)) {
    detail::MakeMachineDir(dir + "/state", groupId);
    if (detail::WriteMachineFile(FormatPath(dir), FormatText(kStateFormat), groupId)) return true;
    message = "cannot record the state format (" + FormatPath(dir) + ")";
    return false;
  }
  const std::string lead = "mdos machine state format ";
  char* end = nullptr;
  unsigned long found = text.starts_with(lead) ? std::strtoul(text.c_str() + lead.size(), &end, 10) : 0;
  // end stays null when the lead text is missing and equals the start when no digits follow. After
  // the number only a line end or the end of the text may come: "7\n" passes, "7x" and 70000 do
  // not.
  if (!end || end == text.c_str() + lead.size() || (*end && *end != '\n') || found > 0xFFFF) {
    message = "the machine state format cannot be read (\"" + text.substr(0, text.find('\n')).substr(0, 40) +
              "\"); this file is no state format of mdos";
    return false;
  }
  message = StateFormatMismatch(static_cast<unsigned>(found), dir);
  return message.empty();
}

bool CreateMachineDir(const std::string& dir, const TConfig& cfgIn, std::string& error) {
  TConfig cfg = cfgIn;
  // The configuration may carry only the group's name. getgrnam_r also returns 0 for an unknown
  // group, with found left null; groupId then stays -1 and the files are owner-only.
  if (!cfg.group.empty() && cfg.groupId < 0) {
    struct group gr {};
    struct group* found = nullptr;
    char buf[4096];
    if (::getgrnam_r(cfg.group.c_str(), &gr, buf, sizeof buf, &found) == 0 && found) cfg.groupId = found->gr_gid;
  }
  if (!detail::MakeMachineDir(dir, cfg.groupId)) {
    error = dir + ": cannot create the machine directory";
    return false;
  }
  detail::MakeMachineDir(dir + "/state", cfg.groupId);
  detail::MakeMachineDir(dir + "/queues", cfg.groupId);
  detail::WriteMachineFile(FormatPath(dir), FormatText(kStateFormat), cfg.groupId);
  // Written last, because OpenMachine takes a directory without machine.toml as one still to be
  // created.
  if (!detail::WriteMachineFile(dir + "/machine.toml", FormatConfig(cfg), cfg.groupId)) {
    error = dir + "/machine.toml: cannot be written";
    return false;
  }
  return true;
}

bool OpenMachine(const std::string& dirIn, TConfigError& err) {
  std::string dir = dirIn;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::string toml = dir + "/machine.toml";
  struct stat tst {};
  // Must come before IsFile, which is also false for a file that may not be reached; a machine
  // would then be created where one may already exist.
  if (::stat(toml.c_str(), &tst) != 0 && (errno == EACCES || errno == EPERM)) {
    detail::NoteMachineAccessProblem(toml, errno);
    // err carries the path in its file field, so the path and ": " are cut from the text.
    err = {toml, 0, "", gAccessProblem.substr(toml.size() + 2)};
    return false;
  }
  if (!IsFile(toml)) {
    std::string e;
    if (!CreateMachineDir(dir, DefaultConfig(), e)) {
      err = {toml, 0, "", e};
      return false;
    }
  }
  TConfig cfg;
  if (!LoadConfig(toml, cfg, err)) return false;
  for (auto& d : cfg.drives)
    if (!d.hostDir.empty() && d.hostDir[0] != '/') d.hostDir = dir + "/" + d.hostDir;
  if (!cfg.sysdatImage.empty() && cfg.sysdatImage[0] != '/') cfg.sysdatImage = dir + "/" + cfg.sysdatImage;
  // The machine's own directories get its mode (an older machine is
  // tightened on its owner's next start).
  detail::MakeMachineDir(dir, cfg.groupId);
  detail::MakeMachineDir(dir + "/state", cfg.groupId);
  std::string stateProblem;
  // Needs the state directory made above, and stops the open before the queues or the global
  // machine are touched.
  if (!CheckStateFormat(dir, cfg.groupId, stateProblem)) {
    err = {FormatPath(dir), 0, "", stateProblem};
    return false;
  }
  detail::MakeMachineDir(dir + "/queues", cfg.groupId);
  // So are the files in them and the configuration (a machine that was
  // owner-only and now names a group, or was made by hand).
  for (const std::string sub : {"/state", "/queues"}) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir + sub, ec)) {
      if (!e.is_regular_file(ec)) continue;
      // is_regular_file follows links, so O_NOFOLLOW is what skips a linked file. O_NONBLOCK keeps
      // the open from hanging should the entry have become a pipe meanwhile.
      int fd = ::open(e.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
      if (fd < 0) continue;
      detail::ApplyMachineMode(fd, false, cfg.groupId);
      ::close(fd);
    }
  }
  if (int fd = ::open(toml.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); fd >= 0) {
    detail::ApplyMachineMode(fd, false, cfg.groupId);
    ::close(fd);
  }
  // Has to read cfg before the next line moves it away.
  SetTicksPerSecond(cfg.ticksPerSecond);
  // Destroys the previous machine, so references obtained from Machine() before this are no longer
  // valid.
  gMachine = std::make_unique<TMachine>(dir, std::move(cfg));
  gOpen = true;
  gOpenError.clear();
  ++gGeneration;
  return true;
}

bool OpenDefaultMachine(TConfigError& err) { return OpenMachine(DefaultMachineDir(), err); }

TMachine& Machine() {
  if (!gMachine) {
    TConfigError err;
    if (!OpenDefaultMachine(err)) {
      gOpenError = err.Text();
      // Callers get a usable object even now; MachineIsOpen and MachineOpenError tell the
      // difference. As gMachine is set, later calls do not try to open again.
      gMachine = std::make_unique<TMachine>(DefaultMachineDir(), DefaultConfig());
      ++gGeneration;
    }
  }
  return *gMachine;
}

bool MachineIsOpen() { return gOpen; }
const std::string& MachineOpenError() { return gOpenError; }

// Waits until other holders release the lock. On failure fd_ is -1 and nothing is locked. A second
// lock on the same path within one process blocks too, since each has its own open file. Do not
// lock a file that WriteStateFile replaces: the lock stays with the old file, not the name.
TStateLock::TStateLock(const std::string& path) {
  fd_ = detail::OpenMachineFile(path, O_RDWR, detail::MachineGroup());
  if (fd_ < 0) return;
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
}

TStateLock::~TStateLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

bool ReadStateFile(const std::string& path, std::string& out) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing state file is an ordinary case and is not noted as a problem.
    if (errno != ENOENT) detail::NoteMachineAccessProblem(path, errno);
    return false;
  }
  char buf[8192];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

bool WriteStateFile(const std::string& path, const std::string& text) {
  return detail::WriteMachineFile(path, text, detail::MachineGroup());
}

bool detail::WriteMachineFile(const std::string& path, const std::string& text, long groupId) {
  // The temporary file lies in the same directory, so the rename swaps it in at once and readers
  // see the old text or the new one, not a mixture. The process number keeps writers in different
  // processes apart: process 812 writes "format" through "format.tmp812".
  std::string tmp = path + ".tmp" + std::to_string(::getpid());
  ::unlink(tmp.c_str());
  int fd = OpenMachineFile(tmp, O_WRONLY | O_EXCL, groupId);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    // A write may take only part of the text, so done counts what has been accepted.
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      NoteMachineAccessProblem(path, n < 0 ? errno : ENOSPC);
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // A delayed write error can first show in close; the rename is then skipped and the old file
  // stays.
  if (::close(fd) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
    NoteMachineAccessProblem(path, errno);
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace machine
