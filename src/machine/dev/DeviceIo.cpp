/*
 * Carries bytes between DOS handles and what stands for each device on the host: the terminal,
 * /dev/null, a port's path or a print job. A job only gathers bytes in an unlinked file; Finish
 * reads it back, converts it for a text printer and hands it to a spool folder or a command, so a
 * sink's error shows at close, not at write. Jobs and ports enter a hold in the shared device
 * record when they open and take it out when they end. In Con_Write, one process-wide state word
 * and one echo job decide what is dropped or copied.
 */
#include "machine/dev/DeviceIo.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "machine/bios/Console.h"
#include "machine/Cp437.h"
#include "machine/dev/DeviceState.h"
#include "machine/DosError.h"
#include "machine/Internal.h"
#include "machine/Machine.h"
#include "machine/system/Registry.h"

namespace machine {

namespace {

std::string MachineRelative(const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : Machine().PathOf(path);
}

// A short write goes on from where it stopped and an interrupted one is retried. A write of 0
// counts as failure, or the loop could spin forever.
bool WriteAllFd(int fd, std::string_view s) {
  std::size_t done = 0;
  while (done < s.size()) {
    ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAllFd(int fd, std::string& out) {
  out.clear();
  if (::lseek(fd, 0, SEEK_SET) < 0) return false;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buf, static_cast<std::size_t>(n));
  }
}

// An unnamed owner-only file in the machine's state directory.
int AnonymousFile() {
  // mkstemp fills in the X's in place, so the unlink below gets the real name. The file then lives
  // only as long as a descriptor to it is open.
  std::string tmpl = detail::StatePath("job-XXXXXX");
  detail::MakeDirs(detail::StatePath(""));
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return -1;
  ::unlink(tmpl.c_str());
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

unsigned gJobCount = 0;

// A job into a spool folder: written under a hidden name, then renamed, so
// that a spooler watching the folder sees only whole jobs.
std::uint16_t SpoolJob(const std::string& folder, std::string_view bytes) {
  std::string dir = MachineRelative(folder);
  if (!detail::MakeDirs(dir)) return kErrNotReady;
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  // The count sets jobs of one process apart within the same second, the pid those of different
  // processes. A name already taken, at the open or at the link, moves on to the next count.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "job-" + std::string(stamp) + "-" + std::to_string(::getpid()) + "-" +
                       std::to_string(++gJobCount) + ".prn";
    std::string part = dir + "/." + name + ".part";
    int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return kErrNotReady;
    }
    // The data is synced before the final name appears, and a failed close also fails the job.
    bool ok = WriteAllFd(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    std::string final = dir + "/" + name;
    // link + unlink: never replaces a job already there.
    if (ok && ::link(part.c_str(), final.c_str()) != 0) {
      ::unlink(part.c_str());
      if (errno == EEXIST) continue;
      return kErrNotReady;
    }
    ::unlink(part.c_str());
    return ok ? kErrNone : kErrNotReady;
  }
  return kErrNotReady;
}

// A job fed to a host command on its standard input; its output is not
// the console's. Any exit status but 0 is the host refusing the job.
std::uint16_t CommandJob(const std::string& command, std::string_view bytes) {
  std::vector<std::string> words = CommandWords(command);
  if (words.empty()) return kErrNotReady;
  // With a file as standard input the command may read at its own pace or not at all; with a pipe,
  // one that exits early could raise SIGPIPE here.
  int in = AnonymousFile();
  if (in < 0) return kErrNotReady;
  if (!WriteAllFd(in, bytes) || ::lseek(in, 0, SEEK_SET) < 0) {
    ::close(in);
    return kErrNotReady;
  }
  // These pointers reach into `words`, which must stay unchanged until the exec. The directory too
  // is looked up before the fork, so the child has little left to do but system calls.
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::string cwd = Machine().Dir();
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(in, STDIN_FILENO);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    // 127 stands for a command that could not be run, as in a shell; the parent takes it as a
    // refusal. _exit keeps the child from flushing the parent's buffered output a second time.
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in);
  if (pid < 0) return kErrNotReady;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return kErrNotReady;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kErrNone : kErrNotReady;
}

int OwnVc() { return OwnConsole(); }

TPrintMap MapOf(int vc) { return Machine().Config().PrintMapOf(vc < 0 ? 0u : static_cast<unsigned>(vc)); }

}  // namespace

std::string PrinterBytes(std::string_view job, bool text) {
  if (!text) return std::string(job);
  std::string out;
  // Bytes from 80h up grow to two or three in UTF-8: 80h (U+00C7) goes out as C3 87. The spare
  // eighth saves some regrowth.
  out.reserve(job.size() + job.size() / 8);
  for (char ch : job) {
    auto c = static_cast<std::uint8_t>(ch);
    if (c < 0x80)
      out.push_back(ch);
    else
      AppendUtf8(out, Cp437ToUnicode(c));
  }
  return out;
}

// lp -o "a b" gives three words: lp, -o and a b. Quotes may open in mid-word and are dropped, a
// bare pair of them gives an empty word, and an unclosed one runs to the end of the text.
std::vector<std::string> CommandWords(std::string_view command) {
  std::vector<std::string> words;
  std::string cur;
  bool inWord = false, quoted = false;
  for (char c : command) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) words.push_back(std::move(cur));
      cur.clear();
      inWord = false;
    } else {
      cur.push_back(c);
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(cur));
  return words;
}

bool PrinterOfUnit(int vc, std::uint8_t unit, unsigned& printer) {
  // Turned away before it can index the map, where 255 means not mapped.
  if (unit > 2) return false;
  std::uint8_t p = MapOf(vc).lpt[unit];
  if (p == 255 || p >= Machine().Config().printers) return false;
  printer = p;
  return true;
}

bool PortOfUnit(int vc, std::uint8_t unit, unsigned& port) {
  const TConfig& cfg = Machine().Config();
  unsigned p = 255;
  if (unit < 2) p = MapOf(vc).com[unit];
  else if (unit < 4) p = unit;  // COM3 and COM4: the third and fourth port
  if (p == 255 || p >= cfg.auxPorts) return false;
  port = p;
  return true;
}

// ---- printer jobs ---------------------------------------------------------------

std::uint16_t TPrinterJob::Start(unsigned printer, int vc, bool echo, std::unique_ptr<TPrinterJob>& out) {
  const TConfig& cfg = Machine().Config();
  if (printer >= cfg.printers || printer >= cfg.printerSinks.size()) return kErrNotReady;
  int fd = AnonymousFile();
  if (fd < 0) return kErrNotReady;
  std::unique_ptr<TPrinterJob> job(new TPrinterJob());
  job->printer_ = printer;
  job->vc_ = vc;
  job->echo_ = echo;
  job->fd_ = fd;
  // Comes after the checks and the file, so the early returns above leave no hold to release.
  HoldDevice(TSinkKind::Printer, static_cast<std::uint8_t>(printer), vc, echo);
  out = std::move(job);
  return kErrNone;
}

TPrinterJob::~TPrinterJob() {
  if (!finished_) Finish();
}

std::uint16_t TPrinterJob::Write(std::string_view bytes) {
  if (fd_ < 0) return kErrNotReady;
  return WriteAllFd(fd_, bytes) ? kErrNone : kErrNotReady;
}

void TPrinterJob::SetHolder(int pid) {
  if (finished_) return;
  // ReleaseDevice matches the pid, so the old hold must go while holder_ still names its process;
  // Finish later releases under the new one.
  ReleaseDevice(TSinkKind::Printer, static_cast<std::uint8_t>(printer_), echo_, holder_);
  holder_ = pid;
  HoldDevice(TSinkKind::Printer, static_cast<std::uint8_t>(printer_), vc_, echo_, pid);
}

std::uint16_t TPrinterJob::Finish() {
  if (finished_) return kErrNone;
  // Set first, so the destructor or a second call neither prints the job again nor releases the
  // hold twice.
  finished_ = true;
  std::string job;
  // Reading from the start of the file also takes in what another process wrote through Fd().
  bool read = fd_ >= 0 && ReadAllFd(fd_, job);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  std::uint16_t rc = read ? kErrNone : kErrNotReady;
  const TConfig& cfg = Machine().Config();
  // An empty job prints nothing.
  if (rc == kErrNone && !job.empty() && printer_ < cfg.printerSinks.size()) {
    const TPrinterConfig& p = cfg.printerSinks[printer_];
    std::string bytes = PrinterBytes(job, p.mode == TPrinterMode::Text);
    rc = p.spool.empty() ? CommandJob(p.command, bytes) : SpoolJob(p.spool, bytes);
  }
  ReleaseDevice(TSinkKind::Printer, static_cast<std::uint8_t>(printer_), echo_, holder_);
  return rc;
}

// ---- device handles ---------------------------------------------------------------

std::uint16_t TDeviceHandle::Open(const TDeviceName& name, std::uint8_t access, std::unique_ptr<TDeviceHandle>& out) {
  // `out` is set only on success; on an early return h's destructor closes what was opened.
  std::unique_ptr<TDeviceHandle> h(new TDeviceHandle());
  h->name_ = name;
  int vc = OwnVc();
  switch (name.kind) {
    case TDeviceKind::Console:
    case TDeviceKind::None: break;
    case TDeviceKind::Null:
      h->fd_ = ::open("/dev/null", O_RDWR | O_CLOEXEC);
      if (h->fd_ < 0) return kErrNotReady;
      break;
    case TDeviceKind::Printer: {
      unsigned printer = 0;
      if (!PrinterOfUnit(vc, name.unit, printer)) return kErrNotReady;
      if (std::uint16_t rc = TPrinterJob::Start(printer, vc, false, h->job_)) return rc;
      break;
    }
    case TDeviceKind::Port: {
      unsigned port = 0;
      const TConfig& cfg = Machine().Config();
      if (!PortOfUnit(vc, name.unit, port) || port >= cfg.portSinks.size()) return kErrNotReady;
      std::string path = MachineRelative(cfg.portSinks[port].path);
      struct stat st {};
      // A path that does not exist counts as a file and is created. Only devices get O_NOCTTY,
      // which keeps a serial terminal from becoming the controlling one.
      bool device = ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
      int mode = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
      // A file stands for the port's line: what is sent is added at its end.
      int flags = device ? (mode | O_NOCTTY) : (mode | O_CREAT | (access ? O_APPEND : 0));
      h->fd_ = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
      if (h->fd_ < 0) return kErrNotReady;
      h->port_ = port;
      // Set for ports only: a printer's hold belongs to its job.
      h->held_ = true;
      HoldDevice(TSinkKind::Port, static_cast<std::uint8_t>(port), vc, false);
      break;
    }
  }
  out = std::move(h);
  return kErrNone;
}

TDeviceHandle::~TDeviceHandle() { Close(); }

namespace {
// One piece of console input from a terminal, as DOS reads CON: lines end
// in CR LF, code page 437, and Ctrl+Z at the start of a line ends the input
// (the terminal's own end-of-file and suspend keys are off meanwhile).
ssize_t ReadTerminalConsole(std::string& out) {
  struct termios saved {};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return -1;
  struct termios t = saved;
  t.c_lflag |= ICANON | ECHO;
  // At the start of a line this key makes the read return 0, which Read takes as the end; later in
  // a line it hands over what was typed so far. Suspend goes off because it usually has the same
  // key.
  t.c_cc[VEOF] = 0x1A;
  t.c_cc[VSUSP] = _POSIX_VDISABLE;
  tcsetattr(STDIN_FILENO, TCSANOW, &t);
  char buf[512];
  ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);  // Ctrl+C ends it (EINTR)
  int readErrno = errno;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  // The caller tells Ctrl+C from a failure by errno, which tcsetattr may have changed.
  errno = readErrno;
  if (n <= 0) return n;
  std::string text = Utf8ToCp437(std::string_view(buf, static_cast<std::size_t>(n)));
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return n;
}
}  // namespace

std::uint16_t TDeviceHandle::Read(std::span<std::uint8_t> buf, std::size_t& got) {
  got = 0;
  if (name_.kind == TDeviceKind::Console && ::isatty(STDIN_FILENO)) {
    // The terminal is asked only when nothing is left over. A typed "dir" and Enter becomes 5
    // bytes: a 3-byte buffer gets "dir", the next call CR LF. Once ended_ is set, further calls
    // give 0 bytes.
    if (pending_.empty() && !ended_) {
      ssize_t n = ReadTerminalConsole(pending_);
      if (n < 0 && errno == EINTR) return kErrNone;  // Ctrl+C: no more input
      if (n <= 0) ended_ = true;
    }
    got = std::min(buf.size(), pending_.size());
    std::copy_n(pending_.begin(), got, buf.begin());
    pending_.erase(0, got);
    return kErrNone;
  }
  int fd = name_.kind == TDeviceKind::Console ? STDIN_FILENO : fd_;
  if (name_.kind == TDeviceKind::Printer) return kErrAccessDenied;  // a printer gives nothing back
  if (fd < 0) return kErrNone;
  for (;;) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return name_.kind == TDeviceKind::Port ? kErrNotReady : kErrAccessDenied;
    got = static_cast<std::size_t>(n);
    return kErrNone;
  }
}

std::uint16_t TDeviceHandle::Write(std::span<const std::uint8_t> data, std::size_t& written) {
  written = 0;
  std::string_view s(reinterpret_cast<const char*>(data.data()), data.size());
  std::uint16_t rc = kErrNone;
  switch (name_.kind) {
    case TDeviceKind::Console: rc = Con_Write(s); break;
    case TDeviceKind::Null: break;
    case TDeviceKind::Printer: rc = job_ ? job_->Write(s) : kErrNotReady; break;
    case TDeviceKind::Port: rc = WriteAllFd(fd_, s) ? kErrNone : kErrNotReady; break;
    case TDeviceKind::None: rc = kErrInvalidHandle; break;
  }
  // All or nothing: a failure reports 0 bytes even if some had gone out.
  if (rc == kErrNone) written = data.size();
  return rc;
}

int TDeviceHandle::HostFd() const {
  if (job_) return job_->Fd();
  return fd_;
}

void TDeviceHandle::SetHolder(int pid) {
  if (job_) job_->SetHolder(pid);
  if (held_) {
    ReleaseDevice(TSinkKind::Port, static_cast<std::uint8_t>(port_), false, holder_);
    holder_ = pid;
    HoldDevice(TSinkKind::Port, static_cast<std::uint8_t>(port_), OwnVc(), false, pid);
  }
}

// For a printer this is when the job is sent, so its error comes back here. Each part is cleared
// once done, so the destructor may call it again.
std::uint16_t TDeviceHandle::Close() {
  std::uint16_t rc = kErrNone;
  if (job_) {
    rc = job_->Finish();
    job_.reset();
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (held_) {
    ReleaseDevice(TSinkKind::Port, static_cast<std::uint8_t>(port_), false, holder_);
    held_ = false;
  }
  return rc;
}

// ---- the console --------------------------------------------------------------------

namespace {
// The echo bit is set from whether gEchoJob exists; the other two are plain switches.
std::uint16_t gConState = 0;
std::unique_ptr<TPrinterJob> gEchoJob;

void PublishState() {
  int vc = OwnVc();
  if (vc >= 0) SetConsoleState(vc, gConState);
}
}  // namespace

std::uint16_t Con_State() { return gConState; }

std::uint16_t Con_Write(std::string_view bytes) {
  // Discarded output counts as written, and the echo printer does not get it either.
  if (gConState & kConDiscard) return kErrNone;
  std::uint16_t rc = DosWriteStdout(bytes);
  if (gEchoJob && gEchoJob->Write(bytes) != kErrNone) {
    // Turning echo off also sends what the job had gathered. The echo's error hides the terminal's
    // result.
    Con_SetEcho(false);
    return kErrNotReady;
  }
  return rc;
}

void Con_EchoOnly(std::string_view bytes) {
  if (gEchoJob && !(gConState & kConDiscard) && gEchoJob->Write(bytes) != kErrNone) Con_SetEcho(false);
}

std::uint16_t Con_SetEcho(bool on) {
  std::uint16_t rc = kErrNone;
  if (on && !gEchoJob) {
    int vc = OwnVc();
    unsigned printer = 0;
    rc = PrinterOfUnit(vc, 0, printer) ? TPrinterJob::Start(printer, vc, true, gEchoJob) : kErrNotReady;
  } else if (!on && gEchoJob) {
    rc = gEchoJob->Finish();
    gEchoJob.reset();
  }
  std::uint16_t was = gConState;
  // Follows the job, not the request: a failed start leaves the bit off, and echo ends even when
  // Finish fails. With output stopped, turning echo on makes 0080h into 0280h.
  gConState = static_cast<std::uint16_t>(gEchoJob ? (gConState | kConEcho) : (gConState & ~kConEcho));
  if (was != gConState) PublishState();
  return rc;
}

void Con_SetDiscard(bool on) {
  std::uint16_t was = gConState;
  gConState = static_cast<std::uint16_t>(on ? (gConState | kConDiscard) : (gConState & ~kConDiscard));
  // Publishing rewrites a shared file under a lock, so it is done only on a real change.
  if (was != gConState) PublishState();
}

void Con_SetStopped(bool on) {
  std::uint16_t was = gConState;
  gConState = static_cast<std::uint16_t>(on ? (gConState | kConStopped) : (gConState & ~kConStopped));
  if (was != gConState) PublishState();
}

// Leaves the state word 0, for which the record keeps no console entry.
void Con_Finish() {
  Con_SetEcho(false);
  Con_SetDiscard(false);
  Con_SetStopped(false);
}

}  // namespace machine
