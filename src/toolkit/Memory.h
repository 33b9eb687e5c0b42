#pragma once
// The low-memory test: a reserve of 24 KB that allocations must leave free.
// A safety pool of that size is held; when an allocation fails the pool is
// given back so the program can still show its message, and LowMemory()
// reports true until the pool can be taken again.

#include <cstddef>
#include <optional>

namespace toolkit {

inline constexpr std::size_t kLowMemoryReserve = 24 * 1024;

// Takes the safety pool (done by the application; safe to call again).
void InitMemory();
// True when the reserve is not available.
bool LowMemory();
// Bytes of memory still available to the program.
std::size_t MemoryAvailable();
// True when `bytes` more could be taken with the reserve still free.
bool MemoryWouldStayFree(std::size_t bytes);
// Tests pretend that only this much memory is available (nullopt: real).
void SimulateAvailableMemory(std::optional<std::size_t> bytes);

}  // namespace toolkit
