#include "machine/system/Security.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <unordered_map>

#include "machine/Bytes.h"
#include "machine/DosError.h"
#include "machine/dos/DosNames.h"
#include "machine/Internal.h"
#include "machine/Machine.h"
#include "machine/system/SysdatLayout.h"

namespace machine {

namespace {
// One attribute holds owner, group, rights and password word, so that a
// directory search reads one per entry; files stamped before it carry the
// three single ones, which are still read.
constexpr const char* kXSecurity = "user.mdos.sec";
constexpr const char* kXOwner = "user.mdos.owner";
constexpr const char* kXRights = "user.mdos.rights";
constexpr const char* kXPassword = "user.mdos.password";

// Host login names by uid, looked up once per process: a directory search
// asks for every file's owner.
std::string LoginOfUid(uid_t uid) {
  static std::unordered_map<uid_t, std::string> known;
  if (auto it = known.find(uid); it != known.end()) return it->second;
  struct passwd pw {};
  struct passwd* res = nullptr;
  char buf[4096];
  std::string name;
  if (::getpwuid_r(uid, &pw, buf, sizeof buf, &res) == 0 && res) name = res->pw_name;
  if (known.size() > 1024) known.clear();
  known.emplace(uid, name);
  return name;
}

const TUserConfig* UserOfLogin(const std::string& login) {
  for (const auto& u : Machine().Config().users)
    if (u.login == login) return &u;
  return nullptr;
}

bool GetX(const std::string& path, const char* name, std::string& out) {
  char buf[64];
  ssize_t n = ::getxattr(path.c_str(), name, buf, sizeof buf - 1);
  if (n < 0) return false;
  out.assign(buf, static_cast<std::size_t>(n));
  return true;
}

bool ParseNumber(const std::string& s, unsigned long max, unsigned long& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtoul(s.c_str(), &end, 0);
  return end && *end == 0 && v <= max;
}
}  // namespace

std::uint16_t PasswordWord(std::string_view password) {
  if (password.empty()) return 0;
  std::uint32_t h = 2166136261u;
  for (char c : password) h = (h ^ static_cast<unsigned char>(DosUpper(c))) * 16777619u;
  auto w = static_cast<std::uint16_t>((h >> 16) ^ (h & 0xFFFF));
  return w == 0 ? 1 : w;
}

bool SecurityOn() { return Machine().Config().security; }

std::string DrivesWithoutFileSecurity() {
  std::string letters;
  if (!SecurityOn()) return letters;
  for (const auto& d : Machine().Config().drives) {
    if (!d.target.empty()) continue;  // a mapped drive is its target's
    char probe[8];
    if (::getxattr(d.hostDir.c_str(), kXSecurity, probe, sizeof probe) < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP))
      letters += d.letter;
  }
  return letters;
}

bool OwnIdentity(TIdentity& out) {
  out = {};
  if (!SecurityOn()) return false;
  std::string login = LoginOfUid(::geteuid());
  const TUserConfig* u = UserOfLogin(login);
  // A login the table does not name works as the guest, when the machine names one.
  if (!u && !Machine().Config().login.guest.empty()) u = UserOfLogin(Machine().Config().login.guest);
  if (!u) {
    out.defaultRights = Machine().Config().defaultRights;
    return false;
  }
  out.user = u->user;
  out.group = u->group;
  out.defaultRights = u->defaultRights;
  return true;
}

std::uint16_t RightsFromMode(unsigned mode) {
  auto nibble = [](bool r, bool w) {
    std::uint16_t n = 0;
    if (!r) n |= kDenyRead;
    if (!w) n |= kDenyWrite | kDenyDelete;
    return n;
  };
  return static_cast<std::uint16_t>(nibble(mode & S_IRUSR, mode & S_IWUSR) |
                                    (nibble(mode & S_IRGRP, mode & S_IWGRP) << 4) |
                                    (nibble(mode & S_IROTH, mode & S_IWOTH) << 8));
}

namespace {
bool ParseOwner(const std::string& v, TFileSecurity& out) {
  auto comma = v.find(',');
  unsigned long u = 0, g = 0;
  if (comma == std::string::npos || !ParseNumber(v.substr(0, comma), 255, u) ||
      !ParseNumber(v.substr(comma + 1), 255, g))
    return false;
  out.user = static_cast<std::uint8_t>(u);
  out.group = static_cast<std::uint8_t>(g);
  return true;
}

// "user,group,rights,password"; false (out unchanged) when malformed.
bool ParseCombined(const std::string& v, TFileSecurity& out) {
  std::string f[4];
  std::size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    std::size_t comma = i < 3 ? v.find(',', at) : v.size();
    if (comma == std::string::npos) return false;
    f[i] = v.substr(at, comma - at);
    at = comma + 1;
  }
  unsigned long u = 0, g = 0, r = 0, p = 0;
  if (!ParseNumber(f[0], 255, u) || !ParseNumber(f[1], 255, g) || !ParseNumber(f[2], 0xFFFF, r) ||
      !ParseNumber(f[3], 0xFFFF, p))
    return false;
  out.user = static_cast<std::uint8_t>(u);
  out.group = static_cast<std::uint8_t>(g);
  out.rights = static_cast<std::uint16_t>(r);
  out.password = static_cast<std::uint16_t>(p);
  return true;
}

void ReadSingleAttributes(const std::string& hostPath, TFileSecurity& out) {
  std::string v;
  unsigned long n = 0;
  if (GetX(hostPath, kXOwner, v)) ParseOwner(v, out);
  if (GetX(hostPath, kXRights, v) && ParseNumber(v, 0xFFFF, n)) out.rights = static_cast<std::uint16_t>(n);
  if (GetX(hostPath, kXPassword, v) && ParseNumber(v, 0xFFFF, n)) out.password = static_cast<std::uint16_t>(n);
}
}  // namespace

bool ReadFileSecurity(const std::string& hostPath, TFileSecurity& out) {
  struct stat st {};
  if (::stat(hostPath.c_str(), &st) != 0) {
    out = {};
    return false;
  }
  ReadFileSecurity(hostPath, st, out);
  return true;
}

namespace {
// Security last read per file, kept while the file's change time stays (an
// attribute, owner or mode change moves it): a directory searched twice in
// a row (the file dialog's files, then its directories) reads each once.
struct TSecuritySeen {
  dev_t dev = 0;
  ino_t ino = 0;
  std::int64_t ctimeNs = 0;
  unsigned generation = 0;
  TFileSecurity sec;
};
std::unordered_map<std::string, TSecuritySeen> gSeen;
constexpr std::size_t kMaxSeen = 65536;

std::int64_t CtimeNs(const struct stat& st) {
  return static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
}

void ReadFileSecurityFromHost(const std::string& hostPath, const struct stat& st, TFileSecurity& out);
}  // namespace

void ReadFileSecurity(const std::string& hostPath, const struct stat& st, TFileSecurity& out) {
  const std::int64_t ct = CtimeNs(st);
  auto it = gSeen.find(hostPath);
  if (it != gSeen.end() && it->second.dev == st.st_dev && it->second.ino == st.st_ino && it->second.ctimeNs == ct &&
      it->second.generation == detail::MachineGeneration()) {
    out = it->second.sec;
    return;
  }
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const std::int64_t before = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  ReadFileSecurityFromHost(hostPath, st, out);
  // Read within the time stamps' granularity of the last change: a later
  // change could keep the same stamp, so it is not kept.
  if (before - ct <= detail::StampGranularityNs(st.st_dev)) {
    if (it != gSeen.end()) gSeen.erase(it);
    return;
  }
  if (it == gSeen.end()) {
    if (gSeen.size() >= kMaxSeen) gSeen.clear();
    it = gSeen.emplace(hostPath, TSecuritySeen{}).first;
  }
  it->second = {st.st_dev, st.st_ino, ct, detail::MachineGeneration(), out};
}

namespace {
void ReadFileSecurityFromHost(const std::string& hostPath, const struct stat& st, TFileSecurity& out) {
  out = {};
  // Defaults from the host owner and mode bits.
  std::string login = LoginOfUid(st.st_uid);
  if (const TUserConfig* u = UserOfLogin(login)) {
    out.user = u->user;
    out.group = u->group;
  } else if (st.st_uid == 0) {
    out.user = 0;
    out.group = 0;
  }
  out.rights = RightsFromMode(st.st_mode);
  out.password = 0;
  // One call tells which attributes the file has: most files have none.
  char names[1024];
  ssize_t n = ::listxattr(hostPath.c_str(), names, sizeof names);
  if (n < 0) {
    if (errno == ERANGE) ReadSingleAttributes(hostPath, out);  // many others: ask for ours one by one
    return;
  }
  bool combined = false, single = false;
  for (ssize_t i = 0; i < n;) {
    std::string_view name(names + i);
    if (name == kXSecurity) combined = true;
    else if (name == kXOwner || name == kXRights || name == kXPassword) single = true;
    i += static_cast<ssize_t>(name.size()) + 1;
  }
  std::string v;
  if (combined && GetX(hostPath, kXSecurity, v) && ParseCombined(v, out)) return;
  if (single) ReadSingleAttributes(hostPath, out);
}
}  // namespace

std::uint16_t WriteFileSecurity(const std::string& hostPath, const TFileSecurity& sec) {
  gSeen.erase(hostPath);
  char value[48];
  int len = std::snprintf(value, sizeof value, "%u,%u,0x%04X,0x%04X", unsigned(sec.user), unsigned(sec.group),
                          unsigned(sec.rights), unsigned(sec.password));
  if (::setxattr(hostPath.c_str(), kXSecurity, value, static_cast<std::size_t>(len), 0) != 0)
    return errno == ENOENT ? kErrFileNotFound : kErrAccessDenied;
  // The single attributes of an older stamp would only be read wrongly later.
  for (const char* old : {kXOwner, kXRights, kXPassword}) ::removexattr(hostPath.c_str(), old);
  return kErrNone;
}

bool AccessAllowed(const TFileSecurity& sec, const TIdentity& who, std::uint16_t what) {
  if (who.user == 0 && who.group == 0) return true;
  unsigned shift = 8;  // others
  if (who.group != 255 && sec.group == who.group) shift = (sec.user == who.user) ? 0 : 4;
  return ((sec.rights >> shift) & what) == 0;
}

namespace {
// The area belongs to the searching process, as its search does: the
// program reads an entry right after its own find first or next.
TSecAreaEntry gArea[4];
unsigned gAreaGen = ~0u;
TSecAreaEntry (&Area())[4] {
  if (gAreaGen != detail::MachineGeneration()) {
    for (auto& e : gArea) e = TSecAreaEntry{};
    gAreaGen = detail::MachineGeneration();
  }
  return gArea;
}
}  // namespace

void StoreSecurityEntry(unsigned k, const TSecAreaEntry& e) { Area()[k % 4] = e; }

bool LoadSecurityEntries(TSecAreaEntry (&out)[4]) {
  for (unsigned k = 0; k < 4; ++k) out[k] = Area()[k];
  return true;
}

}  // namespace machine
