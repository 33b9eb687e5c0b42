#include "machine/dos/Dos.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <unordered_map>

#include "machine/Cp437.h"
#include "machine/dev/DeviceIo.h"
#include "machine/dev/DeviceNames.h"
#include "machine/DosError.h"
#include "machine/dos/DosNames.h"
#include "machine/dos/HostDir.h"
#include "machine/dos/HostReplace.h"
#include "machine/Internal.h"
#include "machine/Machine.h"
#include "machine/system/Passwords.h"
#include "machine/system/Registry.h"
#include "machine/system/Security.h"

namespace machine {

namespace {

std::string JoinHost(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::uint16_t ErrnoToDos(int e, std::uint16_t missing = kErrFileNotFound) {
  switch (e) {
    case ENOENT: return missing;
    case ENOTDIR: return kErrPathNotFound;
    case EMFILE:
    case ENFILE: return kErrTooManyOpenFiles;
    case EEXIST: return kErrFileExists;
    case ENOSPC:
    case EDQUOT: return kErrDiskFull;
    case EXDEV: return kErrNotSameDevice;
    case EROFS: return kErrWriteProtect;
    default: return kErrAccessDenied;
  }
}

bool IsHostDir(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ---- drives and login state ------------------------------------------------

std::uint16_t gLoggedOut = 0;
unsigned gLoginGen = ~0u;

void SyncLogin() {
  if (gLoginGen == detail::MachineGeneration()) return;
  gLoginGen = detail::MachineGeneration();
  gLoggedOut = 0;
  for (const auto& d : Machine().Config().drives)
    if (d.kind == TDriveKind::Removable && d.letter <= 'P') gLoggedOut |= static_cast<std::uint16_t>(1u << (d.letter - 'A'));
}

void TouchDrive(char letter) {
  SyncLogin();
  if (letter >= 'A' && letter <= 'P') gLoggedOut &= static_cast<std::uint16_t>(~(1u << (letter - 'A')));
}

// A DOS path taken apart for a call: the full path without passwords and,
// for each component after the root, the password given with it and the
// key of the work directory's grant for it ("" = none).
struct TDosTarget {
  std::string full;
  std::vector<std::string> passwords;
  std::vector<std::string> grants;
  // Filled by Resolve: for each component, the password key that opened it
  // ("" where none was needed).
  std::vector<std::string> keys;
  std::string Password(std::size_t k) const { return k < passwords.size() ? passwords[k] : std::string(); }
  std::string Grant(std::size_t k) const { return k < grants.size() ? grants[k] : std::string(); }
  std::size_t Parts() const { return passwords.size(); }
};

std::uint16_t Resolve(const std::string& full, std::string& host, bool& exists, bool& isDir,
                      TDosTarget* way = nullptr);
std::uint16_t CheckAccessOf(const std::string& host, const std::string& password, const std::string& grant,
                            std::uint16_t what, std::string* key = nullptr);

// The 8.3 name a new file or directory gets: base cut to 8, extension to 3;
// empty when the name holds a character no DOS name may hold.
std::string MadeName(const std::string& comp) {
  auto dot = comp.find('.');
  std::string base = comp.substr(0, dot).substr(0, 8);
  std::string ext = dot == std::string::npos ? std::string() : comp.substr(dot + 1).substr(0, 3);
  std::string name = ext.empty() ? base : base + "." + ext;
  // A device's name is never made as a host file.
  return IsDos83(name) && !IsDeviceName(name) ? name : std::string();
}

// Host directory of a drive's root (a mapped drive's target resolved on
// its physical drive).
bool DriveRoot(char letter, std::string& host) {
  const TDriveConfig* d = Machine().Config().Drive(letter);
  if (!d) return false;
  if (d->target.empty()) {
    host = d->hostDir;
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    return true;
  }
  std::string full;
  if (ExpandDosPath(d->target, 'C', nullptr, full) != kErrNone || full[0] == letter) return false;
  bool exists = false, isDir = false;
  return Resolve(full, host, exists, isDir) == kErrNone && exists && isDir;
}

// Maps a full DOS path ("X:\A\B") to the host. Returns 0 with exists set
// when every component was found; 0 with exists false when only the last is
// missing (host then holds the lower-case name a create would make); 3 when
// a directory on the way is missing; 15 for an unknown drive. With `way`,
// every directory on the way to the last component must let the caller
// through (its password, read right): else 86 or 5.
std::uint16_t Resolve(const std::string& full, std::string& host, bool& exists, bool& isDir, TDosTarget* way) {
  exists = false;
  isDir = false;
  if (full.size() < 3) return kErrPathNotFound;
  char letter = full[0];
  if (!DriveRoot(letter, host)) return kErrInvalidDrive;
  TouchDrive(letter);
  std::vector<std::string> parts;
  std::string rest = full.substr(3);
  std::size_t i = 0;
  while (i < rest.size()) {
    std::size_t j = rest.find('\\', i);
    if (j == std::string::npos) j = rest.size();
    if (j > i) parts.push_back(rest.substr(i, j - i));
    i = j + 1;
  }
  if (parts.empty()) {
    exists = IsHostDir(host);
    isDir = exists;
    return exists ? kErrNone : kErrPathNotFound;
  }
  for (std::size_t k = 0; k < parts.size(); ++k) {
    std::string hostName;
    bool dir = false;
    if (LookupDosName(host, parts[k], hostName, dir)) {
      host = JoinHost(host, hostName);
      if (k + 1 < parts.size() && !dir) return kErrPathNotFound;
      isDir = dir;
      if (way && k + 1 < parts.size()) {
        way->keys.resize(parts.size());
        if (std::uint16_t rc = CheckAccessOf(host, way->Password(k), way->Grant(k), kDenyRead, &way->keys[k]))
          return rc;
      }
    } else {
      if (k + 1 < parts.size()) return kErrPathNotFound;
      // A name to be made: cut to 8.3 as DOS does; characters no DOS name
      // may hold (wildcards included) make the path invalid.
      std::string made = MadeName(parts[k]);
      if (made.empty()) return kErrPathNotFound;
      host = JoinHost(host, Cp437ToUtf8(DosLowerText(made)));
      return kErrNone;
    }
  }
  exists = true;
  return kErrNone;
}

// ---- current drive and directories -------------------------------------------

struct TCurState {
  char drive = 'C';
  std::map<char, std::string> dirs;  // "\DIR\SUB", "\" for the root
  // The work directory's password grants: for component k of a drive's work
  // directory, the key of the password that opened it (never the password).
  std::map<char, std::map<std::size_t, std::string>> grants;
};

TCurState gLocal;
unsigned gLocalGen = ~0u;

char FirstDrive() {
  const TConfig& c = Machine().Config();
  if (c.Drive('C')) return 'C';
  return c.drives.empty() ? 'C' : c.drives.front().letter;
}

// Initial state: the drive and directory of the host's working directory
// when it lies in a drive, else the first drive's root.
TCurState InitialState() {
  TCurState s;
  s.drive = FirstDrive();
  char buf[4096];
  std::string dos;
  if (::getcwd(buf, sizeof buf) && Dos_DosPathOfHost(buf, dos) && dos.size() >= 3) {
    s.drive = dos[0];
    s.dirs[dos[0]] = dos.substr(2);
  }
  return s;
}

std::string ConsoleStatePath(int vc) { return detail::StatePath("console-" + std::to_string(vc)); }

// Changes of a console's state are read-modify-write under this lock, so
// that two programs on one console cannot lose each other's change.
std::string ConsoleLockPath() {
  int vc = OwnConsole();
  return vc < 0 ? std::string() : detail::StatePath("console-" + std::to_string(vc) + ".lock");  // none: own state
}

// The console's state as last read, with the identity of the file it came
// from: the file is replaced whole on every change, so an unchanged inode,
// size and change time mean an unchanged state, for the price of one stat.
struct TStateSeen {
  int vc = -1;
  unsigned generation = ~0u;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  std::int64_t ctimeNs = 0;
  TCurState state;
};
TStateSeen gSeen;

TCurState LoadState() {
  int vc = OwnConsole();
  if (vc < 0) {
    if (gLocalGen != detail::MachineGeneration()) {
      gLocalGen = detail::MachineGeneration();
      gLocal = InitialState();
    }
    return gLocal;
  }
  std::string path = ConsoleStatePath(vc);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return InitialState();
  std::int64_t ct = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  if (gSeen.vc == vc && gSeen.generation == detail::MachineGeneration() && gSeen.dev == st.st_dev &&
      gSeen.ino == st.st_ino && gSeen.size == st.st_size && gSeen.ctimeNs == ct)
    return gSeen.state;
  std::string text;
  if (!ReadStateFile(path, text)) return InitialState();
  TCurState s;
  s.drive = FirstDrive();
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("drive ", 0) == 0 && line.size() >= 7) s.drive = line[6];
    else if (line.rfind("dir ", 0) == 0 && line.size() >= 7) s.dirs[line[4]] = line.substr(6);
    else if (line.rfind("grant ", 0) == 0 && line.size() >= 11) {
      std::istringstream g(line.substr(8));
      std::size_t k = 0;
      std::string key;
      if (g >> k >> key) s.grants[line[6]][k] = key;
    }
  }
  // A state read within a coarse clock tick of its change is read again next
  // time: a later change could carry the same stamp (and a reused inode).
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::int64_t nowNs = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  if (nowNs - ct > 50'000'000) gSeen = {vc, detail::MachineGeneration(), st.st_dev, st.st_ino, st.st_size, ct, s};
  else gSeen.vc = -1;
  return s;
}

bool SaveState(const TCurState& s) {
  int vc = OwnConsole();
  if (vc < 0) {
    gLocal = s;
    gLocalGen = detail::MachineGeneration();
    return true;
  }
  std::ostringstream o;
  o << "drive " << s.drive << "\n";
  for (const auto& [d, dir] : s.dirs) o << "dir " << d << " " << dir << "\n";
  for (const auto& [d, keys] : s.grants)
    for (const auto& [k, key] : keys) o << "grant " << d << " " << k << " " << key << "\n";
  return WriteStateFile(ConsoleStatePath(vc), o.str());
}

std::string CurDirOf(const TCurState& s, char d) {
  auto it = s.dirs.find(d);
  return it == s.dirs.end() ? std::string("\\") : it->second;
}

// Components of a full path "X:\A\B" after the root.
std::vector<std::string> PartsOf(std::string_view full) {
  std::vector<std::string> parts;
  std::string_view rest = full.size() > 3 ? full.substr(3) : std::string_view();
  while (!rest.empty()) {
    auto j = rest.find('\\');
    parts.emplace_back(rest.substr(0, j));
    rest = j == std::string_view::npos ? std::string_view() : rest.substr(j + 1);
  }
  return parts;
}

std::uint16_t Expand(std::string_view path, TDosTarget& t) {
  t = {};
  TCurState s = LoadState();
  std::uint16_t rc = ExpandDosPathPw(path, s.drive, [&](char d) { return CurDirOf(s, d); }, t.full, t.passwords);
  if (rc) return rc;
  if (!Machine().Config().Drive(t.full[0])) return kErrInvalidDrive;
  // The components that the path shares with its drive's work directory
  // are opened by the password the work directory was entered with.
  t.grants.resize(t.passwords.size());
  auto g = s.grants.find(t.full[0]);
  if (g != s.grants.end()) {
    std::vector<std::string> mine = PartsOf(t.full);
    std::vector<std::string> work = PartsOf(std::string(1, t.full[0]) + ":" + CurDirOf(s, t.full[0]));
    for (std::size_t k = 0; k < mine.size() && k < work.size() && mine[k] == work[k]; ++k)
      if (auto it = g->second.find(k); it != g->second.end()) t.grants[k] = it->second;
  }
  return kErrNone;
}

std::uint16_t Expand(std::string_view path, std::string& full, std::string& password) {
  TDosTarget t;
  std::uint16_t rc = Expand(path, t);
  full = t.full;
  password = t.passwords.empty() ? std::string() : t.passwords.back();
  return rc;
}

// ---- security checks ---------------------------------------------------------

// Password and rights check of an existing host file or directory for
// `what` (0 = password only): the password given, else a work directory
// grant whose key is the file's. `key` gets the key that opened it. 0, 5
// or 86.
std::uint16_t CheckAccessOf(const std::string& host, const std::string& password, const std::string& grant,
                            std::uint16_t what, std::string* key) {
  if (!SecurityOn()) return kErrNone;
  TFileSecurity sec;
  if (!ReadFileSecurity(host, sec)) return kErrNone;
  if (sec.password != 0) {
    std::string own = PasswordKey(host, sec);
    bool granted = password.empty() && !grant.empty() && grant == own;
    if (!granted)
      if (std::uint16_t rc = VerifyFilePassword(host, sec, password, detail::OwnGlobalPassword())) return rc;
    if (key) *key = own;
  }
  TIdentity me;
  OwnIdentity(me);
  if (what && !AccessAllowed(sec, me, what)) return kErrAccessDenied;
  return kErrNone;
}

// The check of the last component of a target.
std::uint16_t CheckAccess(const std::string& host, TDosTarget& t, std::uint16_t what) {
  if (t.Parts() == 0) return kErrNone;
  std::size_t last = t.Parts() - 1;
  return CheckAccessOf(host, t.Password(last), t.Grant(last), what, last < t.keys.size() ? &t.keys[last] : nullptr);
}

// Rights only (the directory a file is made in: the way to it was checked).
std::uint16_t CheckRights(const std::string& host, std::uint16_t what) {
  if (!SecurityOn()) return kErrNone;
  TFileSecurity sec;
  if (!ReadFileSecurity(host, sec)) return kErrNone;
  TIdentity me;
  OwnIdentity(me);
  return AccessAllowed(sec, me, what) ? kErrNone : kErrAccessDenied;
}

// Resolves an expanded path for a call, checking the way to its last
// component.
std::uint16_t ResolveTarget(TDosTarget& t, std::string& host, bool& exists, bool& isDir) {
  t.keys.assign(t.Parts(), std::string());
  return Resolve(t.full, host, exists, isDir, &t);
}

// Expands and resolves the path of a call that takes no device: a device
// name answers `deviceCode`.
std::uint16_t ResolvePath(std::string_view path, std::uint16_t deviceCode, TDosTarget& t, std::string& host,
                          bool& exists, bool& isDir) {
  if (std::uint16_t rc = Expand(path, t)) return rc;
  if (DeviceOfPath(t.full)) return deviceCode;
  return ResolveTarget(t, host, exists, isDir);
}


void StampNewFile(const std::string& host) {
  if (!SecurityOn()) return;
  TIdentity me;
  OwnIdentity(me);
  TFileSecurity sec;
  sec.user = me.user;
  sec.group = me.group;
  sec.rights = me.defaultRights;
  sec.password = 0;
  WriteFileSecurity(host, sec);
}

std::string ParentOf(const std::string& host) {
  auto s = host.find_last_of('/');
  if (s == std::string::npos) return ".";
  return s == 0 ? "/" : host.substr(0, s);
}

// ---- searches ---------------------------------------------------------------

// A search holds the directory's listing as it was at find first; each
// entry's own data (attributes, size, time, security) is read when the
// entry is delivered, so that it is never older than the search step.
// An open directory, so that a search over many entries asks for each one
// by its name alone instead of walking its whole path again.
class TDirFd {
 public:
  TDirFd() = default;
  TDirFd(TDirFd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  TDirFd& operator=(TDirFd&& o) noexcept {
    std::swap(fd_, o.fd_);
    return *this;
  }
  ~TDirFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get(const std::string& dir) {
    if (fd_ == -1) fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) fd_ = -2;  // not again
    return fd_;
  }

 private:
  int fd_ = -1;
};
constexpr std::size_t kDirFdFrom = 8;  // hits from which a search opens its directory

struct TSearch {
  std::uint32_t id = 0;
  std::string hostDir;
  TDirFd dirFd;
  std::shared_ptr<const THostListing> listing;
  std::vector<TDirEntry> fixed;     // ".", ".." or the volume label, before the listing
  std::vector<std::uint32_t> hits;  // indexes: fixed entries first, then the listing's
  std::size_t next = 0;
  char drive = 'C';
};

std::vector<TSearch> gSearches;
std::uint32_t gNextSearchId = 1;
unsigned gSearchGen = ~0u;
constexpr std::size_t kMaxSearches = 128;

void FillRec(TSearchRec& rec, const TSearch& s, std::uint32_t index, const TDirEntry& e, const std::string& fcb,
             std::uint8_t mask) {
  rec.bytes.fill(0);
  PutByte(rec.bytes, TSearchRecOfs::Drive, static_cast<std::uint8_t>(s.drive - 'A' + 1));
  PutText(rec.bytes, TSearchRecOfs::Template, fcb, 11);
  PutByte(rec.bytes, TSearchRecOfs::SearchAttr, mask);
  PutWord(rec.bytes, TSearchRecOfs::EntryIndex, static_cast<std::uint16_t>(index));
  PutDword(rec.bytes, TSearchRecOfs::SearchId, s.id);
  PutByte(rec.bytes, TSearchRecOfs::Attr, e.attr);
  PutWord(rec.bytes, TSearchRecOfs::Time, static_cast<std::uint16_t>(e.dateTime & 0xFFFF));
  PutWord(rec.bytes, TSearchRecOfs::Date, static_cast<std::uint16_t>(e.dateTime >> 16));
  PutDword(rec.bytes, TSearchRecOfs::FileSize, e.size);
  PutText(rec.bytes, TSearchRecOfs::Name, e.dosName.substr(0, 12), 13, 0);
}

// Puts the security of the found entry into the security area.
void PublishSecurity(std::uint32_t index, const TDirEntry& e, const std::string& host, const struct stat* st) {
  if (!SecurityOn()) return;
  if (e.attr & kAttrDevice) return;  // a device has no security
  TSecAreaEntry a;
  if (st) ReadFileSecurity(host, *st, a.sec);
  else ReadFileSecurity(host, a.sec);
  std::string base = e.dosName.substr(0, e.dosName == ".." || e.dosName == "." ? std::string::npos
                                                                               : e.dosName.find('.'));
  a.name8 = (base + "        ").substr(0, 8);
  StoreSecurityEntry(index % 4, a);
}

// The attributes a listed name has without a stat: enough to select it.
std::uint8_t ListedAttr(const TListedName& n) {
  std::uint8_t a = n.directory ? kAttrDirectory : n.special ? kAttrSystem : kAttrArchive;
  if (n.hostName[0] == '.') a |= kAttrHidden;
  return a;
}

bool Selected(std::uint8_t attr, std::uint8_t mask) {
  constexpr std::uint8_t special = kAttrHidden | kAttrSystem | kAttrDirectory;
  return (attr & special & ~mask) == 0;
}

std::uint16_t Deliver(TSearch& s, TSearchRec& rec, const std::string& fcb, std::uint8_t mask) {
  while (s.next < s.hits.size()) {
    std::uint32_t index = s.hits[s.next++];
    if (index < s.fixed.size()) {
      const TDirEntry& e = s.fixed[index];
      FillRec(rec, s, index, e, fcb, mask);
      if (e.attr != kAttrVolume)
        PublishSecurity(index, e, e.hostName == "." ? s.hostDir : ParentOf(s.hostDir), nullptr);
      return kErrNone;
    }
    const TListedName& n = s.listing->names[index - s.fixed.size()];
    std::string host = JoinHost(s.hostDir, n.hostName);
    struct stat st {};
    int dfd = s.hits.size() >= kDirFdFrom ? s.dirFd.Get(s.hostDir) : -2;
    if ((dfd >= 0 ? ::fstatat(dfd, n.hostName.c_str(), &st, 0) : ::stat(host.c_str(), &st)) != 0)
      continue;  // gone since find first
    TDirEntry e;
    EntryFromStat(st, n.hostName, e);
    e.dosName = n.dosName;
    // The kind an entry's name depends on changed without the directory
    // changing (a link turned round, an execute bit): list it afresh next time.
    bool exe = S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH));
    if (e.directory != n.directory || (exe != n.executable && n.hostName.find('.') == std::string::npos))
      ForgetHostDir(s.hostDir);
    if (!Selected(e.attr, mask)) continue;
    FillRec(rec, s, index, e, fcb, mask);
    PublishSecurity(index, e, host, &st);
    return kErrNone;
  }
  return kErrNoMoreFiles;
}

// ---- handles -------------------------------------------------------------

struct THandle {
  int fd = -1;
  char drive = 0;
  std::string host;
  std::shared_ptr<TDeviceHandle> dev;  // a device instead of a host file
  bool Open() const { return fd >= 0 || dev; }
};
std::vector<THandle> gHandles;  // DOS handle = index + 5
unsigned gHandleGen = ~0u;
constexpr std::uint16_t kFirstHandle = 5;
constexpr std::size_t kMaxHandles = 250;

THandle* HandleOf(std::uint16_t h) {
  if (h < kFirstHandle || h - kFirstHandle >= static_cast<int>(gHandles.size())) return nullptr;
  THandle* p = &gHandles[h - kFirstHandle];
  return p->Open() ? p : nullptr;
}

std::uint16_t NewHandle(int fd, char drive, const std::string& host, std::uint16_t& handle,
                        std::shared_ptr<TDeviceHandle> dev = nullptr) {
  for (std::size_t i = 0; i < gHandles.size(); ++i)
    if (!gHandles[i].Open()) {
      gHandles[i] = {fd, drive, host, std::move(dev)};
      handle = static_cast<std::uint16_t>(i + kFirstHandle);
      return kErrNone;
    }
  if (gHandles.size() >= kMaxHandles) {
    if (fd >= 0) ::close(fd);
    return kErrTooManyOpenFiles;
  }
  gHandles.push_back({fd, drive, host, std::move(dev)});
  handle = static_cast<std::uint16_t>(gHandles.size() - 1 + kFirstHandle);
  return kErrNone;
}

std::uint16_t OpenHost(const std::string& full, const std::string& host, int flags, std::uint16_t& handle) {
  int fd = ::open(host.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return ErrnoToDos(errno);
  return NewHandle(fd, full[0], host, handle);
}

// The device the last component of a full DOS path names (kind None for a
// file). As on DOS the directory on the way must exist: 3 when it does not.
std::uint16_t DeviceOf(const std::string& full, TDeviceName& dev) {
  dev = DeviceOfPath(full);
  if (!dev) return kErrNone;
  auto slash = full.rfind('\\');
  std::string host;
  bool exists = false, isDir = false;
  std::uint16_t rc = Resolve(full.substr(0, slash == 2 ? 3 : slash), host, exists, isDir);
  if (rc) return rc == kErrInvalidDrive ? rc : kErrPathNotFound;
  return exists && isDir ? kErrNone : kErrPathNotFound;
}

std::uint16_t OpenDevice(const TDeviceName& dev, std::uint8_t access, const std::string& full, std::uint16_t& handle) {
  std::unique_ptr<TDeviceHandle> d;
  if (std::uint16_t rc = TDeviceHandle::Open(dev, access, d)) return rc;
  return NewHandle(-1, full[0], "", handle, std::shared_ptr<TDeviceHandle>(std::move(d)));
}

std::uint16_t CreateImpl(std::string_view path, std::uint8_t attr, bool mustBeNew, std::uint16_t& handle,
                         bool ownerOnly = false) {
  TDosTarget t;
  std::string host;
  if (std::uint16_t rc = Expand(path, t)) return rc;
  const std::string& full = t.full;
  TDeviceName dev;
  if (std::uint16_t rc = DeviceOf(full, dev)) return rc;
  if (dev) return OpenDevice(dev, kOpenWrite, full, handle);
  bool exists = false, isDir = false;
  if (std::uint16_t rc = ResolveTarget(t, host, exists, isDir)) return rc;
  if (full.size() <= 3) return kErrAccessDenied;
  if (exists) {
    if (mustBeNew) return kErrFileExists;
    if (isDir) return kErrAccessDenied;
    struct stat st {};
    if (::stat(host.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) return kErrAccessDenied;
    if (std::uint16_t rc = CheckAccess(host, t, kDenyWrite)) return rc;
    if (!ownerOnly) return OpenHost(full, host, O_RDWR | O_TRUNC, handle);
    // An owner-only file is made anew, so that no reader keeps a handle to it.
    if (::unlink(host.c_str()) != 0) return ErrnoToDos(errno);
  }
  if (std::uint16_t rc = CheckRights(ParentOf(host), kDenyWrite)) return rc;
  mode_t hostMode = ownerOnly ? 0600 : (attr & kAttrReadOnly) ? 0444 : 0666;
  int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, hostMode);
  if (fd < 0 && errno == EEXIST && ownerOnly && ::unlink(host.c_str()) == 0) {
    // Placed there meanwhile (not yet listed): removed, and made anew, so
    // that nobody else's file or link is ever written.
    fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, hostMode);
  }
  if (fd < 0) return ErrnoToDos(errno, kErrPathNotFound);
  if (ownerOnly) ::fchmod(fd, 0600);  // whatever the umask
  ForgetHostDir(ParentOf(host));
  StampNewFile(host);
  return NewHandle(fd, full[0], host, handle);
}

}  // namespace

namespace detail {
std::uint16_t LoginVector() {
  SyncLogin();
  return static_cast<std::uint16_t>(Dos_DriveMask() & ~gLoggedOut);
}
void ResetDrives(std::uint16_t mask) {
  SyncLogin();
  gLoggedOut |= mask;
  ForgetAllHostDirs();  // the next access reads the directories afresh
}
std::uint16_t OpenFileDrives() {
  std::uint16_t m = 0;
  if (gHandleGen != MachineGeneration()) return 0;
  for (const auto& h : gHandles)
    if (h.fd >= 0 && h.drive >= 'A' && h.drive <= 'P') m |= static_cast<std::uint16_t>(1u << (h.drive - 'A'));
  return m;
}
char CurrentDriveOfConsole(int vc) {
  std::string text;
  if (vc >= 0 && ReadStateFile(ConsoleStatePath(vc), text)) {
    auto at = text.find("drive ");
    if (at != std::string::npos && at + 6 < text.size()) return text[at + 6];
  }
  return FirstDrive();
}
std::uint16_t OwnGlobalPassword() {
  int vc = OwnConsole();
  if (vc < 0) return 0;
  for (const auto& c : ConsoleClaims())
    if (c.vc == vc) return c.globalPassword;
  return 0;
}
}  // namespace detail

// ---- drives ---------------------------------------------------------------

bool Dos_DriveExists(char letter) { return Machine().Config().Drive(DosUpper(letter)) != nullptr; }

std::uint16_t Dos_DriveMask() {
  std::uint16_t m = 0;
  for (const auto& d : Machine().Config().drives)
    if (d.letter >= 'A' && d.letter <= 'P') m |= static_cast<std::uint16_t>(1u << (d.letter - 'A'));
  return m;
}

std::uint8_t Dos_LastDrive() {
  const TConfig& c = Machine().Config();
  int n = c.lastDrive - 'A' + 1;
  for (const auto& d : c.drives) n = std::max(n, d.letter - 'A' + 1);
  return static_cast<std::uint8_t>(n);
}

// ---- current drive and directory ---------------------------------------------

char Dos_GetCurrentDrive() { return LoadState().drive; }

std::uint16_t Dos_SetCurrentDrive(char letter) {
  letter = DosUpper(letter);
  if (!Dos_DriveExists(letter)) return kErrInvalidDrive;
  TStateLock lock(ConsoleLockPath());
  TCurState s = LoadState();
  s.drive = letter;
  return SaveState(s) ? kErrNone : kErrAccessDenied;
}

std::uint16_t Dos_GetCurrentDir(char letter, std::string& dir) {
  dir.clear();
  TCurState s = LoadState();
  letter = letter ? DosUpper(letter) : s.drive;
  if (!Dos_DriveExists(letter)) return kErrInvalidDrive;
  std::string d = CurDirOf(s, letter);
  dir = d.size() > 1 ? d.substr(1) : "";
  return kErrNone;
}

std::uint16_t Dos_ChDir(std::string_view path) {
  TDosTarget t;
  std::string host;
  bool exists = false, isDir = false;
  if (std::uint16_t rc = ResolvePath(path, kErrPathNotFound, t, host, exists, isDir)) {
    if (rc == kErrInvalidPassword || rc == kErrAccessDenied || rc == kErrInvalidDrive) return rc;
    return kErrPathNotFound;
  }
  if (!exists || !isDir) return kErrPathNotFound;
  if (std::uint16_t rc = CheckAccess(host, t, 0)) return rc;
  TStateLock lock(ConsoleLockPath());
  TCurState s = LoadState();
  const std::string& full = t.full;
  s.dirs[full[0]] = full.substr(2);
  // The passwords that opened the way are kept with the work directory (as
  // their keys), so that its files open without them.
  auto& grants = s.grants[full[0]];
  grants.clear();
  for (std::size_t k = 0; k < t.keys.size(); ++k)
    if (!t.keys[k].empty()) grants[k] = t.keys[k];
  if (grants.empty()) s.grants.erase(full[0]);
  return SaveState(s) ? kErrNone : kErrAccessDenied;
}

std::uint16_t Dos_ExpandPath(std::string_view path, std::string& full) {
  std::string pw;
  return Expand(path, full, pw);
}

std::uint16_t Dos_ExpandPathWithPasswords(std::string_view path, std::string& full) {
  TDosTarget t;
  std::uint16_t rc = Expand(path, t);
  if (rc) return rc;
  full = t.full.substr(0, 3);
  std::vector<std::string> parts = PartsOf(t.full);
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k) full += '\\';
    full += parts[k];
    if (!t.Password(k).empty()) full += ';' + t.Password(k);
  }
  return kErrNone;
}

// ---- host mapping --------------------------------------------------------------

namespace {
// The host path of a DOS path, the way to it checked; with `ofFile` an
// existing file's own password too.
std::uint16_t HostPathOf(std::string_view dosPath, std::string& hostPath, bool ofFile) {
  TDosTarget t;
  hostPath.clear();
  bool exists = false, isDir = false;
  // A device has no host path.
  std::uint16_t rc = ResolvePath(dosPath, kErrInvalidFunction, t, hostPath, exists, isDir);
  if (rc == 0 && ofFile && exists) rc = CheckAccess(hostPath, t, 0);
  if (rc) hostPath.clear();
  return rc;
}
}  // namespace

std::uint16_t Dos_HostPath(std::string_view dosPath, std::string& hostPath) {
  return HostPathOf(dosPath, hostPath, false);
}

std::uint16_t Dos_HostPathOfFile(std::string_view dosPath, std::string& hostPath) {
  return HostPathOf(dosPath, hostPath, true);
}

bool Dos_DosPathOfHost(const std::string& hostPathIn, std::string& dosPath) {
  dosPath.clear();
  std::string hostPath = hostPathIn;
  while (hostPath.size() > 1 && hostPath.back() == '/') hostPath.pop_back();
  const TDriveConfig* best = nullptr;
  std::string bestRoot;
  for (const auto& d : Machine().Config().drives) {
    if (!d.target.empty()) continue;
    std::string root = d.hostDir;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    bool inside = hostPath == root || (hostPath.rfind(root == "/" ? "/" : root + "/", 0) == 0);
    if (inside && (!best || root.size() > bestRoot.size())) {
      best = &d;
      bestRoot = root;
    }
  }
  if (!best) return false;
  std::string out = std::string(1, best->letter) + ":";
  std::string dir = bestRoot;
  std::string rest = hostPath.substr(std::min(hostPath.size(), bestRoot.size()));
  std::size_t i = 0;
  bool any = false;
  while (i < rest.size()) {
    std::size_t j = rest.find('/', i);
    if (j == std::string::npos) j = rest.size();
    if (j > i) {
      std::string comp = rest.substr(i, j - i);
      std::string dn = DosNameOfHost(dir, comp);
      if (dn.empty()) return false;
      out += "\\" + dn;
      dir = JoinHost(dir, comp);
      any = true;
    }
    i = j + 1;
  }
  if (!any) out += "\\";
  dosPath = out;
  return true;
}

// ---- searches ----------------------------------------------------------------

std::uint16_t Dos_FindFirst(std::string_view path, std::uint8_t attrMask, TSearchRec& rec) {
  if (gSearchGen != detail::MachineGeneration()) {
    gSearches.clear();
    gSearchGen = detail::MachineGeneration();
  }
  TDosTarget t;
  if (std::uint16_t rc = Expand(path, t)) return rc;
  const std::string& full = t.full;
  auto slash = full.rfind('\\');
  std::string dirPart = full.substr(0, slash == 2 ? 3 : slash);
  std::string pattern = full.substr(slash + 1);
  if (pattern.empty()) return kErrNoMoreFiles;
  std::string hostDir;
  bool exists = false, isDir = false;
  t.keys.assign(t.Parts(), std::string());
  if (std::uint16_t rc = Resolve(dirPart, hostDir, exists, isDir, &t)) {
    if (rc == kErrInvalidPassword || rc == kErrAccessDenied || rc == kErrInvalidDrive) return rc;
    return kErrPathNotFound;
  }
  if (!exists || !isDir) return kErrPathNotFound;
  // The listed directory needs its password and the read right, like every
  // directory on the way to it.
  // A password after the pattern ("C:\VAULT\*.*;DOOR") counts for the listed
  // directory too.
  std::string listedPw = t.Parts() >= 2 ? t.Password(t.Parts() - 2) : std::string();
  if (listedPw.empty() && t.Parts() >= 1) listedPw = t.Password(t.Parts() - 1);
  std::string listedGrant = t.Parts() >= 2 ? t.Grant(t.Parts() - 2) : std::string();
  if (std::uint16_t rc = CheckAccessOf(hostDir, listedPw, listedGrant, kDenyRead)) return rc;

  TSearch s;
  s.id = gNextSearchId++;
  s.hostDir = hostDir;
  s.drive = full[0];
  TDeviceName dev = HasWildcards(pattern) ? TDeviceName{} : DeviceOfName(pattern);
  if (dev && attrMask != kAttrVolume) {
    // A device is found by its name in any directory, as DOS finds it:
    // the name without extension, attribute 40h, the time of now.
    TDirEntry e;
    e.dosName = dev.name;
    e.attr = kAttrDevice;
    e.dateTime = PackDosDateTime(std::time(nullptr));
    s.fixed.push_back(e);
    s.hits.push_back(0);
  } else if (attrMask == kAttrVolume) {
    const TDriveConfig* d = Machine().Config().Drive(full[0]);
    if (!d || d->label.empty()) return kErrNoMoreFiles;
    TDirEntry e;
    e.dosName = DosUpperText(d->label.substr(0, 11));
    e.attr = kAttrVolume;
    s.fixed.push_back(e);
    s.hits.push_back(0);
  } else {
    s.listing = ListHostDir(hostDir);
    if (!s.listing) return ErrnoToDos(errno, kErrPathNotFound);
    if (dirPart.size() > 3) {
      // Subdirectories start with "." and "..", as on DOS.
      TDirEntry dot, dotdot;
      StatHost(hostDir, ".", dot);
      dot.dosName = ".";
      if (!StatHost(ParentOf(hostDir), "..", dotdot)) dotdot = dot;
      dotdot.hostName = "..";
      dotdot.dosName = "..";
      dot.attr = dotdot.attr = kAttrDirectory;
      s.fixed.push_back(dot);
      s.fixed.push_back(dotdot);
    }
    for (std::uint32_t i = 0; i < s.fixed.size(); ++i)
      if (Selected(s.fixed[i].attr, attrMask) && WildMatch(pattern, s.fixed[i].dosName)) s.hits.push_back(i);
    const auto base = static_cast<std::uint32_t>(s.fixed.size());
    auto it = HasWildcards(pattern) ? s.listing->byDos.end() : s.listing->byDos.find(DosUpperText(pattern));
    if (it != s.listing->byDos.end()) {
      // An explicit name: one look-up instead of a pass over the directory.
      if (Selected(ListedAttr(s.listing->names[it->second]), attrMask)) s.hits.push_back(base + it->second);
    } else {
      const auto& names = s.listing->names;
      for (std::uint32_t i = 0; i < names.size(); ++i)
        if (Selected(ListedAttr(names[i]), attrMask) && WildMatch(pattern, names[i].dosName)) s.hits.push_back(base + i);
    }
  }
  if (s.hits.empty()) return HasWildcards(pattern) ? kErrNoMoreFiles : kErrFileNotFound;
  std::string fcb = ToFcbForm(pattern);
  if (gSearches.size() >= kMaxSearches) gSearches.erase(gSearches.begin());
  gSearches.push_back(std::move(s));
  std::uint16_t rc = Deliver(gSearches.back(), rec, fcb, attrMask);
  if (rc) {
    gSearches.pop_back();
    return HasWildcards(pattern) ? kErrNoMoreFiles : kErrFileNotFound;
  }
  return kErrNone;
}

std::uint16_t Dos_FindNext(TSearchRec& rec) {
  if (gSearchGen != detail::MachineGeneration()) return kErrNoMoreFiles;
  std::uint32_t id = GetDword(rec.bytes, TSearchRecOfs::SearchId);
  for (auto& s : gSearches)
    if (s.id == id) {
      std::string fcb = GetText(rec.bytes, TSearchRecOfs::Template, 11);
      std::uint8_t mask = GetByte(rec.bytes, TSearchRecOfs::SearchAttr);
      std::uint16_t rc = Deliver(s, rec, fcb, mask);
      if (rc) std::erase_if(gSearches, [&](const TSearch& x) { return x.id == id; });
      return rc;
    }
  return kErrNoMoreFiles;
}

// ---- files -------------------------------------------------------------------

namespace {
// Handles belong to one opening of the machine: a machine opened anew (a
// test machine, another directory) starts without them. Searches keep their
// own generation, so an open does not end a search in progress.
void SyncHandles() {
  if (gHandleGen == detail::MachineGeneration()) return;
  for (auto& h : gHandles)
    if (h.fd >= 0) ::close(h.fd);
  gHandles.clear();
  gHandleGen = detail::MachineGeneration();
}
}  // namespace

std::uint16_t Dos_Open(std::string_view path, std::uint8_t mode, std::uint16_t& handle) {
  SyncHandles();
  TDosTarget t;
  std::string host;
  if (std::uint16_t rc = Expand(path, t)) return rc;
  const std::string& full = t.full;
  int access = mode & 3;
  if (access > 2) return kErrInvalidAccess;
  TDeviceName dev;
  if (std::uint16_t rc = DeviceOf(full, dev)) return rc;
  if (dev) return OpenDevice(dev, static_cast<std::uint8_t>(access), full, handle);
  bool exists = false, isDir = false;
  if (std::uint16_t rc = ResolveTarget(t, host, exists, isDir)) return rc;
  if (!exists) return kErrFileNotFound;
  if (isDir) return kErrAccessDenied;
  // The read-only attribute holds for every user, the host's root included.
  struct stat st {};
  if (access != kOpenRead && ::stat(host.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) return kErrAccessDenied;
  if (std::uint16_t rc = CheckAccess(host, t, access == kOpenRead ? kDenyRead
                                                 : access == kOpenWrite ? kDenyWrite
                                                                        : kDenyRead | kDenyWrite))
    return rc;
  int flags = access == kOpenRead ? O_RDONLY : access == kOpenWrite ? O_WRONLY : O_RDWR;
  return OpenHost(full, host, flags, handle);
}

std::uint16_t Dos_Create(std::string_view path, std::uint8_t attr, std::uint16_t& handle) {
  SyncHandles();
  return CreateImpl(path, attr, false, handle);
}

std::uint16_t Dos_CreateNew(std::string_view path, std::uint8_t attr, std::uint16_t& handle) {
  SyncHandles();
  return CreateImpl(path, attr, true, handle);
}

std::uint16_t Dos_CreatePrivate(std::string_view path, std::uint16_t& handle) {
  SyncHandles();
  return CreateImpl(path, 0, false, handle, true);
}

std::uint16_t Dos_Append(std::string_view path, std::uint16_t& handle) {
  std::uint16_t rc = Dos_Open(path, kOpenWrite, handle);
  if (rc == kErrFileNotFound) return Dos_CreateNew(path, 0, handle);
  if (rc) return rc;
  std::uint64_t pos = 0;
  return Dos_Seek(handle, 0, kSeekEnd, pos);
}

std::uint16_t Dos_Read(std::uint16_t handle, std::span<std::uint8_t> buf, std::size_t& got) {
  got = 0;
  THandle* h = HandleOf(handle);
  if (!h) return kErrInvalidHandle;
  if (h->dev) return h->dev->Read(buf, got);
  // One read: fewer bytes than asked means the end of the file, as on DOS
  // (and a device gives what it has), so no second call is needed to see it.
  while (true) {
    ssize_t n = ::read(h->fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ErrnoToDos(errno);
    got = static_cast<std::size_t>(n);
    return kErrNone;
  }
}

std::uint16_t Dos_Write(std::uint16_t handle, std::span<const std::uint8_t> data, std::size_t& written) {
  written = 0;
  THandle* h = HandleOf(handle);
  if (!h) return kErrInvalidHandle;
  if (h->dev) return h->dev->Write(data, written);
  if (data.empty()) {
    // A write of no bytes cuts the file at the current position.
    off_t pos = ::lseek(h->fd, 0, SEEK_CUR);
    if (pos < 0 || ::ftruncate(h->fd, pos) != 0) return ErrnoToDos(errno);
    return kErrNone;
  }
  if (HostWriteAll(h->fd, data, written) < 0) return ErrnoToDos(errno);
  return kErrNone;
}

std::uint16_t Dos_ReplaceFile(std::string_view path, std::span<const std::uint8_t> bytes, bool keepTail) {
  TDosTarget t;
  std::string host;
  bool exists = false, isDir = false;
  if (std::uint16_t rc = ResolvePath(path, kErrAccessDenied, t, host, exists, isDir)) return rc;
  if (t.full.size() <= 3 || (exists && isDir)) return kErrAccessDenied;
  if (exists) {
    struct stat st {};
    if (::stat(host.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) return kErrAccessDenied;
    if (std::uint16_t rc = CheckAccess(host, t, keepTail ? kDenyRead | kDenyWrite : kDenyWrite)) return rc;
  } else if (std::uint16_t rc = CheckRights(ParentOf(host), kDenyWrite)) {
    return rc;
  }
  bool made = false;
  int e = ReplaceHostFile(host, bytes, keepTail, made);
  ForgetHostDir(ParentOf(host));
  if (e) return ErrnoToDos(e, kErrPathNotFound);
  if (made) StampNewFile(host);
  return kErrNone;
}

void Dos_RemoveLeftovers(std::string_view dirPath) {
  std::string host;
  bool exists = false, isDir = false;
  TDosTarget t;
  if (Expand(dirPath, t) || ResolveTarget(t, host, exists, isDir) || !exists || !isDir) return;
  RemoveReplaceLeftovers(host);
}

void Dos_SetDiskFullAfter(std::int64_t bytes) { SetDiskFullBudget(bytes); }

std::uint16_t Dos_Seek(std::uint16_t handle, std::int64_t offset, std::uint8_t whence, std::uint64_t& pos) {
  pos = 0;
  THandle* h = HandleOf(handle);
  if (!h) return kErrInvalidHandle;
  if (whence > kSeekEnd) return kErrInvalidFunction;
  if (h->dev) return kErrNone;  // a device has no position
  off_t r = ::lseek(h->fd, static_cast<off_t>(offset), whence == kSeekSet ? SEEK_SET : whence == kSeekCur ? SEEK_CUR : SEEK_END);
  if (r < 0) return kErrAccessDenied;
  pos = static_cast<std::uint64_t>(r);
  return kErrNone;
}

std::uint16_t Dos_Commit(std::uint16_t handle) {
  THandle* h = HandleOf(handle);
  if (!h) return kErrInvalidHandle;
  if (h->dev) return kErrNone;
  if (::fsync(h->fd) != 0 && errno != EINVAL && errno != EROFS) return ErrnoToDos(errno);
  return kErrNone;
}

std::uint16_t Dos_Close(std::uint16_t handle) {
  THandle* h = HandleOf(handle);
  if (!h) return kErrInvalidHandle;
  if (h->dev) {
    // A printer job goes to its printer now; the host may refuse it.
    std::shared_ptr<TDeviceHandle> dev = std::move(h->dev);
    h->dev.reset();
    return dev->Close();
  }
  int rc = ::close(h->fd);  // a close changes no directory: its listing stays
  h->fd = -1;
  return rc == 0 ? kErrNone : ErrnoToDos(errno);
}

std::uint16_t Dos_Delete(std::string_view path) {
  TDosTarget t;
  std::string host;
  bool exists = false, isDir = false;
  if (std::uint16_t rc = ResolvePath(path, kErrAccessDenied, t, host, exists, isDir)) return rc;
  if (!exists) return kErrFileNotFound;
  if (isDir) return kErrAccessDenied;
  struct stat st {};
  if (::stat(host.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) return kErrAccessDenied;
  if (std::uint16_t rc = CheckAccess(host, t, kDenyDelete)) return rc;
  if (::unlink(host.c_str()) != 0) return ErrnoToDos(errno);
  ForgetHostDir(ParentOf(host));
  return kErrNone;
}

std::uint16_t Dos_Rename(std::string_view from, std::string_view to) {
  TDosTarget t1, t2;
  std::string h1, h2;
  if (std::uint16_t rc = Expand(from, t1)) return rc;
  if (std::uint16_t rc = Expand(to, t2)) return rc;
  if (DeviceOfPath(t1.full) || DeviceOfPath(t2.full)) return kErrAccessDenied;
  bool e1 = false, d1 = false, e2 = false, d2 = false;
  if (std::uint16_t rc = ResolveTarget(t1, h1, e1, d1)) return rc;
  if (!e1) return kErrFileNotFound;
  if (std::uint16_t rc = ResolveTarget(t2, h2, e2, d2)) return rc;
  if (e2) return kErrAccessDenied;
  if (t1.full[0] != t2.full[0]) return kErrNotSameDevice;
  if (std::uint16_t rc = CheckAccess(h1, t1, kDenyWrite | kDenyDelete)) return rc;
  if (std::uint16_t rc = CheckRights(ParentOf(h2), kDenyWrite)) return rc;
  if (::rename(h1.c_str(), h2.c_str()) != 0) return ErrnoToDos(errno);
  ForgetHostDir(ParentOf(h1));
  ForgetHostDir(ParentOf(h2));
  return kErrNone;
}

std::uint16_t Dos_MkDir(std::string_view path) {
  TDosTarget t;
  std::string host;
  bool exists = false, isDir = false;
  if (std::uint16_t rc = ResolvePath(path, kErrAccessDenied, t, host, exists, isDir)) return rc;
  if (exists) return kErrAccessDenied;
  if (std::uint16_t rc = CheckRights(ParentOf(host), kDenyWrite)) return rc;
  if (::mkdir(host.c_str(), 0777) != 0) return ErrnoToDos(errno, kErrPathNotFound);
  ForgetHostDir(ParentOf(host));
  StampNewFile(host);
  return kErrNone;
}

std::uint16_t Dos_RmDir(std::string_view path) {
  TDosTarget t;
  std::string host;
  if (std::uint16_t rc = Expand(path, t)) return rc;
  const std::string& full = t.full;
  if (DeviceOfPath(full)) return kErrPathNotFound;
  bool exists = false, isDir = false;
  if (std::uint16_t rc = ResolveTarget(t, host, exists, isDir)) return rc == kErrFileNotFound ? kErrPathNotFound : rc;
  if (!exists || !isDir) return kErrPathNotFound;
  if (full.size() <= 3) return kErrAccessDenied;
  TCurState s = LoadState();
  if (CurDirOf(s, full[0]) == full.substr(2)) return kErrCurrentDirectory;
  if (std::uint16_t rc = CheckAccess(host, t, kDenyDelete)) return rc;
  if (::rmdir(host.c_str()) != 0) return ErrnoToDos(errno, kErrPathNotFound);
  ForgetHostDir(ParentOf(host));
  return kErrNone;
}

std::uint16_t Dos_GetAttr(std::string_view path, std::uint8_t& attr) {
  attr = 0;
  TDosTarget t;
  std::string host;
  if (std::uint16_t rc = Expand(path, t)) return rc;
  TDeviceName dev;
  if (std::uint16_t rc = DeviceOf(t.full, dev)) return rc;
  if (dev) return kErrNone;  // a device: no attributes
  bool exists = false, isDir = false;
  if (std::uint16_t rc = ResolveTarget(t, host, exists, isDir)) return rc;
  if (!exists) return kErrFileNotFound;
  TDirEntry e;
  auto slash = host.find_last_of('/');
  if (!StatHost(host, slash == std::string::npos ? host : host.substr(slash + 1), e)) return kErrFileNotFound;
  attr = e.attr;
  return kErrNone;
}

int Dos_HostFd(std::uint16_t handle) {
  THandle* h = HandleOf(handle);
  if (!h) return -1;
  return h->dev ? h->dev->HostFd() : h->fd;
}

void Dos_SetHolder(std::uint16_t handle, int pid) {
  if (THandle* h = HandleOf(handle); h && h->dev) h->dev->SetHolder(pid);
}

std::uint16_t Dos_GetFileDateTime(std::uint16_t handle, std::uint32_t& dateTime) {
  dateTime = 0;
  THandle* h = HandleOf(handle);
  if (!h) return kErrInvalidHandle;
  if (h->dev) {
    dateTime = PackDosDateTime(std::time(nullptr));
    return kErrNone;
  }
  struct stat st {};
  if (::fstat(h->fd, &st) != 0) return ErrnoToDos(errno);
  dateTime = PackDosDateTime(st.st_mtime);
  return kErrNone;
}

// ---- disks and system -----------------------------------------------------

namespace {
char DriveOfNumber(std::uint8_t drive) { return drive == 0 ? Dos_GetCurrentDrive() : static_cast<char>('A' + drive - 1); }
}  // namespace

std::uint16_t Dos_DiskFree(std::uint8_t drive, TDiskFree& out) {
  out = {};
  char letter = DriveOfNumber(drive);
  std::string host;
  if (!DriveRoot(letter, host)) return kErrInvalidDrive;
  struct statvfs vfs {};
  if (::statvfs(host.c_str(), &vfs) != 0) return kErrInvalidDrive;
  // Clusters are counted in 16 bits, as DOS does: big disks show at most 2 GB.
  std::uint64_t total = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  std::uint64_t avail = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  std::uint16_t spc = 1;
  while (spc < 64 && total / (512ull * spc) > 0xFFFF) spc = static_cast<std::uint16_t>(spc * 2);
  std::uint64_t cluster = 512ull * spc;
  out.sectorsPerCluster = spc;
  out.bytesPerSector = 512;
  out.totalClusters = static_cast<std::uint16_t>(std::min<std::uint64_t>(total / cluster, 0xFFFF));
  out.freeClusters = static_cast<std::uint16_t>(std::min<std::uint64_t>(avail / cluster, 0xFFFF));
  return kErrNone;
}

std::uint16_t Dos_IoctlRemovable(std::uint8_t drive, std::uint8_t& al) {
  al = 0;
  char letter = DriveOfNumber(drive);
  const TDriveConfig* d = Machine().Config().Drive(letter);
  if (!d) return kErrInvalidDrive;
  if (!d->target.empty()) d = Machine().Config().Drive(DosUpper(d->target[0]));
  if (!d) return kErrInvalidDrive;
  if (d->kind == TDriveKind::Network) return kErrInvalidFunction;
  al = d->kind == TDriveKind::Removable ? 0 : 1;
  return kErrNone;
}

std::uint16_t Dos_IoctlRemote(std::uint8_t drive, std::uint16_t& dx) {
  dx = 0;
  char letter = DriveOfNumber(drive);
  const TDriveConfig* d = Machine().Config().Drive(letter);
  if (!d) return kErrInvalidDrive;
  if (!d->target.empty()) {
    dx |= 0x8000;  // substituted
    d = Machine().Config().Drive(DosUpper(d->target[0]));
  }
  if (d && d->kind == TDriveKind::Network) dx |= 0x1000;
  return kErrNone;
}

bool Dos_MachineName(std::span<std::uint8_t, 16> buf, std::uint8_t& number) {
  const TConfig& c = Machine().Config();
  std::fill(buf.begin(), buf.end(), 0);
  number = 255;
  if (c.machineName.empty()) return false;
  PutText(buf, 0, Utf8ToCp437(c.machineName), 15);
  buf[15] = 0;
  number = c.machineNumber;
  return true;
}

bool Dos_GetVerify() {
  std::string s;
  if (ReadStateFile(detail::StatePath("verify"), s) && !s.empty()) return s[0] == '1';
  return Machine().Config().verify;
}

bool Dos_SetVerify(bool on) {
  TStateLock lock(detail::StatePath("verify.lock"));
  return WriteStateFile(detail::StatePath("verify"), on ? "1\n" : "0\n");
}

std::uint16_t Dos_OsVersion() { return static_cast<std::uint16_t>(0x1400 | Machine().Config().dosVersionMinor); }

void Dos_CloseAll() {
  for (auto& h : gHandles) {
    if (h.fd >= 0) ::close(h.fd);
    h.fd = -1;
    if (h.dev) h.dev->Close();
    h.dev.reset();
  }
  gHandles.clear();
  gSearches.clear();
}

}  // namespace machine
