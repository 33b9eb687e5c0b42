#pragma once
// Host directories as DOS sees them. A directory's listing (its names and
// their DOS aliases) is read once and kept until the directory changes: a
// change made through the machine forgets it, a change made by anyone else
// moves the directory's change time. What can change without the directory
// changing (size, time, attributes, security of an entry) is never kept
// here: each search reads it from the entry itself.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "machine/dos/Dos.h"

struct stat;

namespace machine {

// Host names of the temporary files a file is replaced through
// (Dos_ReplaceFile): ".mdos-new.<pid>.<n>". DOS never sees them.
constexpr const char* kReplaceTempPrefix = kReplaceTempPrefixForTests;
bool IsReplaceTemp(const std::string& hostName);

struct TDirEntry {
  std::string hostName;
  std::string dosName;        // upper case, code page 437
  std::uint8_t attr = 0;
  std::uint32_t size = 0;
  std::uint32_t dateTime = 0x00210000;
  bool directory = false;
};

// One name of a listing. The kind comes from the directory itself where the
// host says it, else from one stat when the listing was read.
struct TListedName {
  std::string hostName;
  std::string dosName;
  bool directory = false;
  bool special = false;       // device, pipe or socket
  bool executable = false;    // regular file with an execute bit (an extension-less one becomes NAME.EXE)
};

struct THostListing {
  std::vector<TListedName> names;                       // sorted by host name, "." and ".." left out
  std::unordered_map<std::string, std::uint32_t> byDos;  // DOS name -> index
  std::unordered_map<std::string, std::uint32_t> byHost; // host name -> index
};

// The listing of a host directory, from the cache when the directory did not
// change since it was read; nullptr when the directory cannot be read (errno
// kept). The listing stays valid for its holder when the cache moves on.
std::shared_ptr<const THostListing> ListHostDir(const std::string& hostDir);

// Host name of the entry of hostDir whose DOS name is dosName (upper case).
// False when there is none.
bool LookupDosName(const std::string& hostDir, const std::string& dosName, std::string& hostName, bool& isDir);
// DOS name of a host entry of hostDir; empty when there is none.
std::string DosNameOfHost(const std::string& hostDir, const std::string& hostName);
// Forgets a cached directory (after this process changed it).
void ForgetHostDir(const std::string& hostDir);
// Forgets every cached directory (a drive reset).
void ForgetAllHostDirs();

// How often listings were read from the host since the process started
// (cache misses), for tests of the cache itself.
std::uint64_t HostDirReads();

// Attributes, size and time of an entry from its stat.
void EntryFromStat(const struct stat& st, const std::string& hostName, TDirEntry& out);
// Attributes, size and time of a host path.
bool StatHost(const std::string& hostPath, const std::string& hostName, TDirEntry& out);

}  // namespace machine
