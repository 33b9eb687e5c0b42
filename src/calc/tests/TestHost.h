/*
 * Lets a test run the calculator without touching the disk, the environment or the process. A test
 * fills env, files and locked, runs the code, then reads back files and the counters. Names and
 * paths match as exact strings, with no case folding. Exit returns to its caller here, so the code
 * under test keeps running after it.
 */
#pragma once
// A calculator host for tests: environment from a map, files in memory, the
// bell and the program's end counted instead of done.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "calc/CalcHost.h"

namespace calc::test {

class TTestHost final : public TCalcHost {
 public:
  std::map<std::string, std::string> env;
  std::map<std::string, std::vector<std::uint8_t>> files;
  // Paths that cannot be opened or created.
  std::vector<std::string> locked;
  int bells = 0;
  int reads = 0;
  int exits = 0;
  int exitCode = -1;
  std::string exitMessage;

  std::string Env(std::string_view name) override {
    auto it = env.find(std::string(name));
    return it == env.end() ? std::string() : it->second;
  }
  bool ReadFileAt(std::string_view path, std::size_t offset, std::span<std::uint8_t> out,
                  std::size_t& got) override {
    got = 0;
    // Failed attempts count too.
    ++reads;
    auto it = files.find(std::string(path));
    if (it == files.end() || IsLocked(path)) return false;
    const auto& f = it->second;
    // An offset at or past the end still succeeds, with got at 0, so callers have to check got.
    for (std::size_t i = offset; i < f.size() && got < out.size(); ++i) out[got++] = f[i];
    return true;
  }
  bool WriteFileStart(std::string_view path, std::span<const std::uint8_t> bytes) override {
    if (IsLocked(path)) return false;
    auto& f = files[std::string(path)];
    // The file only grows; bytes beyond the written part stay.
    if (f.size() < bytes.size()) f.resize(bytes.size());
    std::copy(bytes.begin(), bytes.end(), f.begin());
    return true;
  }
  void Bell() override { ++bells; }
  void Exit(int code, std::string_view message) override {
    ++exits;
    exitCode = code;
    exitMessage = message;
  }

 private:
  bool IsLocked(std::string_view path) const {
    return std::find(locked.begin(), locked.end(), path) != locked.end();
  }
};

}  // namespace calc::test
