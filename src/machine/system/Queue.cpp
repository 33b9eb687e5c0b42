/*
 * Keeps each named queue as a ring of fixed-size slots in a file of its own, so that processes
 * share it through the file system alone. Reads and writes open the file anew in a TLockedQueue,
 * which takes the lock and checks the header; a call that changes the queue writes the header
 * last. Opening a queue leaves nothing behind in the process: it puts an id derived from the name
 * into the caller's block, and later calls compare the two. Making and deleting also take a lock
 * on the whole directory.
 */
#include "machine/system/Queue.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "machine/Bytes.h"
#include "machine/DosError.h"
#include "machine/Internal.h"
#include "machine/Machine.h"
#include "machine/system/Registry.h"
#include "machine/system/SysdatLayout.h"

namespace machine {

namespace {

// Queue file: a 16-byte header (magic, message length, message count,
// index of the oldest message, number waiting) and the message slots.
constexpr std::size_t kHeader = 16;
constexpr char kMagic[4] = {'M', 'D', 'Q', '1'};

// Two hex digits per byte keep characters such as a slash or a dot out of the file name. Eight
// blanks become 2020202020202020.q, 18 characters, the length by which ListQueues knows a queue
// file.
std::string FileOf(const std::string& name8) {
  std::string f;
  char hex[4];
  for (unsigned char c : name8) {
    std::snprintf(hex, sizeof hex, "%02X", c);
    f += hex;
  }
  return detail::QueueDir() + "/" + f + ".q";
}

std::string NameFromFile(const std::string& file) {
  std::string n;
  for (std::size_t i = 0; i + 1 < file.size() && file[i] != '.'; i += 2)
    n.push_back(static_cast<char>(std::strtoul(file.substr(i, 2).c_str(), nullptr, 16)));
  return n;
}

std::uint32_t NameId(const std::string& name8) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : name8) h = (h ^ c) * 16777619u;
  return h | 1;  // never 0: 0 means "not opened"
}

struct THeader {
  std::uint16_t msgLen = 0, msgCount = 0, head = 0, used = 0;
};

// Sizes and indexes are checked as well as the magic, because SlotAt divides by msgCount. A short
// file, a zero size or a head outside the ring makes callers treat the queue as missing.
bool ReadHeader(int fd, THeader& h) {
  std::array<std::uint8_t, kHeader> b{};
  if (::pread(fd, b.data(), b.size(), 0) != static_cast<ssize_t>(b.size())) return false;
  if (!std::equal(kMagic, kMagic + 4, b.begin())) return false;
  h.msgLen = GetWord(b, 4);
  h.msgCount = GetWord(b, 6);
  h.head = GetWord(b, 8);
  h.used = GetWord(b, 10);
  return h.msgLen > 0 && h.msgCount > 0 && h.head < h.msgCount && h.used <= h.msgCount;
}

bool WriteHeader(int fd, const THeader& h) {
  std::array<std::uint8_t, kHeader> b{};
  std::copy(kMagic, kMagic + 4, b.begin());
  PutWord(b, 4, h.msgLen);
  PutWord(b, 6, h.msgCount);
  PutWord(b, 8, h.head);
  PutWord(b, 10, h.used);
  return ::pwrite(fd, b.data(), b.size(), 0) == static_cast<ssize_t>(b.size());
}

// An open queue file, locked while the object lives.
class TLockedQueue {
 public:
  explicit TLockedQueue(const std::string& name8) {
    std::string file = FileOf(name8);
    fd_ = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) {
      if (errno != ENOENT) detail::NoteMachineAccessProblem(file, errno);
      return;
    }
    // A signal can break off the wait for the lock, so it is asked for again. The header is read
    // only afterwards, since another process may change it until then.
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
    ok_ = ReadHeader(fd_, h_);
  }
  ~TLockedQueue() {
    if (fd_ >= 0) ::close(fd_);
  }
  TLockedQueue(const TLockedQueue&) = delete;
  TLockedQueue& operator=(const TLockedQueue&) = delete;
  bool Ok() const { return ok_; }
  THeader& H() { return h_; }
  int Fd() const { return fd_; }
  // The index may run past the end and wraps here: with 4 messages of 32 bytes, i = 5 means slot 1
  // at byte 16 + 32 = 48, and its stamp lies at 16 + 128 + 2 = 146.
  off_t SlotAt(unsigned i) const { return static_cast<off_t>(kHeader + std::size_t(i % h_.msgCount) * h_.msgLen); }
  // Behind the slots: for each slot the writer's station + 1 (0 = unknown).
  off_t StampAt(unsigned i) const {
    return static_cast<off_t>(kHeader + std::size_t(h_.msgCount) * h_.msgLen + std::size_t(i % h_.msgCount) * 2);
  }

 private:
  int fd_ = -1;
  bool ok_ = false;
  THeader h_;
};

std::string NameOfBlock(std::span<const std::uint8_t> b, std::size_t at) { return GetText(b, at, 8); }

// The queue a parameter block stands for: 0, 9 or 13 (not opened).
std::uint16_t BlockQueue(std::span<const std::uint8_t> qpb, std::string& name) {
  if (qpb.size() < TQpbOfs::Size) return kQErrNoQueueAccess;
  name = NameOfBlock(qpb, TQpbOfs::Name);
  // A block that was never opened fails here. The file is not looked at, so a queue deleted after
  // Q_Open is noticed only by TLockedQueue, as code 9.
  if (GetDword(qpb, TQpbOfs::QueueId) != NameId(name)) return kQErrNoQueueAccess;
  return kErrNone;
}

// The station of the calling process's console, -1 when it has none.
int OwnStation() {
  int vc = OwnConsole();
  return vc < 0 ? -1 : Machine().Config().StationOfConsole(static_cast<unsigned>(vc));
}

std::uint16_t ReadImpl(std::span<std::uint8_t> qpb, std::span<std::uint8_t> buffer, bool remove, int* writer) {
  std::string name;
  if (std::uint16_t rc = BlockQueue(qpb, name)) return rc;
  TLockedQueue q(name);
  if (!q.Ok()) return kQErrNoSuchQueue;
  THeader& h = q.H();
  if (h.used == 0) return kQErrQueueEmpty;
  if (buffer.size() < h.msgLen) return kQErrNoQueueAccess;
  if (::pread(q.Fd(), buffer.data(), h.msgLen, q.SlotAt(h.head)) != h.msgLen) return kQErrNoQueueAccess;
  if (writer) {
    // Stamps hold station + 1, so a 0 turns into -1, the same as a stamp that cannot be read.
    std::array<std::uint8_t, 2> stamp{};
    *writer = ::pread(q.Fd(), stamp.data(), stamp.size(), q.StampAt(h.head)) == 2 ? GetWord(stamp, 0) - 1 : -1;
  }
  if (remove) {
    // A taken message leaves no text behind.
    std::vector<std::uint8_t> blank(h.msgLen, 0);
    std::array<std::uint8_t, 2> noStamp{};
    if (::pwrite(q.Fd(), blank.data(), blank.size(), q.SlotAt(h.head)) != static_cast<ssize_t>(blank.size()) ||
        ::pwrite(q.Fd(), noStamp.data(), noStamp.size(), q.StampAt(h.head)) != 2)
      return kQErrNoQueueAccess;
    h.head = static_cast<std::uint16_t>((h.head + 1) % h.msgCount);
    --h.used;
    if (!WriteHeader(q.Fd(), h)) return kQErrNoQueueAccess;
  }
  return kErrNone;
}

}  // namespace

std::uint16_t Q_Make(std::span<const std::uint8_t> qd) {
  if (qd.size() < TQdOfs::Size) return kQErrNoQueueBuffer;
  std::string name = NameOfBlock(qd, TQdOfs::Name);
  std::uint16_t len = GetWord(qd, TQdOfs::MsgLen);
  std::uint16_t count = GetWord(qd, TQdOfs::MsgCount);
  if (len == 0 || count == 0 || len > kMaxQueueMsgLen || count > kMaxQueueMsgCount) return kQErrNoQueueBuffer;
  detail::MakeMachineDir(detail::QueueDir(), detail::MachineGroup());
  TStateLock lock(detail::QueueDir() + "/.lock");
  {
    // The inner block must end before ListQueues runs. A file with a bad header is still locked by
    // `existing`, and ListQueues would lock the same file through a second descriptor, waiting
    // forever for its own process.
    TLockedQueue existing(name);
    if (existing.Ok())
      return existing.H().msgLen == len && existing.H().msgCount == count ? kErrNone : kQErrQueueInUse;
  }
  if (ListQueues().size() >= kMaxQueues) return kQErrNoQueueDescriptors;
  std::string file = FileOf(name);
  // Built under another name and renamed when whole, because readers and writers do not take the
  // directory lock and could otherwise open a half-made file. The longer name also fails
  // ListQueues' length test.
  std::string tmp = file + ".new";
  ::unlink(tmp.c_str());
  int fd = detail::OpenMachineFile(tmp, O_RDWR | O_EXCL, detail::MachineGroup());
  if (fd < 0) return kQErrNoQueueDescriptors;
  THeader h;
  h.msgLen = len;
  h.msgCount = count;
  // ftruncate fills the rest with zeros, which makes every stamp "unknown". A slot takes len + 2
  // bytes with its stamp: 4 messages of 32 bytes give 16 + 34 * 4 = 152.
  bool ok = WriteHeader(fd, h) && ::ftruncate(fd, static_cast<off_t>(kHeader + std::size_t(len + 2) * count)) == 0;
  ::close(fd);
  if (!ok || ::rename(tmp.c_str(), file.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return kQErrNoQueueBuffer;
  }
  return kErrNone;
}

std::uint16_t Q_Open(std::span<std::uint8_t> qpb) {
  if (qpb.size() < TQpbOfs::Size) return kQErrNoQueueAccess;
  std::string name = NameOfBlock(qpb, TQpbOfs::Name);
  TLockedQueue q(name);
  if (!q.Ok()) return kQErrNoSuchQueue;
  std::fill(qpb.begin(), qpb.begin() + 6, 0);
  PutDword(qpb, TQpbOfs::QueueId, NameId(name));
  return kErrNone;
}

std::uint16_t Q_CRead(std::span<std::uint8_t> qpb, std::span<std::uint8_t> buffer, int* writerStation) {
  return ReadImpl(qpb, buffer, true, writerStation);
}

std::uint16_t Q_CPeek(std::span<std::uint8_t> qpb, std::span<std::uint8_t> buffer, int* writerStation) {
  return ReadImpl(qpb, buffer, false, writerStation);
}

std::uint16_t Q_CWrite(std::span<std::uint8_t> qpb, std::span<const std::uint8_t> message) {
  std::string name;
  if (std::uint16_t rc = BlockQueue(qpb, name)) return rc;
  TLockedQueue q(name);
  if (!q.Ok()) return kQErrNoSuchQueue;
  THeader& h = q.H();
  if (h.used >= h.msgCount) return kQErrQueueFull;
  std::vector<std::uint8_t> slot(h.msgLen, 0);
  std::copy_n(message.begin(), std::min<std::size_t>(message.size(), h.msgLen), slot.begin());
  // The first free slot follows the waiting messages: head 3 with 2 waiting gives 5, which SlotAt
  // and StampAt wrap to 1 in a ring of 4.
  unsigned at = static_cast<unsigned>(h.head + h.used);
  if (::pwrite(q.Fd(), slot.data(), slot.size(), q.SlotAt(at)) != static_cast<ssize_t>(slot.size()))
    return kQErrNoQueueBuffer;
  std::array<std::uint8_t, 2> stamp{};
  PutWord(stamp, 0, static_cast<std::uint16_t>(OwnStation() + 1));
  if (::pwrite(q.Fd(), stamp.data(), stamp.size(), q.StampAt(at)) != 2) return kQErrNoQueueBuffer;
  // Counted only once text and stamp are written, so after an earlier failure readers do not see
  // the message.
  ++h.used;
  if (!WriteHeader(q.Fd(), h)) return kQErrNoQueueBuffer;
  return kErrNone;
}

std::vector<TQueueInfo> ListQueues() {
  std::vector<TQueueInfo> v;
  DIR* d = ::opendir(detail::QueueDir().c_str());
  if (!d) return v;
  while (dirent* de = ::readdir(d)) {
    std::string f = de->d_name;
    if (f.size() != 18 || f.substr(16) != ".q") continue;
    std::string name = NameFromFile(f);
    // Waits for each queue's lock in turn, so the caller must not hold a TLockedQueue. The fill
    // states come from slightly different moments.
    TLockedQueue q(name);
    if (!q.Ok()) continue;
    v.push_back({name, q.H().msgLen, q.H().msgCount, q.H().used});
  }
  ::closedir(d);
  std::sort(v.begin(), v.end(), [](const TQueueInfo& a, const TQueueInfo& b) { return a.name < b.name; });
  return v;
}

std::uint16_t Q_Delete(const std::string& name8) {
  // Names are stored as 8 bytes padded with blanks, so ABC needs five blanks behind it before
  // FileOf yields the right file.
  std::string name = (name8 + "        ").substr(0, 8);
  TStateLock lock(detail::QueueDir() + "/.lock");
  return ::unlink(FileOf(name).c_str()) == 0 ? kErrNone : kQErrNoSuchQueue;
}

}  // namespace machine
