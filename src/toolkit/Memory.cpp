#include "toolkit/Memory.h"

#include <unistd.h>

#include <memory>
#include <new>

namespace toolkit {
namespace {
std::unique_ptr<char[]> gPool;
std::optional<std::size_t> gSimulated;
bool gHandlerInstalled = false;

void ReleasePool() {
  if (gPool) {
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

std::size_t MemoryAvailable() {
  if (gSimulated) return *gSimulated;
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long pageSize = sysconf(_SC_PAGESIZE);
  if (pages < 0 || pageSize < 0) return static_cast<std::size_t>(-1);
  return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
}

bool LowMemory() {
  if (gSimulated) return *gSimulated < kLowMemoryReserve;
  if (!gPool) InitMemory();
  return !gPool;
}

bool MemoryWouldStayFree(std::size_t bytes) {
  std::size_t avail = MemoryAvailable();
  return avail >= bytes && avail - bytes >= kLowMemoryReserve && !LowMemory();
}

void SimulateAvailableMemory(std::optional<std::size_t> bytes) { gSimulated = bytes; }

}  // namespace toolkit
