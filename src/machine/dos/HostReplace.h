#pragma once
// Whole-file replacement on the host and the one write path of the DOS
// services (with the disk-full fault tests set). The machine's own helpers,
// not for other folders.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <sys/types.h>

namespace machine {

// Writes all of `data` at the file's position; -1 with errno set when a
// write fails (ENOSPC once the test budget of Dos_SetDiskFullAfter is used).
// `done` gets what was written.
ssize_t HostWriteAll(int fd, std::span<const std::uint8_t> data, std::size_t& done);

// Replaces the host file `host` by `bytes` (with keepTail, followed by the
// old file's bytes beyond them), as Dos_ReplaceFile describes. Returns 0 or
// an errno value; `made` tells whether the file did not exist before.
int ReplaceHostFile(const std::string& host, std::span<const std::uint8_t> bytes, bool keepTail, bool& made);

// Removes replacement temporaries of ended processes in a host directory.
void RemoveReplaceLeftovers(const std::string& hostDir);

// The test budget of bytes that may still lengthen files (-1 = no limit).
void SetDiskFullBudget(std::int64_t bytes);

}  // namespace machine
