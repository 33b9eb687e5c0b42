/*
 * Replaces a whole host file by writing the new content to a temporary in the same directory,
 * syncing it and renaming it over the target, so the name leads to either the old content or the
 * complete new one. When an existing file's directory refuses the temporary, the file is
 * overwritten in place with a read-back and an attempted rollback. Both ways write through one
 * loop, which charges file growth to a process-wide test budget. A separate sweep deletes
 * temporaries whose process has ended.
 */
#include "machine/dos/HostReplace.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <algorithm>
#include <vector>

#include "machine/dos/HostDir.h"

namespace machine {

namespace {

// Negative means no limit; 0 means files can no longer grow, though existing bytes can still be
// overwritten.
std::int64_t gBudget = -1;
// Together with the process id this keeps temporary names distinct within one process.
unsigned gTempCount = 0;

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".", so the result can always be opened
// as a directory.
std::string DirOf(const std::string& host) {
  auto s = host.find_last_of('/');
  if (s == std::string::npos) return ".";
  return s == 0 ? "/" : host.substr(0, s);
}

// What a write may still add beyond the file's end under the test budget.
std::size_t Allowed(int fd, std::size_t want) {
  if (gBudget < 0) return want;
  struct stat st {};
  off_t pos = ::lseek(fd, 0, SEEK_CUR);
  if (::fstat(fd, &st) != 0 || pos < 0) return want;
  std::size_t inside = pos < st.st_size ? static_cast<std::size_t>(st.st_size - pos) : 0;
  if (want <= inside) return want;  // overwriting what is there needs no room
  // With size 100, position 90, want 30 and budget 5, 10 bytes lie inside the file and 5 more may
  // be added, so 15 are allowed.
  return inside + std::min<std::size_t>(want - inside, static_cast<std::size_t>(gBudget));
}

// Charges only real growth: a 15-byte write at position 90 of a 100-byte file costs 5.
void Spend(int fd, off_t before) {
  if (gBudget < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return;
  off_t grown = st.st_size - std::max<off_t>(before, 0);
  if (grown > 0) gBudget = std::max<std::int64_t>(0, gBudget - grown);
}

// Uses pread, so the descriptor's own position stays where it was; a start beyond the end gives an
// empty result and success.
bool ReadAll(int fd, std::vector<std::uint8_t>& out, off_t from) {
  out.clear();
  std::uint8_t buf[8192];
  while (true) {
    ssize_t n = ::pread(fd, buf, sizeof buf, from);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.insert(out.end(), buf, buf + n);
    from += n;
  }
}

// Copies the machine's attributes (security, password key) of one file to another.
void CopySecurityAttributes(const std::string& from, int to) {
  char names[4096];
  ssize_t n = ::listxattr(from.c_str(), names, sizeof names);
  for (ssize_t i = 0; i > -1 && i < n;) {
    std::string_view name(names + i);
    if (name.starts_with("user.mdos.")) {
      char value[512];
      ssize_t len = ::getxattr(from.c_str(), names + i, value, sizeof value);
      if (len >= 0) ::fsetxattr(to, names + i, value, static_cast<std::size_t>(len), 0);
    }
    // The list holds zero-terminated names back to back, so the step is the name plus its
    // terminator.
    i += static_cast<ssize_t>(name.size()) + 1;
  }
}

// Writes in place (a directory the user may not write): the new bytes over
// the old, read back; on any failure the old content is put back.
int ReplaceInPlace(const std::string& host, std::span<const std::uint8_t> bytes, bool keepTail) {
  int fd = ::open(host.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno;
  std::vector<std::uint8_t> old;
  if (!ReadAll(fd, old, 0)) {
    int e = errno;
    ::close(fd);
    return e;
  }
  std::vector<std::uint8_t> want(bytes.begin(), bytes.end());
  // With 100 old bytes and 30 new ones, old bytes 30 to 99 are appended; without keepTail the
  // truncation below cuts them off.
  if (keepTail && old.size() > want.size()) want.insert(want.end(), old.begin() + static_cast<long>(want.size()), old.end());
  std::size_t done = 0;
  int err = 0;
  if (::lseek(fd, 0, SEEK_SET) != 0 || HostWriteAll(fd, want, done) < 0 ||
      ::ftruncate(fd, static_cast<off_t>(want.size())) != 0 || ::fsync(fd) != 0)
    err = errno ? errno : EIO;
  std::vector<std::uint8_t> back;
  if (!err && (!ReadAll(fd, back, 0) || back != want)) err = EIO;
  if (err) {
    // Put the old content back as far as the disk lets us.
    if (::lseek(fd, 0, SEEK_SET) == 0 && HostWriteAll(fd, old, done) >= 0)
      [[maybe_unused]] int rc = ::ftruncate(fd, static_cast<off_t>(old.size()));
  }
  ::close(fd);
  return err;
}

}  // namespace

void SetDiskFullBudget(std::int64_t bytes) { gBudget = bytes; }

ssize_t HostWriteAll(int fd, std::span<const std::uint8_t> data, std::size_t& done) {
  done = 0;
  while (done < data.size()) {
    std::size_t want = Allowed(fd, data.size() - done);
    if (want == 0) {
      // A partial write uses up the budget first; the next round gets no room and fails here, with
      // done holding what was written.
      errno = ENOSPC;
      return -1;
    }
    off_t before = 0;
    struct stat st {};
    if (gBudget >= 0 && ::fstat(fd, &st) == 0) before = st.st_size;
    ssize_t n = ::write(fd, data.data() + done, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    // Treating a zero-byte write as a full disk keeps the loop from spinning without progress.
    if (n == 0) {
      errno = ENOSPC;
      return -1;
    }
    Spend(fd, before);
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

int ReplaceHostFile(const std::string& host, std::span<const std::uint8_t> bytes, bool keepTail, bool& made) {
  struct stat old {};
  // lstat does not follow links, so a symbolic link counts as existing and is refused below as not
  // a regular file.
  made = ::lstat(host.c_str(), &old) != 0;
  if (made && errno != ENOENT) return errno;
  if (!made && !S_ISREG(old.st_mode)) return EACCES;
  std::string dir = DirOf(host);
  std::string tmp = dir + "/" + kReplaceTempPrefix + std::to_string(::getpid()) + "." + std::to_string(++gTempCount);
  // A replacement stays private to its owner until the old mode is applied; a new file gets the
  // usual mode less the umask.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, made ? 0666 : 0600);
  if (fd < 0) {
    int e = errno;
    if (!made && (e == EACCES || e == EPERM)) return ReplaceInPlace(host, bytes, keepTail);
    return e;
  }
  // The error comes in by value, so errno is read before close and unlink can change it.
  auto fail = [&](int e) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return e ? e : EIO;
  };
  std::vector<std::uint8_t> content(bytes.begin(), bytes.end());
  if (keepTail && !made) {
    int in = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    std::vector<std::uint8_t> tail;
    if (in < 0) return fail(errno);
    bool ok = ReadAll(in, tail, static_cast<off_t>(bytes.size()));
    ::close(in);
    if (!ok) return fail(errno);
    content.insert(content.end(), tail.begin(), tail.end());
  }
  std::size_t done = 0;
  if (HostWriteAll(fd, content, done) < 0) return fail(errno);
  if (!made) {
    // The old file's owner, mode and security go to the new one.
    [[maybe_unused]] int owned = ::fchown(fd, old.st_uid, old.st_gid);  // only root may give it away
    // Must follow fchown, since a change of owner can clear the set-user-ID and set-group-ID bits.
    if (::fchmod(fd, old.st_mode & 07777) != 0) return fail(errno);
    CopySecurityAttributes(host, fd);
  }
  // The data must reach the disk before the rename, or a crash could leave the name on incomplete
  // content. EINVAL means the file does not support syncing.
  if (::fsync(fd) != 0 && errno != EINVAL) return fail(errno);
  // Close may report a delayed write error; fail is not used here because it would close the
  // descriptor twice.
  if (::close(fd) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return e;
  }
  if (::rename(tmp.c_str(), host.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return e;
  }
  // Syncing the directory makes the rename itself durable; it is best effort, as the replacement
  // has already taken place.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return 0;
}

void RemoveReplaceLeftovers(const std::string& hostDir) {
  DIR* d = ::opendir(hostDir.c_str());
  if (!d) return;
  int dfd = ::dirfd(d);
  while (dirent* de = ::readdir(d)) {
    std::string n = de->d_name;
    if (!IsReplaceTemp(n)) continue;
    // strtol stops at the dot after the process id, so a prefix followed by "1234.7" gives 1234.
    long pid = std::strtol(n.c_str() + std::strlen(kReplaceTempPrefix), nullptr, 10);
    struct stat st {};
    if (::fstatat(dfd, de->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::geteuid()) continue;
    // Signal 0 only tests for existence; EPERM means the process exists but belongs to someone
    // else.
    bool alive = pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
    // Temporaries bearing this process's own id go too, so the sweep must not run while a
    // replacement is under way in this directory.
    if (!alive || pid == ::getpid()) ::unlinkat(dfd, de->d_name, 0);
  }
  ::closedir(d);
}

}  // namespace machine
