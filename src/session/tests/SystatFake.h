/*
 * Plays the running system for the status window, so tests can set what the window reads and then
 * check what it asked for. Public fields in the first group feed the overrides; the counters and
 * vectors in the second are only added to, so a test compares them before and after a step or uses
 * a fresh object. The returned texts carry the number asked for, which lets a test tell from the
 * screen alone which console or block landed in which row.
 */
#pragma once
// A status-window source for tests: fixed texts that name what was asked
// for, and a record of what the window did.

#include <map>
#include <string>
#include <vector>

#include "session/Systat.h"
#include "toolkit/Objects.h"

namespace session::testing {

class TFakeSystatSource : public TSystatSource {
 public:
  TSystatPlace place{0, 0, 0, 2, 255};
  std::uint16_t loginVector = 0x0005;              // A and C
  // A letter without an entry is reported as kind 15 by DriveKind. The click tests get a reset
  // question for A (kind 0) and none for C (kind 1).
  std::map<char, std::uint8_t> kinds{{'A', 0}, {'B', 0}, {'C', 1}};
  std::uint32_t timeOfDay = 10 * 65543;            // about 10:00
  bool mouse = true;
  std::string userLine;
  toolkit::TCommand answer = toolkit::cmYes;      // when no message box is used
  bool useMessageBox = false;                      // ask through the real message box

  // What happened.
  int updates = 0;
  int refreshes = 0;  // updates that asked for the system afresh
  int openFileReads = 0;
  int loggedReads = 0;
  std::vector<bool> showAllSeen;
  std::vector<unsigned> printerBlocks;
  std::vector<unsigned> auxBlocks;
  std::vector<std::string> questions;
  std::vector<std::uint8_t> switched;
  std::vector<std::uint16_t> resets;
  std::vector<unsigned> pauses;
  int discards = 0;

  void BeginUpdate(bool refresh) override {
    ++updates;
    if (refresh) ++refreshes;
  }
  TSystatPlace Place() override { return place; }
  std::string ProcessLine(unsigned vc, bool showAll) override {
    showAllSeen.push_back(showAll);
    return "VC" + std::to_string(vc) + (showAll ? " all" : " app");
  }
  std::string PrinterCell(unsigned n) override {
    printerBlocks.push_back(n);
    return "P" + std::to_string(n);
  }
  std::string AuxCell(unsigned n) override {
    auxBlocks.push_back(n);
    return "X" + std::to_string(n);
  }
  std::string OpenFileDrivesText() override {
    ++openFileReads;
    return " --C------------- ";
  }
  // The text opens with a blank, so the drive of bit i stands at index i + 1. With 0x0005 bits 0
  // and 2 stay as letters and the result is " A-C------------- ".
  std::string LoggedDrivesText() override {
    ++loggedReads;
    std::string t = " ABCDEFGHIJKLMNOP ";
    for (int i = 0; i < 16; ++i)
      if ((loginVector & (1u << i)) == 0) t[static_cast<std::size_t>(i) + 1] = '-';
    return t;
  }
  std::uint16_t LoginVector() override { return loginVector; }
  std::uint8_t DriveKind(char letter) override {
    auto it = kinds.find(letter);
    return it == kinds.end() ? 15 : it->second;
  }
  void ResetDrives(std::uint16_t mask) override { resets.push_back(mask); }
  void SwitchScreen(std::uint8_t vc) override { switched.push_back(vc); }
  void Pause(unsigned ticks) override { pauses.push_back(ticks); }
  std::string StationLine() override { return StationLineText("Station=Main", "0", "HOST"); }
  std::string ConsoleFlagsLine() override { return "LIM=.. MEM=.. Id=.."; }
  std::string UserLine() override { return userLine; }
  std::string PrintMapLine() override { return "PRINTMAP: LPT1=00"; }
  std::uint32_t TimeOfDayTicks() override { return timeOfDay; }
  bool MousePresent() override { return mouse; }
  void DiscardKeys() override {
    ++discards;
    TSystatSource::DiscardKeys();
  }
  // The question is recorded before the branch, so questions fills up whether the canned answer or
  // the real box decides.
  toolkit::TCommand Confirm(std::string_view question) override {
    questions.emplace_back(question);
    return useMessageBox ? TSystatSource::Confirm(question) : answer;
  }
};

}  // namespace session::testing
