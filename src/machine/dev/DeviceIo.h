#pragma once
// Open DOS devices: the console, the null device, printer jobs and aux
// ports, and the console's own output with its Ctrl+S, Ctrl+O and Ctrl+P
// state. Used by the DOS services (Dos.h) for every name that is a device.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dev/DeviceNames.h"

namespace machine {

// One print job of a system printer: the bytes collect in an unnamed
// temporary file of the machine and go to the printer's sink when the job
// ends. While it is open the machine's device record names its holder.
class TPrinterJob {
 public:
  ~TPrinterJob();
  // Starts a job on system printer `printer`; 21 (not ready) when the
  // printer has no sink or the job cannot be kept.
  static std::uint16_t Start(unsigned printer, int vc, bool echo, std::unique_ptr<TPrinterJob>& out);
  std::uint16_t Write(std::string_view bytes);
  // Sends the job to the printer's sink; 21 when the host refuses it.
  std::uint16_t Finish();
  // The temporary file's descriptor (a program's redirected output).
  int Fd() const { return fd_; }
  // Moves the device record's hold to another process (a program started
  // with its output on the printer).
  void SetHolder(int pid);
  unsigned Printer() const { return printer_; }

 private:
  TPrinterJob() = default;
  unsigned printer_ = 0;
  int vc_ = -1;
  bool echo_ = false;
  int fd_ = -1;
  int holder_ = 0;  // 0 = this process
  bool finished_ = false;
};

// The bytes a printer's sink gets: code page 437 as UTF-8 for a text
// printer (control bytes pass as they are), unchanged for a raw one.
std::string PrinterBytes(std::string_view job, bool text);
// A printer command's words: blanks separate, double quotes group.
std::vector<std::string> CommandWords(std::string_view command);

// An open device of a DOS handle.
class TDeviceHandle {
 public:
  ~TDeviceHandle();
  const TDeviceName& Name() const { return name_; }
  std::uint16_t Read(std::span<std::uint8_t> buf, std::size_t& got);
  std::uint16_t Write(std::span<const std::uint8_t> data, std::size_t& written);
  std::uint16_t Close();
  // A host descriptor that stands for the device (the printer job's file,
  // the port, /dev/null), -1 for the console.
  int HostFd() const;
  void SetHolder(int pid);

  // Opens a device for a DOS handle (access 0 read, 1 write, 2 both):
  // printers through the console's printer map (LPT1-LPT3), ports through
  // its aux map (COM1, COM2) or as the third and fourth port (COM3, COM4).
  // 21 (not ready) for a device the machine does not have.
  static std::uint16_t Open(const TDeviceName& name, std::uint8_t access, std::unique_ptr<TDeviceHandle>& out);

 private:
  TDeviceHandle() = default;
  TDeviceName name_;
  int fd_ = -1;                         // null device, port
  std::unique_ptr<TPrinterJob> job_;    // printer
  unsigned port_ = 0;
  int holder_ = 0;
  bool held_ = false;
  std::string pending_;                 // console input read but not yet taken
  bool ended_ = false;                  // the console's input ended (Ctrl+Z)
};

// The system printer and port that a console's LPTn / COMn stand for;
// false when not mapped or not configured.
bool PrinterOfUnit(int vc, std::uint8_t unit, unsigned& printer);
bool PortOfUnit(int vc, std::uint8_t unit, unsigned& port);

// ---- the console's output --------------------------------------------------

// The console's state bits (the console block's word 0Eh).
constexpr std::uint16_t kConStopped = 0x0080;   // Ctrl+S
constexpr std::uint16_t kConDiscard = 0x0100;   // Ctrl+O
constexpr std::uint16_t kConEcho = 0x0200;      // Ctrl+P

// Writes DOS output to the console as the system's console does: nothing
// while output is discarded (Ctrl+O), and a copy to the echo printer while
// printer echo is on (Ctrl+P). A failed echo turns echo off and gives 21.
std::uint16_t Con_Write(std::string_view bytes);
// What the terminal already showed (a typed line) goes to the echo
// printer only.
void Con_EchoOnly(std::string_view bytes);
// The own console's state word as this process keeps it.
std::uint16_t Con_State();
// Ctrl+P: echo on or off (on starts a job on the console's LPT1 printer,
// off sends it). 21 when the printer is not ready (echo stays off).
std::uint16_t Con_SetEcho(bool on);
// Ctrl+O, and Ctrl+S while output waits for a key.
void Con_SetDiscard(bool on);
void Con_SetStopped(bool on);
// Ends the echo job (the command processor ends).
void Con_Finish();

}  // namespace machine
