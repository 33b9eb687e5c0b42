#include "machine/system/Security.h"

#include <cstdio>
#include <cstdlib>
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

bool OwnIdentity(TIdentity& out) {
  out = {};
  if (!SecurityOn()) return false;
  std::string login = LoginOfUid(::geteuid());
  const TUserConfig* u = UserOfLogin(login);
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

bool ReadFileSecurity(const std::string& hostPath, TFileSecurity& out) {
  out = {};
  struct stat st {};
  if (::stat(hostPath.c_str(), &st) != 0) return false;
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
  std::string v;
  unsigned long n = 0;
  if (GetX(hostPath, kXOwner, v)) {
    auto comma = v.find(',');
    unsigned long g = 0;
    if (comma != std::string::npos && ParseNumber(v.substr(0, comma), 255, n) &&
        ParseNumber(v.substr(comma + 1), 255, g)) {
      out.user = static_cast<std::uint8_t>(n);
      out.group = static_cast<std::uint8_t>(g);
    }
  }
  if (GetX(hostPath, kXRights, v) && ParseNumber(v, 0xFFFF, n)) out.rights = static_cast<std::uint16_t>(n);
  if (GetX(hostPath, kXPassword, v) && ParseNumber(v, 0xFFFF, n)) out.password = static_cast<std::uint16_t>(n);
  return true;
}

std::uint16_t WriteFileSecurity(const std::string& hostPath, const TFileSecurity& sec) {
  char owner[16], rights[16], pw[16];
  std::snprintf(owner, sizeof owner, "%u,%u", unsigned(sec.user), unsigned(sec.group));
  std::snprintf(rights, sizeof rights, "0x%04X", unsigned(sec.rights));
  std::snprintf(pw, sizeof pw, "0x%04X", unsigned(sec.password));
  for (auto [name, value] : {std::pair{kXOwner, owner}, {kXRights, rights}, {kXPassword, pw}})
    if (::setxattr(hostPath.c_str(), name, value, std::char_traits<char>::length(value), 0) != 0)
      return errno == ENOENT ? kErrFileNotFound : kErrAccessDenied;
  return kErrNone;
}

bool AccessAllowed(const TFileSecurity& sec, const TIdentity& who, std::uint16_t what) {
  if (who.user == 0 && who.group == 0) return true;
  unsigned shift = 8;  // others
  if (who.group != 255 && sec.group == who.group) shift = (sec.user == who.user) ? 0 : 4;
  return ((sec.rights >> shift) & what) == 0;
}

std::uint16_t CheckPassword(const TFileSecurity& sec, std::string_view given, std::uint16_t globalWord) {
  if (sec.password == 0) return kErrNone;
  if (!given.empty()) return PasswordWord(given) == sec.password ? kErrNone : kErrInvalidPassword;
  return (globalWord != 0 && globalWord == sec.password) ? kErrNone : kErrInvalidPassword;
}

namespace {
int gAreaFd = -1;
unsigned gAreaGen = ~0u;
int AreaFd() {
  if (gAreaGen != detail::MachineGeneration()) {
    if (gAreaFd >= 0) ::close(gAreaFd);
    gAreaFd = ::open(detail::StatePath("secarea").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    gAreaGen = detail::MachineGeneration();
  }
  return gAreaFd;
}
}  // namespace

void StoreSecurityEntry(unsigned k, const TSecAreaEntry& e) {
  std::array<std::uint8_t, TSecurityLayout::EntrySize> b{};
  PutText(b, TSecEntryOfs::Name, e.name8, 8);
  PutWord(b, TSecEntryOfs::Password, e.sec.password);
  PutByte(b, TSecEntryOfs::User, e.sec.user);
  PutByte(b, TSecEntryOfs::Group, e.sec.group);
  PutWord(b, TSecEntryOfs::Rights, e.sec.rights);
  int fd = AreaFd();
  if (fd >= 0)
    [[maybe_unused]] auto n = ::pwrite(fd, b.data(), b.size(), static_cast<off_t>((k % 4) * b.size()));
}

bool LoadSecurityEntries(TSecAreaEntry (&out)[4]) {
  std::array<std::uint8_t, 4 * TSecurityLayout::EntrySize> b{};
  int fd = AreaFd();
  bool ok = fd >= 0 && ::pread(fd, b.data(), b.size(), 0) >= 0;
  for (unsigned k = 0; k < 4; ++k) {
    std::span<const std::uint8_t> e(b.data() + k * TSecurityLayout::EntrySize, TSecurityLayout::EntrySize);
    out[k].name8 = GetText(e, TSecEntryOfs::Name, 8);
    out[k].sec.password = GetWord(e, TSecEntryOfs::Password);
    out[k].sec.user = GetByte(e, TSecEntryOfs::User);
    out[k].sec.group = GetByte(e, TSecEntryOfs::Group);
    out[k].sec.rights = GetWord(e, TSecEntryOfs::Rights);
  }
  return ok;
}

}  // namespace machine
