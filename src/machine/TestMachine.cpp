/*
 * Builds a disposable machine in a temporary directory and gives tests helpers to look at its
 * results. The settings in cfg take effect only through Apply, which makes the drive directories,
 * writes the configuration and opens the machine from it; the constructor and UseImage both end
 * there. Failures are kept as text in error_ rather than thrown. The output capture is separate:
 * it swaps descriptor 1 for a pipe and puts it back in Take.
 */
#include "machine/TestMachine.h"

#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "machine/dos/Dos.h"
#include "machine/Machine.h"

namespace machine {

namespace fs = std::filesystem;

TTestMachine::TTestMachine(bool twoDrives) {
  std::error_code ec;
  std::string tmpl = (fs::temp_directory_path(ec) / "mdos-test-XXXXXX").string();
  // mkdtemp replaces the X's inside tmpl itself. On failure dir_ stays empty, which Apply reports
  // and the destructor checks before removing anything.
  if (char* d = ::mkdtemp(tmpl.data())) dir_ = d;
  cfg = DefaultConfig();
  cfg.ticksPerSecond = 10000;
  cfg.drives.clear();
  cfg.drives.push_back({'C', "c", TDriveKind::Fixed, "", ""});
  if (twoDrives) cfg.drives.push_back({'D', "d", TDriveKind::Fixed, "", ""});
  fs::create_directories(dir_ + "/c", ec);
  fs::create_directories(dir_ + "/d", ec);
  Apply();
}

TTestMachine::~TTestMachine() {
  // Closes the DOS files first, so no handle outlives the directory it points into.
  Dos_CloseAll();
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

bool TTestMachine::Apply() {
  if (dir_.empty()) {
    error_ = "no temporary directory";
    return false;
  }
  std::error_code ec;
  // A host directory starting with a slash is used as it is; others are placed under dir_, so "c"
  // becomes dir_/c. Drive resolves them the same way.
  for (const auto& d : cfg.drives)
    if (!d.hostDir.empty()) fs::create_directories(d.hostDir[0] == '/' ? d.hostDir : dir_ + "/" + d.hostDir, ec);
  std::string e;
  // The file must be written before OpenMachine, which reads the settings back from it.
  if (!CreateMachineDir(dir_, cfg, e)) {
    error_ = e;
    return false;
  }
  TConfigError err;
  if (!OpenMachine(dir_, err)) {
    error_ = err.Text();
    return false;
  }
  error_.clear();
  return true;
}

bool TTestMachine::UseImage(const TSysdatImage& image) {
  // Saved before cfg names it, so a failed save leaves the settings as they were.
  if (!SaveSysdatImage(dir_ + "/sysdat.bin", image)) {
    error_ = "sysdat.bin cannot be written";
    return false;
  }
  cfg.sysdatImage = "sysdat.bin";
  cfg.sysdatSegment = image.segment;
  return Apply();
}

std::string TTestMachine::Drive(char letter) const {
  for (const auto& d : cfg.drives)
    if (d.letter == letter) return d.hostDir[0] == '/' ? d.hostDir : dir_ + "/" + d.hostDir;
  return {};
}

bool TTestMachine::WriteFile(char drive, const std::string& relPath, const std::string& content) const {
  std::string root = Drive(drive);
  if (root.empty()) return false;
  fs::path p = fs::path(root) / relPath;
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary);
  out << content;
  return static_cast<bool>(out);
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::set<std::string> HostDirNames(const std::string& dir) {
  std::set<std::string> names;
  std::error_code ec;
  // With ec given, a directory that cannot be opened yields an empty set instead of an exception.
  for (const auto& e : fs::directory_iterator(dir, ec)) names.insert(e.path().filename().string());
  return names;
}

TStdoutCapture::TStdoutCapture() {
  // Text already buffered must go to the real output, or it would turn up in the capture.
  std::fflush(stdout);
  int p[2];
  if (::pipe(p) != 0) return;
  saved_ = ::dup(STDOUT_FILENO);
  ::dup2(p[1], STDOUT_FILENO);
  ::close(p[1]);
  read_ = p[0];
}

std::string TStdoutCapture::Take() {
  std::string out;
  if (read_ < 0) return out;
  // Flushes while descriptor 1 is still the pipe. Restoring the old output then closes this
  // process's last write end, which lets the read loop reach end of file.
  std::fflush(stdout);
  ::dup2(saved_, STDOUT_FILENO);
  ::close(saved_);
  saved_ = -1;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(read_, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  ::close(read_);
  read_ = -1;
  return out;
}

// Restores standard output if Take was not called; after an earlier Take, read_ is -1 and nothing
// happens.
TStdoutCapture::~TStdoutCapture() { Take(); }

}  // namespace machine
