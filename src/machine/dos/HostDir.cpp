#include "machine/dos/HostDir.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unordered_map>

#include "machine/dos/DosNames.h"
#include "machine/Internal.h"
#include "machine/system/SysdatLayout.h"

namespace machine {

namespace {

void FillFromStat(const struct stat& st, const std::string& hostName, TDirEntry& e) {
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

struct TCachedDir {
  std::int64_t mtimeNs = 0;
  std::int64_t readAtNs = 0;
  unsigned generation = 0;
  std::unordered_map<std::string, std::pair<std::string, bool>> byDos;  // DOS name -> host name, dir
  std::unordered_map<std::string, std::string> byHost;                  // host name -> DOS name
};
std::unordered_map<std::string, TCachedDir> gCache;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::int64_t MtimeNs(const struct stat& st) {
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// The cached names of a directory; re-read when the directory's time
// changed, or when it changed so shortly before the last read that a later
// change could carry the same time stamp.
const TCachedDir* CachedDir(const std::string& hostDir) {
  struct stat st {};
  if (::stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  std::int64_t mt = MtimeNs(st);
  auto it = gCache.find(hostDir);
  if (it != gCache.end() && it->second.generation == detail::MachineGeneration() && it->second.mtimeNs == mt &&
      it->second.readAtNs - mt > 2'000'000'000)
    return &it->second;
  std::vector<TDirEntry> entries;
  std::int64_t before = NowNs();
  if (!ReadHostDir(hostDir, false, entries)) return nullptr;
  if (gCache.size() > 256) gCache.clear();
  TCachedDir& c = gCache[hostDir];
  c = TCachedDir{};
  c.mtimeNs = mt;
  c.readAtNs = before;
  c.generation = detail::MachineGeneration();
  c.byDos.reserve(entries.size());
  c.byHost.reserve(entries.size());
  for (auto& e : entries) {
    c.byDos.emplace(e.dosName, std::make_pair(e.hostName, e.directory));
    c.byHost.emplace(e.hostName, e.dosName);
  }
  return &c;
}

}  // namespace

bool StatHost(const std::string& hostPath, const std::string& hostName, TDirEntry& out) {
  struct stat st {};
  if (::stat(hostPath.c_str(), &st) != 0) return false;
  out.hostName = hostName;
  FillFromStat(st, hostName, out);
  return true;
}

bool ReadHostDir(const std::string& hostDir, bool withStat, std::vector<TDirEntry>& out) {
  out.clear();
  DIR* d = ::opendir(hostDir.c_str());
  if (!d) return false;
  int dfd = ::dirfd(d);
  std::vector<THostEntry> names;
  while (dirent* de = ::readdir(d)) {
    std::string n = de->d_name;
    if (n == "." || n == "..") continue;
    TDirEntry e;
    e.hostName = n;
    THostEntry h;
    h.hostName = n;
    bool needStat = withStat || de->d_type == DT_UNKNOWN || de->d_type == DT_LNK ||
                    (de->d_type == DT_REG && n.find('.') == std::string::npos);
    if (needStat) {
      struct stat st {};
      if (::fstatat(dfd, de->d_name, &st, 0) != 0) continue;  // a dangling link shows nothing
      FillFromStat(st, n, e);
      h.executable = S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH));
    } else {
      e.directory = de->d_type == DT_DIR;
      e.attr = e.directory ? kAttrDirectory : kAttrArchive;
      if (n[0] == '.') e.attr |= kAttrHidden;
    }
    h.directory = e.directory;
    out.push_back(std::move(e));
    names.push_back(std::move(h));
  }
  ::closedir(d);
  std::vector<std::string> dos = AssignDosNames(names);
  for (std::size_t i = 0; i < out.size(); ++i) out[i].dosName = std::move(dos[i]);
  std::sort(out.begin(), out.end(), [](const TDirEntry& a, const TDirEntry& b) { return a.hostName < b.hostName; });
  return true;
}

bool LookupDosName(const std::string& hostDir, const std::string& dosName, std::string& hostName, bool& isDir) {
  const TCachedDir* c = CachedDir(hostDir);
  if (!c) return false;
  auto it = c->byDos.find(dosName);
  if (it == c->byDos.end()) return false;
  hostName = it->second.first;
  isDir = it->second.second;
  return true;
}

std::string DosNameOfHost(const std::string& hostDir, const std::string& hostName) {
  const TCachedDir* c = CachedDir(hostDir);
  if (!c) return {};
  auto it = c->byHost.find(hostName);
  return it == c->byHost.end() ? std::string() : it->second;
}

void ForgetHostDir(const std::string& hostDir) { gCache.erase(hostDir); }

void ForgetAllHostDirs() { gCache.clear(); }

}  // namespace machine
