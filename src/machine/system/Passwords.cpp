/*
 * Sets and checks file passwords, which exist in two forms: a numeric word in the file's security
 * record and a salted hash in a store file. A random key in an extended attribute of the file
 * leads to its hash; where no hash is found, the word alone decides. Wrong tries are counted in a
 * second store file under the same key, or under the word when there is no key, and the count sets
 * how long the next check waits. Changes to both store files share one lock.
 */
#include "machine/system/Passwords.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <crypt.h>
#include <memory>
#include <sstream>
#include <sys/random.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

#include "machine/DosError.h"
#include "machine/dos/DosNames.h"
#include "machine/Internal.h"
#include "machine/Machine.h"

namespace machine {

namespace {

constexpr const char* kXPassKey = "user.mdos.passkey";
constexpr unsigned kFreeTries = 3;
constexpr unsigned kMaxDelayMs = 30000;

std::function<void(unsigned)> gDelayHook;

std::string StorePath() { return detail::StatePath("passwords"); }
std::string FailPath() { return detail::StatePath("password-tries"); }
std::string StoreLock() { return detail::StatePath("passwords.lock"); }

// "key value" lines of a store file.
std::vector<std::pair<std::string, std::string>> ReadPairs(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> v;
  std::string text;
  if (!ReadStateFile(path, text)) return v;
  std::istringstream in(text);
  std::string key, value;
  while (in >> key >> value) v.emplace_back(key, value);
  return v;
}

bool WritePairs(const std::string& path, const std::vector<std::pair<std::string, std::string>>& v) {
  std::string text;
  for (const auto& [k, val] : v) text += k + " " + val + "\n";
  return WriteStateFile(path, text);
}

std::string Lookup(const std::vector<std::pair<std::string, std::string>>& v, const std::string& key) {
  for (const auto& [k, val] : v)
    if (k == key) return val;
  return {};
}

void Put(std::vector<std::pair<std::string, std::string>>& v, const std::string& key, const std::string& value) {
  // An empty value deletes the key, which is how callers forget a hash or a count.
  std::erase_if(v, [&](const auto& p) { return p.first == key; });
  if (!value.empty()) v.emplace_back(key, value);
}

std::string KeyOf(const std::string& hostPath) {
  char buf[64];
  // A value above 63 bytes makes the call fail and counts as no key; NewKey's keys have 25
  // characters.
  ssize_t n = ::getxattr(hostPath.c_str(), kXPassKey, buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string key(buf, static_cast<std::size_t>(n));
  // A blank inside the key would upset the word pairs that ReadPairs splits the store into.
  return key.find_first_of(" \t\n") == std::string::npos ? key : std::string();
}

std::string NewKey() {
  unsigned char raw[12];
  std::size_t got = 0;
  while (got < sizeof raw) {
    ssize_t n = ::getrandom(raw + got, sizeof raw - got, 0);
    // A signal may interrupt the call, and it may return fewer bytes than asked, hence the loop.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key = "k";
  for (unsigned char c : raw) {
    key += kHex[c >> 4];
    key += kHex[c & 15];
  }
  return key;
}

// The hash of a password (upper-cased, as DOS passwords are compared) with
// `setting` (a fresh salt, or the stored hash when checking); empty on failure.
std::string Hash(std::string_view password, const std::string& setting) {
  // crypt_data is tens of kilobytes large, so it lives on the heap.
  auto data = std::make_unique<crypt_data>();
  std::string phrase = DosUpperText(password);
  const char* out = ::crypt_rn(phrase.c_str(), setting.c_str(), data.get(), sizeof *data);
  // crypt also reports failure as a text starting with '*', which must not pass for a hash.
  if (!out || out[0] == '*') return {};
  return out;
}

std::string FreshSetting() {
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  // Null prefix, zero count and null random bytes leave method, cost and salt to the library.
  if (!::crypt_gensalt_rn(nullptr, 0, nullptr, 0, setting, sizeof setting)) return {};
  return setting;
}

// Timing-independent comparison of two hash texts.
bool SameText(const std::string& a, const std::string& b) {
  // The loop does not stop at the first difference; unequal lengths are already recorded here.
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    diff = static_cast<unsigned char>(diff | (a[i] ^ b[i]));
  return diff == 0;
}

void Wait(unsigned ms) {
  if (ms == 0) return;
  if (gDelayHook) return gDelayHook(ms);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

unsigned PasswordDelayMs(unsigned failures) {
  if (failures < kFreeTries) return 0;
  unsigned steps = failures - kFreeTries;
  // 3 failures give 1000 ms, 4 give 2000, 7 give 16000. From 8 on the shift would pass the cap
  // (1000 << 5 is 32000), and returning here also bounds the shift for huge counts.
  if (steps >= 5) return kMaxDelayMs;
  return std::min(kMaxDelayMs, 1000u << steps);
}

void SetPasswordDelayHook(std::function<void(unsigned ms)> hook) { gDelayHook = std::move(hook); }

std::uint16_t SetFilePassword(const std::string& hostPath, TFileSecurity& sec, std::string_view password) {
  std::string oldKey = KeyOf(hostPath);
  sec.password = PasswordWord(password);
  std::string key, hash;
  // With an empty password the key stays empty, and the steps below then only remove the old entry
  // and the attribute.
  if (!password.empty()) {
    key = NewKey();
    std::string setting = FreshSetting();
    hash = key.empty() || setting.empty() ? std::string() : Hash(password, setting);
    // Nothing is stored yet, so the old hash and key stay in place.
    if (hash.empty()) return kErrAccessDenied;
  }
  {
    TStateLock lock(StoreLock());
    auto store = ReadPairs(StorePath());
    if (!oldKey.empty()) Put(store, oldKey, "");
    if (!key.empty()) Put(store, key, hash);
    if (!lock.Ok() || !WritePairs(StorePath(), store)) return kErrAccessDenied;
    auto fails = ReadPairs(FailPath());
    // The old key is retired, so its count of wrong tries goes too.
    if (!oldKey.empty() && !Lookup(fails, oldKey).empty()) {
      Put(fails, oldKey, "");
      WritePairs(FailPath(), fails);
    }
  }
  if (key.empty()) {
    ::removexattr(hostPath.c_str(), kXPassKey);
  } else if (::setxattr(hostPath.c_str(), kXPassKey, key.data(), key.size(), 0) != 0) {
    return errno == ENOENT ? kErrFileNotFound : kErrAccessDenied;
  }
  return WriteFileSecurity(hostPath, sec);
}

std::uint16_t VerifyFilePassword(const std::string& hostPath, const TFileSecurity& sec, std::string_view given,
                                 std::uint16_t globalWord) {
  if (sec.password == 0) return kErrNone;
  // An empty entry passes only through the global word, and is neither delayed nor counted.
  if (given.empty()) return (globalWord != 0 && globalWord == sec.password) ? kErrNone : kErrInvalidPassword;
  std::string key = KeyOf(hostPath);
  std::string stored = key.empty() ? std::string() : Lookup(ReadPairs(StorePath()), key);
  std::string tries = PasswordKey(hostPath, sec);
  unsigned failures = 0;
  {
    std::string n = Lookup(ReadPairs(FailPath()), tries);
    failures = n.empty() ? 0 : static_cast<unsigned>(std::strtoul(n.c_str(), nullptr, 10));
  }
  // The wait comes before the lock is taken, so a delay of up to 30 seconds does not block other
  // users of the store.
  Wait(PasswordDelayMs(failures));
  // Hashing with the stored hash as setting reuses its method and salt, so the right password
  // gives the same text.
  bool right = stored.empty() ? PasswordWord(given) == sec.password : SameText(Hash(given, stored), stored);
  if (right && failures == 0) return kErrNone;
  TStateLock lock(StoreLock());
  auto fails = ReadPairs(FailPath());
  // The count is read again under the lock: another check may have raised it during the wait, and
  // adding to the earlier value would lose that try.
  std::string n = Lookup(fails, tries);
  unsigned now = n.empty() ? 0 : static_cast<unsigned>(std::strtoul(n.c_str(), nullptr, 10));
  Put(fails, tries, right ? std::string() : std::to_string(now + 1));
  WritePairs(FailPath(), fails);
  return right ? kErrNone : kErrInvalidPassword;
}

std::string PasswordKey(const std::string& hostPath, const TFileSecurity& sec) {
  if (sec.password == 0) return {};
  std::string key = KeyOf(hostPath);
  if (!key.empty()) return key;
  char w[8];
  // Files without a key share a count when their words are equal: 0x1A2B gives "w1A2B". NewKey's
  // keys start with k, so the two kinds cannot clash.
  std::snprintf(w, sizeof w, "w%04X", unsigned(sec.password));
  return w;
}

void CopyPasswordKey(const std::string& from, const std::string& to) {
  std::string key = KeyOf(from);
  // A key left on the target would tie it to the hash of its former password.
  if (key.empty())
    ::removexattr(to.c_str(), kXPassKey);
  else
    ::setxattr(to.c_str(), kXPassKey, key.data(), key.size(), 0);
}

}  // namespace machine
