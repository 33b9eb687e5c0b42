/*
 * Answers whether memory is running low from two sources: a held pool that the new-handler gives
 * back when an allocation fails, and the host's count of free pages. InitMemory installs the
 * handler and takes the pool, and LowMemory calls it again whenever the pool is gone. A simulated
 * amount, once set, replaces the host's figure and decides LowMemory without looking at the pool.
 */
#include "toolkit/Memory.h"

#include <unistd.h>

#include <chrono>
#include <memory>
#include <new>

namespace toolkit {
namespace {
std::unique_ptr<char[]> gPool;
std::optional<std::size_t> gSimulated;
bool gHandlerInstalled = false;

void ReleasePool() {
  if (gPool) {
    // Returning from the handler makes operator new try again, now with the pool's bytes free.
    gPool.reset();
  } else {
    std::set_new_handler(nullptr);
    throw std::bad_alloc();
  }
}
}  // namespace

void InitMemory() {
  if (!gHandlerInstalled) {
    std::set_new_handler(ReleasePool);
    gHandlerInstalled = true;
  }
  if (!gPool) gPool.reset(new (std::nothrow) char[kLowMemoryReserve]);
}

namespace {
// The host's free memory as last asked, and when: asking costs a system
// call, and a list that grows entry by entry asks for every entry.
std::size_t gHostFree = 0;
std::chrono::steady_clock::time_point gHostFreeAt{};
// Without this flag the first call could take the initial zero for a fresh reading.
bool gHostFreeKnown = false;
constexpr auto kHostFreeAge = std::chrono::milliseconds(250);

std::size_t HostFree() {
  auto now = std::chrono::steady_clock::now();
  if (!gHostFreeKnown || now - gHostFreeAt > kHostFreeAge) {
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    // If sysconf fails, the largest size_t stands for "unknown", so a size check passes and the
    // pool alone decides.
    gHostFree = (pages < 0 || pageSize < 0) ? static_cast<std::size_t>(-1)
                                            : static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
    gHostFreeAt = now;
    gHostFreeKnown = true;
  }
  return gHostFree;
}
}  // namespace

std::size_t MemoryAvailable() {
  if (gSimulated) return *gSimulated;
  return HostFree();
}

bool LowMemory() {
  if (gSimulated) return *gSimulated < kLowMemoryReserve;
  if (!gPool) InitMemory();
  return !gPool;
}

bool MemoryWouldStayFree(std::size_t bytes) {
  std::size_t avail = MemoryAvailable();
  // Comparing first keeps the unsigned subtraction from wrapping. With 30000 bytes available, 5000
  // leaves 25000 and passes the 24576 reserve; 6000 leaves 24000 and does not.
  return avail >= bytes && avail - bytes >= kLowMemoryReserve && !LowMemory();
}

void SimulateAvailableMemory(std::optional<std::size_t> bytes) { gSimulated = bytes; }

}  // namespace toolkit
