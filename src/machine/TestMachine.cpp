#include "machine/TestMachine.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "machine/dos/Dos.h"
#include "machine/Machine.h"

namespace machine {

namespace fs = std::filesystem;

TTestMachine::TTestMachine(bool twoDrives) {
  std::error_code ec;
  std::string tmpl = (fs::temp_directory_path(ec) / "mdos-test-XXXXXX").string();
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
  for (const auto& d : cfg.drives)
    if (!d.hostDir.empty()) fs::create_directories(d.hostDir[0] == '/' ? d.hostDir : dir_ + "/" + d.hostDir, ec);
  std::string e;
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

}  // namespace machine
