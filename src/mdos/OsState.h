#pragma once
// The operating-system state of this run: set once by InitOsLayer and read
// by every folder of the program (one instance, global).

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "machine/BString.h"

namespace mdos {

inline constexpr std::uint8_t kNoSecurity = 255;

// Names of the users known from the user file, indexed by group 0..15 and
// user 0..63; an entry holds the user and group name columns as written.
class TUserNames {
 public:
  static constexpr unsigned kGroups = 16;
  static constexpr unsigned kUsers = 64;
  const std::string* Find(unsigned group, unsigned user) const {
    if (group >= kGroups || user >= kUsers) return nullptr;
    const auto& e = entries_[group * kUsers + user];
    return e ? &*e : nullptr;
  }
  // An empty text leaves the pair without an entry.
  void Set(unsigned group, unsigned user, std::string text) {
    if (group >= kGroups || user >= kUsers) return;
    auto& e = entries_[group * kUsers + user];
    if (text.empty()) {
      e.reset();
    } else {
      e = std::move(text);
    }
  }
  void Clear() {
    for (auto& e : entries_) e.reset();
  }

 private:
  std::array<std::optional<std::string>, kGroups * kUsers> entries_{};
};

struct TOsState {
  std::uint16_t SysdatSeg = 0;
  std::uint16_t OwnPdSeg = 0;   // segment and offset of the own PD
  std::uint16_t OwnPD = 0;
  std::uint16_t ParentPD = 0;   // offset in the system data segment
  std::uint8_t OwnVC = 0;
  std::uint16_t OwnCCB = 0;     // offset of the own console's CCB
  std::uint8_t StationNo = 0;
  std::uint8_t StationFirstVC = 0;
  std::uint8_t StationLastVC = 0;
  std::uint16_t LoginVector = 0;
  char LastDrive = 'C';
  machine::PathStr SystemDir;
  machine::NameStr EnvGroupName;
  machine::NameStr EnvUserName;
  machine::Str255 AppendPath;
  std::uint8_t GroupNo = kNoSecurity;
  std::uint8_t UserNo = kNoSecurity;
  std::uint16_t DefaultRights = 0xFFFF;
  std::uint16_t SecurityArea = 0;  // 0 = none
  bool SecurityUnknown = false;
  machine::PathStr MailboxFile;
  std::uint16_t MailQueueStatus = 9;
  TUserNames UserNames;

  // Queue blocks: the descriptor used to create the own queue, and the
  // parameter blocks of the own queue (reading) and the destination's queue
  // (writing).
  std::array<std::uint8_t, 28> MailQueueQD{};
  std::array<std::uint8_t, 16> OwnMailQueue{};
  std::array<std::uint8_t, 16> DestMailQueue{};

  // Mail transport state.
  std::uint8_t MailDest = 0;
  machine::BString<2> MailSender;
  machine::BString<79> MailSendLine;
  machine::BString<79> MailRecvBuffer;
  machine::BString<79> MailPeekBuffer;
};

// The state of this run.
TOsState& Os();

// Bit of a drive letter 'A'..'P' in a drive mask (0 for other letters).
constexpr std::uint16_t DriveBit(char letter) {
  return (letter >= 'A' && letter <= 'P') ? static_cast<std::uint16_t>(1u << (letter - 'A')) : 0;
}

}  // namespace mdos
