#pragma once
// @-list files: text files naming one file per line (CR LF), ended by one
// Ctrl-Z, which applications read when given "@" + the list file's name.
// The user picks the list file, then tags files in one or more passes of the
// file selection dialog; each pass appends the tagged names.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace shell {

inline constexpr char kListEndMarker = '\x1A';
// Appending looks for an old end marker within this many bytes of the end.
inline constexpr std::size_t kListTailBytes = 128;
// Highest entry index examined per tag pass (1001 entries).
inline constexpr int kMaxTagIndex = 1000;
// Reported when a write stores fewer bytes than asked (disk full).
inline constexpr std::uint16_t kErrListDiskFull = 39;

// "File Error" with the suffix for the DOS code (none for unknown codes).
std::string ListFileErrorText(std::uint16_t code);
// False for code 0; otherwise shows the error message and returns true.
bool ShowListFileError(std::uint16_t code);

// Where appending continues: the first end marker in `tail` (the last bytes
// of the file, starting at file offset `tailStart`), else the end of the file.
std::uint64_t AppendPosition(std::span<const std::uint8_t> tail, std::uint64_t tailStart);

// The next tag pass's pattern: the directory of the file chosen in the
// last pass (password dropped) + "*.*"; "*.*" before the first pass.
std::string NextTagPattern(std::string_view chosen);

struct TTagWriteResult {
  int written = 0;            // lines written
  bool cut = false;           // entries past the examined ones were left out
  std::uint16_t error = 0;    // DOS code of a failed write (writing stopped)
};
// Writes the tagged names of one pass: tagged(i) gives entry i's name, ""
// for an untagged entry and the end marker past the last entry.
TTagWriteResult WriteTaggedNames(const std::function<std::string(int)>& tagged,
                                 const std::function<std::uint16_t(std::string_view)>& writeLine);

// An open list file; closed (with the end marker when Finish is called) by
// its owner, and closed without a marker when dropped unfinished.
class TListFile {
 public:
  TListFile() = default;
  TListFile(const TListFile&) = delete;
  TListFile& operator=(const TListFile&) = delete;
  ~TListFile();

  // 0 when the file exists, else the DOS code of opening it for reading.
  static std::uint16_t Probe(std::string_view name);
  // Creates the file empty. A new file is readable and writable by its
  // owner only, since its lines may carry file passwords; an existing one is
  // cut to nothing and keeps its owner and protection.
  std::uint16_t Create(std::string_view name, bool exists);
  // Opens an existing file for writing after its text, over an old marker.
  std::uint16_t OpenAppend(std::string_view name);
  std::uint16_t WriteLine(std::string_view text);
  // Ends a pass: the end marker after its lines, then flushed to disk; the
  // next pass writes over that marker.
  std::uint16_t Commit();
  // After a pass whose writing failed: the file is cut back to the last
  // complete pass (or what it held before) and its end marker.
  void CutBack();
  // Writes the end marker and closes the file.
  std::uint16_t Finish();
  bool IsOpen() const { return open_; }

 private:
  std::uint16_t Write(std::string_view bytes);
  // Puts the end marker at `committed_` and cuts what follows.
  std::uint16_t EndAtCommitted();
  std::uint16_t handle_ = 0;
  bool open_ = false;
  std::uint64_t committed_ = 0;  // where the text of the complete passes ends
};

// The "generate @Filelist" command: asks for the list file, then runs tag
// passes until the user cancels one. Runs on the current application's
// desktop and returns when the user is done.
void MakeListFile();

}  // namespace shell
