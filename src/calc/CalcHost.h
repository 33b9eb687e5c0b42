#pragma once
// What the calculator needs from the system it runs on: environment
// variables, the result file, the bell and the program's end. Tests give
// their own host; the program uses the machine's (MachineCalcHost).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace calc {

class TCalcHost {
 public:
  virtual ~TCalcHost() = default;
  // The value of an environment variable (name in upper case); "" when unset.
  virtual std::string Env(std::string_view name) = 0;
  // Reads up to out.size() bytes from `offset` of a file; got receives the
  // count. False when the file cannot be opened.
  virtual bool ReadFileAt(std::string_view dosPath, std::size_t offset, std::span<std::uint8_t> out,
                          std::size_t& got) = 0;
  // Writes bytes at the start of a file, keeping its bytes beyond them,
  // creating it when it does not exist; whole or not at all (the old
  // content stays when the write fails). False when it failed.
  virtual bool WriteFileStart(std::string_view dosPath, std::span<const std::uint8_t> bytes) = 0;
  // Sounds the bell (BEL on the standard output).
  virtual void Bell() = 0;
  // Writes `message` to the standard output and ends the program with
  // `code`. Returns only for hosts that cannot end the program (tests).
  virtual void Exit(int code, std::string_view message) = 0;
};

// The program's host: the machine's DOS environment, its DOS file services
// (DOS paths map to host paths through the machine's drive table) and the
// DOS standard output.
class TMachineCalcHost final : public TCalcHost {
 public:
  // Runs before the program ends in Exit (the shell leaves the full screen
  // there, so that the message lands on a clean terminal).
  std::function<void()> beforeExit;

  std::string Env(std::string_view name) override;
  bool ReadFileAt(std::string_view dosPath, std::size_t offset, std::span<std::uint8_t> out,
                  std::size_t& got) override;
  bool WriteFileStart(std::string_view dosPath, std::span<const std::uint8_t> bytes) override;
  void Bell() override;
  [[noreturn]] void Exit(int code, std::string_view message) override;
};

// The one machine host of the process.
TMachineCalcHost& MachineCalcHost();

}  // namespace calc
