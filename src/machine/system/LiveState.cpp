#include "machine/system/LiveState.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "machine/Internal.h"
#include "machine/Machine.h"
#include "machine/system/SysdatLayout.h"

namespace machine {

// ---- the state table --------------------------------------------------------

namespace {

bool Has(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

}  // namespace

std::uint8_t DosStateOfHost(char hostState, std::string_view wchan, bool terminalOpen) {
  switch (hostState) {
    case 'R': return kPsReady;
    case 'D': return kPsPolling;
    case 'T':
    case 't': return kPsSuspended;
    case 'Z':
    case 'X':
    case 'x': return kPsTerminating;
    case 'W': return kPsSwap;
    default: break;
  }
  // Sleeping ('S', 'I', 'P' and anything unknown): the wait channel says on what.
  if (Has(wchan, "nanosleep")) return kPsDelay;
  if (terminalOpen && (Has(wchan, "tty_read") || wchan == "wait_woken" || Has(wchan, "select") ||
                       Has(wchan, "poll")))
    return kPsSuspended;
  if (Has(wchan, "pipe_read") || Has(wchan, "pipe_wait") || Has(wchan, "fifo_open")) return kPsReadQueue;
  if (Has(wchan, "pipe_write")) return kPsWriteQueue;
  if (Has(wchan, "futex") || Has(wchan, "lock_inode_wait") || Has(wchan, "flock")) return kPsFlagWait;
  return kPsSleep;
}

char DriveOfHostPath(std::string_view path, std::span<const TDriveRoot> roots) {
  char best = 0;
  std::size_t bestLen = 0;
  for (const TDriveRoot& r : roots) {
    const std::string_view root = r.root;
    bool inside = false;
    if (root == "/") inside = !path.empty() && path[0] == '/';
    else
      inside = path.size() >= root.size() && path.compare(0, root.size(), root) == 0 &&
               (path.size() == root.size() || path[root.size()] == '/');
    if (inside && (!best || root.size() > bestLen)) {
      best = r.letter;
      bestLen = root.size();
    }
  }
  return best;
}

const std::vector<TDriveRoot>& OpenFileDriveRoots() {
  static std::vector<TDriveRoot> roots;
  static unsigned gen = ~0u;
  const TConfig& cfg = Machine().Config();
  if (gen != detail::MachineGeneration()) {
    roots.clear();
    for (const TDriveConfig& d : cfg.drives) {
      // Mapped drives stand for directories of physical ones: a file open
      // there is open on the physical drive. The vector has bits A..P only.
      if (!d.target.empty() || d.letter < 'A' || d.letter > 'P' || d.hostDir.empty()) continue;
      std::string root = d.hostDir;
      if (char* real = ::realpath(d.hostDir.c_str(), nullptr)) {
        root = real;
        std::free(real);
      }
      while (root.size() > 1 && root.back() == '/') root.pop_back();
      roots.push_back({d.letter, root});
    }
    gen = detail::MachineGeneration();
  }
  return roots;
}

std::uint16_t ResidentParagraphs(std::uint64_t residentKB) {
  // The status column holds three digits of KB and a descriptor counts in
  // granules of 16 KB (1024 paragraphs), so the largest true value is the
  // largest granule multiple below 1000.
  constexpr std::uint64_t kGranuleKB = 16;
  constexpr std::uint64_t kMaxShownKB = 999 / kGranuleKB * kGranuleKB;
  std::uint64_t kb = std::min(residentKB, kMaxShownKB);
  kb = (kb + kGranuleKB - 1) / kGranuleKB * kGranuleKB;
  return static_cast<std::uint16_t>(kb * 64);
}

// ---- host walk ------------------------------------------------------------------

namespace {

// Reads a small /proc file into buf (NUL-terminated); its length, or -1.
// `err` gets errno on failure.
int ReadSmall(const char* path, char* buf, std::size_t cap, int* err = nullptr) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (err) *err = errno;
    return -1;
  }
  ssize_t n;
  do {
    n = ::read(fd, buf, cap - 1);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && err) *err = errno;
  ::close(fd);
  if (n < 0) return -1;
  buf[n] = 0;
  return static_cast<int>(n);
}

template <typename T>
const char* Number(const char* p, const char* end, T& v) {
  while (p < end && *p == ' ') ++p;
  auto r = std::from_chars(p, end, v);
  return r.ec == std::errc() ? r.ptr : nullptr;
}

// Skips n blank-separated fields.
const char* Skip(const char* p, const char* end, int n) {
  for (int i = 0; i < n && p; ++i) {
    while (p < end && *p == ' ') ++p;
    while (p < end && *p != ' ') ++p;
    if (p >= end) return nullptr;
  }
  return p;
}

struct TWalked {
  TLiveProcess proc;
  pid_t ppid = 0;
  std::vector<pid_t> children;
};

long PageKB() {
  static const long kb = std::max(1L, ::sysconf(_SC_PAGESIZE) / 1024);
  return kb;
}

// /proc/<pid>/stat: name, state, parent, foreground, start time, resident size.
bool ReadStat(pid_t pid, TWalked& w, char& hostState) {
  char path[48], buf[1024];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  int n = ReadSmall(path, buf, sizeof buf);
  if (n <= 0) return false;
  const char* end = buf + n;
  const char* open = std::strchr(buf, '(');
  const char* close = std::strrchr(buf, ')');
  if (!open || !close || close < open || close + 2 >= end) return false;
  w.proc.pid = pid;
  w.proc.name.assign(open + 1, close);
  const char* p = close + 2;
  hostState = *p++;
  long ppid = 0, pgrp = 0, tty = 0, tpgid = 0;
  std::uint64_t start = 0;
  long rss = 0;
  p = Number(p, end, ppid);            // 4
  if (p) p = Number(p, end, pgrp);     // 5
  if (p) p = Skip(p, end, 1);          // 6 session
  if (p) p = Number(p, end, tty);      // 7
  if (p) p = Number(p, end, tpgid);    // 8
  if (p) p = Skip(p, end, 13);         // 9..21
  if (p) p = Number(p, end, start);    // 22
  if (p) p = Skip(p, end, 1);          // 23 vsize
  if (p) p = Number(p, end, rss);      // 24
  if (!p) return false;
  w.ppid = static_cast<pid_t>(ppid);
  w.proc.startTime = start;
  w.proc.residentKB = static_cast<std::uint64_t>(std::max(0L, rss)) * static_cast<std::uint64_t>(PageKB());
  // Without a controlling terminal nothing else can hold the screen.
  w.proc.foreground = tty == 0 || (tpgid > 0 && tpgid == pgrp);
  return true;
}

void ReadChildren(pid_t pid, std::vector<pid_t>& out) {
  char path[64], buf[2048];
  std::snprintf(path, sizeof path, "/proc/%d/task/%d/children", static_cast<int>(pid), static_cast<int>(pid));
  int n = ReadSmall(path, buf, sizeof buf);
  if (n <= 0) return;
  const char* p = buf;
  const char* end = buf + n;
  while (p && p < end) {
    long k = 0;
    p = Number(p, end, k);
    if (p && k > 0) out.push_back(static_cast<pid_t>(k));
  }
}

// A directory entry as the host's getdents64 delivers it.
struct TDirent64 {
  std::uint64_t d_ino;
  std::int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

bool IsTerminalPath(std::string_view t) {
  return t.rfind("/dev/pts/", 0) == 0 || t.rfind("/dev/tty", 0) == 0 || t == "/dev/console";
}

// The drives of the files `pid` holds open; false when the host hides them.
bool ScanFds(pid_t pid, std::span<const TDriveRoot> roots, std::uint16_t& mask, bool& terminalOpen) {
  char path[48];
  std::snprintf(path, sizeof path, "/proc/%d/fd", static_cast<int>(pid));
  int dfd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return errno == ENOENT;  // gone is not hidden
  alignas(8) char buf[4096];
  char target[PATH_MAX];
  bool read = true;
  for (;;) {
    long n = ::syscall(SYS_getdents64, dfd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) read = errno == ENOENT;  // gone while listed
    if (n <= 0) break;
    for (long off = 0; off < n;) {
      const auto* e = reinterpret_cast<const TDirent64*>(buf + off);
      off += e->d_reclen;
      const char* name = e->d_name;
      if (name[0] == '.') continue;
      ssize_t len = ::readlinkat(dfd, name, target, sizeof target - 1);
      if (len <= 0) continue;
      std::string_view t(target, static_cast<std::size_t>(len));
      if (IsTerminalPath(t)) terminalOpen = true;
      if (t[0] != '/') continue;  // pipes, sockets, anonymous inodes
      constexpr std::string_view kDeleted = " (deleted)";
      if (t.size() > kDeleted.size() && t.substr(t.size() - kDeleted.size()) == kDeleted)
        t.remove_suffix(kDeleted.size());
      char letter = DriveOfHostPath(t, roots);
      if (!letter) continue;
      auto bit = static_cast<std::uint16_t>(1u << (letter - 'A'));
      if (mask & bit) continue;
      struct stat st {};
      if (::fstatat(dfd, name, &st, 0) == 0 && S_ISREG(st.st_mode)) mask |= bit;
    }
    // The host fills the buffer as far as entries fit: room left over
    // means the list has ended, and another call would only say so.
    if (n + 512 < static_cast<long>(sizeof buf)) break;
  }
  ::close(dfd);
  return read;
}

std::string Wchan(pid_t pid) {
  char path[48], buf[128];
  std::snprintf(path, sizeof path, "/proc/%d/wchan", static_cast<int>(pid));
  int n = ReadSmall(path, buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// One process: its stat, its state and (through its files) whether it
// holds a terminal open.
bool ReadProcess(pid_t pid, std::span<const TDriveRoot> roots, TWalked& w) {
  char hs = '?';
  if (!ReadStat(pid, w, hs)) return false;
  bool terminalOpen = false;
  std::uint16_t mask = 0;
  ScanFds(pid, roots, mask, terminalOpen);
  std::string wchan;
  if (hs != 'R' && hs != 'D' && hs != 'T' && hs != 't' && hs != 'Z' && hs != 'X') wchan = Wchan(pid);
  w.proc.state = DosStateOfHost(hs, wchan, terminalOpen);
  return true;
}

// The resident memory a process does not share with others (its own code
// and data, as a program's memory on the system), from /proc/<pid>/statm.
void ReadOwnMemory(TLiveProcess& p) {
  char path[48], buf[256];
  std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(p.pid));
  int n = ReadSmall(path, buf, sizeof buf);
  if (n <= 0) return;
  const char* end = buf + n;
  std::uint64_t size = 0, resident = 0, shared = 0;
  const char* q = Number(buf, end, size);
  if (q) q = Number(q, end, resident);
  if (q) q = Number(q, end, shared);
  if (!q) return;
  p.residentKB = (resident > shared ? resident - shared : 0) * static_cast<std::uint64_t>(PageKB());
}

}  // namespace

bool ReadLiveProcess(pid_t pid, TLiveProcess& out) {
  TWalked w;
  if (!ReadProcess(pid, OpenFileDriveRoots(), w)) return false;
  ReadOwnMemory(w.proc);
  out = w.proc;
  return true;
}

TLiveConsole WalkConsole(const TConsoleClaim& claim) {
  TLiveConsole c;
  c.vc = claim.vc;
  const std::vector<TDriveRoot>& roots = OpenFileDriveRoots();
  // Every process of the console is looked at for its open files; only the
  // two the system data shows (the processor and the owner) are read in
  // full. The host lists children in the order they were made, so the
  // newest child is the last one.
  struct TNode {
    pid_t pid;
    std::size_t firstChild = 0, childCount = 0;
    bool terminal = false;
  };
  std::vector<TNode> nodes{{claim.pid}};
  std::vector<pid_t> kids;
  // A console's processes are few; the bound keeps a runaway fork tree cheap.
  for (std::size_t i = 0; i < nodes.size() && i < 512; ++i) {
    bool terminal = false;
    if (!ScanFds(nodes[i].pid, roots, c.openDrives, terminal)) c.complete = false;
    nodes[i].terminal = terminal;
    kids.clear();
    ReadChildren(nodes[i].pid, kids);
    nodes[i].firstChild = nodes.size();
    nodes[i].childCount = kids.size();
    for (pid_t k : kids) nodes.push_back({k});
  }
  auto full = [&](const TNode& n, TLiveProcess& out) {
    TWalked w;
    char hs = '?';
    if (!ReadStat(n.pid, w, hs)) return false;
    std::string wchan;
    if (hs != 'R' && hs != 'D' && hs != 'T' && hs != 't' && hs != 'Z' && hs != 'X') wchan = Wchan(n.pid);
    w.proc.state = DosStateOfHost(hs, wchan, n.terminal);
    ReadOwnMemory(w.proc);
    out = w.proc;
    return true;
  };
  if (!full(nodes[0], c.processor) || c.processor.startTime != claim.startTime) {
    // Gone, hidden, or the pid now belongs to another process.
    TLiveConsole none;
    none.vc = claim.vc;
    none.complete = false;
    return none;
  }
  std::size_t at = 0;
  for (int depth = 0; depth < 64 && nodes[at].childCount && nodes[at].firstChild < nodes.size(); ++depth)
    at = std::min(nodes.size() - 1, nodes[at].firstChild + nodes[at].childCount - 1);
  if (at == 0 || !full(nodes[at], c.owner)) c.owner = c.processor;
  return c;
}

// ---- publication ----------------------------------------------------------------

namespace {

std::string LivePath(unsigned vc) { return detail::StatePath("live-" + std::to_string(vc)); }
// A reader that walks the host touches this file; while it is fresh the
// command processors keep their publications up to date.
std::string WantedPath() { return detail::StatePath("live-wanted"); }
constexpr int kWantedSeconds = 10;

void FormatProcess(std::string& o, const char* tag, const TLiveProcess& p) {
  o += tag;
  o += ' ' + std::to_string(p.pid) + ' ' + std::to_string(p.startTime) + ' ' + std::to_string(p.state) + ' ' +
       std::to_string(p.residentKB) + ' ' + (p.foreground ? "1" : "0") + ' ';
  for (char ch : p.name) o += (ch == '\n' || ch == '\r') ? '?' : ch;
  o += '\n';
}

bool ParseProcess(std::string_view line, std::string_view tag, TLiveProcess& p) {
  if (line.substr(0, tag.size()) != tag) return false;
  const char* s = line.data() + tag.size();
  const char* end = line.data() + line.size();
  long pid = 0;
  unsigned state = 0, fg = 0;
  s = Number(s, end, pid);
  if (s) s = Number(s, end, p.startTime);
  if (s) s = Number(s, end, state);
  if (s) s = Number(s, end, p.residentKB);
  if (s) s = Number(s, end, fg);
  if (!s || s >= end || *s != ' ') return false;
  p.pid = static_cast<pid_t>(pid);
  p.state = static_cast<std::uint8_t>(state);
  p.foreground = fg != 0;
  p.name.assign(s + 1, end);
  return true;
}

std::string gPublished;  // what this process stored last
int gPublishedVc = -1;

}  // namespace

std::string FormatLiveConsole(const TLiveConsole& c) {
  std::string o = "console " + std::to_string(c.vc) + ' ' + std::to_string(c.openDrives) + '\n';
  FormatProcess(o, "processor", c.processor);
  FormatProcess(o, "owner", c.owner);
  return o;
}

bool ParseLiveConsole(std::string_view text, TLiveConsole& out) {
  std::array<std::string_view, 3> lines{};
  for (auto& l : lines) {
    std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) return false;
    l = text.substr(0, nl);
    text.remove_prefix(nl + 1);
  }
  TLiveConsole c;
  constexpr std::string_view kConsole = "console ";
  if (lines[0].substr(0, kConsole.size()) != kConsole) return false;
  const char* s = lines[0].data() + kConsole.size();
  const char* end = lines[0].data() + lines[0].size();
  unsigned vc = 0, mask = 0;
  s = Number(s, end, vc);
  if (s) s = Number(s, end, mask);
  if (!s || s != end || vc > 255 || mask > 0xFFFF) return false;
  c.vc = static_cast<std::uint8_t>(vc);
  c.openDrives = static_cast<std::uint16_t>(mask);
  if (!ParseProcess(lines[1], "processor", c.processor) || !ParseProcess(lines[2], "owner", c.owner)) return false;
  out = c;
  return true;
}

void AskForConsoleStates() {
  const std::string path = WantedPath();
  if (::utimensat(AT_FDCWD, path.c_str(), nullptr, 0) != 0 && errno == ENOENT) WriteStateFile(path, "");
}

void PublishConsoleStateWhenAsked() {
  using clock = std::chrono::steady_clock;
  static clock::time_point last{};
  const clock::time_point now = clock::now();
  if (now - last < std::chrono::seconds(1)) return;
  last = now;
  struct stat st {};
  if (::stat(WantedPath().c_str(), &st) != 0 || std::time(nullptr) - st.st_mtime > kWantedSeconds) return;
  PublishConsoleState();
}

void PublishConsoleState() {
  pid_t self = ::getpid();
  for (const TConsoleClaim& claim : ConsoleClaims()) {
    if (claim.pid != self) continue;
    std::string text = FormatLiveConsole(WalkConsole(claim));
    if (gPublishedVc == claim.vc && text == gPublished) return;
    if (WriteStateFile(LivePath(claim.vc), text)) {
      gPublished = std::move(text);
      gPublishedVc = claim.vc;
    }
    return;
  }
}

void WithdrawConsoleState(std::uint8_t vc) {
  ::unlink(LivePath(vc).c_str());
  if (gPublishedVc == vc) {
    gPublishedVc = -1;
    gPublished.clear();
  }
}

bool ReadPublishedConsole(const TConsoleClaim& claim, TLiveConsole& out) {
  std::string text;
  if (!ReadStateFile(LivePath(claim.vc), text)) return false;
  TLiveConsole c;
  if (!ParseLiveConsole(text, c) || c.vc != claim.vc) return false;
  if (c.processor.pid != claim.pid || c.processor.startTime != claim.startTime) return false;
  out = c;
  return true;
}

}  // namespace machine
