#include "machine/dos/HostDir.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include "machine/dos/DosNames.h"
#include "machine/Internal.h"
#include "machine/system/SysdatLayout.h"

namespace machine {

namespace {

std::int64_t Ns(const struct timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

std::int64_t NowNs() {
  struct timespec t {};
  ::clock_gettime(CLOCK_REALTIME, &t);
  return Ns(t);
}

// How close to a directory's change time a listing may have been read and
// still be trusted later. File systems with fine time stamps take them from
// the kernel's coarse clock, which lags by at most a scheduler tick; others
// (FAT's two seconds, network and user-space file systems that cache
// attributes) get two seconds.
std::int64_t GranularityNs(const std::string& hostDir) {
  struct statfs fs {};
  if (::statfs(hostDir.c_str(), &fs) != 0) return 2'000'000'000;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:      // ext2/3/4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0xF2F52010:  // f2fs
    case 0x2FC12FC1:  // zfs
    case 0x794C7630:  // overlay
      return 50'000'000;
    default:
      return 2'000'000'000;
  }
}

std::unordered_map<dev_t, std::int64_t> gGranularity;  // by device, as statfs told

struct TCachedDir {
  std::shared_ptr<const THostListing> listing;
  dev_t dev = 0;
  ino_t ino = 0;
  std::int64_t ctimeNs = 0;
  std::int64_t mtimeNs = 0;
  bool trusted = false;  // read well after the directory's last change
  unsigned generation = 0;
};
std::unordered_map<std::string, TCachedDir> gCache;
std::uint64_t gReads = 0;
constexpr std::size_t kMaxCachedDirs = 256;

bool NeedsStat(const dirent& de, const std::string& n) {
  return de.d_type == DT_UNKNOWN || de.d_type == DT_LNK || (de.d_type == DT_REG && n.find('.') == std::string::npos);
}

// Reads the names of a directory with their DOS names. Entries whose kind
// the directory does not tell (and extension-less files, whose name depends
// on the execute bit) get one stat; a dangling link is left out.
std::shared_ptr<THostListing> ReadListing(const std::string& hostDir) {
  DIR* d = ::opendir(hostDir.c_str());
  if (!d) return nullptr;
  ++gReads;
  int dfd = ::dirfd(d);
  auto l = std::make_shared<THostListing>();
  while (dirent* de = ::readdir(d)) {
    std::string n = de->d_name;
    if (n == "." || n == ".." || IsReplaceTemp(n)) continue;
    TListedName e;
    e.hostName = n;
    if (NeedsStat(*de, n)) {
      struct stat st {};
      if (::fstatat(dfd, de->d_name, &st, 0) != 0) continue;
      e.directory = S_ISDIR(st.st_mode);
      e.special = !e.directory && !S_ISREG(st.st_mode);
      e.executable = S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH));
    } else {
      e.directory = de->d_type == DT_DIR;
      e.special = de->d_type != DT_DIR && de->d_type != DT_REG;
    }
    l->names.push_back(std::move(e));
  }
  ::closedir(d);
  std::sort(l->names.begin(), l->names.end(),
            [](const TListedName& a, const TListedName& b) { return a.hostName < b.hostName; });
  std::vector<THostEntry> hosts(l->names.size());
  for (std::size_t i = 0; i < hosts.size(); ++i)
    hosts[i] = {l->names[i].hostName, l->names[i].executable, l->names[i].directory};
  std::vector<std::string> dos = AssignDosNames(hosts);
  l->byDos.reserve(dos.size());
  l->byHost.reserve(dos.size());
  for (std::uint32_t i = 0; i < dos.size(); ++i) {
    l->names[i].dosName = std::move(dos[i]);
    l->byDos.emplace(l->names[i].dosName, i);
    l->byHost.emplace(l->names[i].hostName, i);
  }
  return l;
}

}  // namespace

std::shared_ptr<const THostListing> ListHostDir(const std::string& hostDir) {
  struct stat st {};
  if (::stat(hostDir.c_str(), &st) != 0) return nullptr;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return nullptr;
  }
  std::int64_t ct = Ns(st.st_ctim), mt = Ns(st.st_mtim);
  auto it = gCache.find(hostDir);
  if (it != gCache.end()) {
    const TCachedDir& c = it->second;
    if (c.trusted && c.generation == detail::MachineGeneration() && c.dev == st.st_dev && c.ino == st.st_ino &&
        c.ctimeNs == ct && c.mtimeNs == mt)
      return c.listing;
  }
  // The time is taken before the directory is read: a change during the
  // read then falls into the untrusted span.
  std::int64_t before = NowNs();
  std::shared_ptr<THostListing> l = ReadListing(hostDir);
  if (!l) return nullptr;
  if (it == gCache.end()) {
    if (gCache.size() >= kMaxCachedDirs) gCache.clear();
    it = gCache.emplace(hostDir, TCachedDir{}).first;
  }
  TCachedDir& c = it->second;
  c.listing = l;
  c.dev = st.st_dev;
  c.ino = st.st_ino;
  c.ctimeNs = ct;
  c.mtimeNs = mt;
  c.generation = detail::MachineGeneration();
  // A directory changed within the time stamps' granularity before the read
  // could change again with the same time stamp: read it again next time.
  std::int64_t g = GranularityNs(hostDir);
  gGranularity[st.st_dev] = g;
  c.trusted = before - std::max(ct, mt) > g;
  return l;
}

bool IsReplaceTemp(const std::string& hostName) { return hostName.rfind(kReplaceTempPrefix, 0) == 0; }

bool LookupDosName(const std::string& hostDir, const std::string& dosName, std::string& hostName, bool& isDir) {
  auto l = ListHostDir(hostDir);
  if (!l) return false;
  auto it = l->byDos.find(dosName);
  if (it == l->byDos.end()) return false;
  hostName = l->names[it->second].hostName;
  isDir = l->names[it->second].directory;
  return true;
}

std::string DosNameOfHost(const std::string& hostDir, const std::string& hostName) {
  auto l = ListHostDir(hostDir);
  if (!l) return {};
  auto it = l->byHost.find(hostName);
  return it == l->byHost.end() ? std::string() : l->names[it->second].dosName;
}

void ForgetHostDir(const std::string& hostDir) { gCache.erase(hostDir); }

void ForgetAllHostDirs() { gCache.clear(); }

std::uint64_t HostDirReads() { return gReads; }

namespace detail {
std::int64_t StampGranularityNs(dev_t dev) {
  auto it = gGranularity.find(dev);
  return it == gGranularity.end() ? 2'000'000'000 : it->second;
}
}  // namespace detail

void EntryFromStat(const struct stat& st, const std::string& hostName, TDirEntry& e) {
  e.hostName = hostName;
  e.directory = S_ISDIR(st.st_mode);
  if (e.directory) {
    e.attr = kAttrDirectory;
    e.size = 0;
  } else if (S_ISREG(st.st_mode)) {
    e.attr = kAttrArchive;
    e.size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(st.st_size);
  } else {
    e.attr = kAttrSystem;  // devices, pipes, sockets
    e.size = 0;
  }
  if (!(st.st_mode & S_IWUSR)) e.attr |= kAttrReadOnly;
  if (!hostName.empty() && hostName[0] == '.') e.attr |= kAttrHidden;
  e.dateTime = PackDosDateTime(st.st_mtime);
}

bool StatHost(const std::string& hostPath, const std::string& hostName, TDirEntry& out) {
  struct stat st {};
  if (::stat(hostPath.c_str(), &st) != 0) return false;
  EntryFromStat(st, hostName, out);
  return true;
}

}  // namespace machine
