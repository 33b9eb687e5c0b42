#pragma once
// Host directories as DOS sees them: each entry with its DOS name,
// attributes, size and packed time. Used by the DOS services.

#include <cstdint>
#include <string>
#include <vector>

namespace machine {

struct TDirEntry {
  std::string hostName;
  std::string dosName;        // upper case, code page 437
  std::uint8_t attr = 0;
  std::uint32_t size = 0;
  std::uint32_t dateTime = 0x00210000;
  bool directory = false;
};

// Reads a host directory (sorted by host name; "." and ".." left out) with
// every entry's DOS name. withStat fills attributes, sizes and times (and
// finds executables); without it only names and directory flags are exact.
// False when the directory cannot be read (errno kept).
bool ReadHostDir(const std::string& hostDir, bool withStat, std::vector<TDirEntry>& out);

// Host name of the entry of hostDir whose DOS name is dosName (upper case),
// from a cache that is refreshed whenever the directory changed. False when
// there is none.
bool LookupDosName(const std::string& hostDir, const std::string& dosName, std::string& hostName, bool& isDir);
// DOS name of a host entry of hostDir; empty when there is none.
std::string DosNameOfHost(const std::string& hostDir, const std::string& hostName);
// Forgets cached directories (after this process changed one).
void ForgetHostDir(const std::string& hostDir);
// Forgets every cached directory (a drive reset).
void ForgetAllHostDirs();

// Attributes, size and time of a host path.
bool StatHost(const std::string& hostPath, const std::string& hostName, TDirEntry& out);

}  // namespace machine
