#pragma once
// System queues and the mail transport between stations: queue names, the
// queue blocks and calls, the send line, receiving, and the mail indicator.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "mdos/OsState.h"

namespace mdos {

inline constexpr std::uint16_t kMailMsgLen = 80;
inline constexpr std::uint16_t kMailMsgCount = 2;
inline constexpr std::size_t kMailLineLimit = 75;  // a character is accepted up to this length

using TQueueDescriptor = std::array<std::uint8_t, 28>;
using TQueueBlock = std::array<std::uint8_t, 16>;
using TMailMessage = std::array<std::uint8_t, kMailMsgLen>;

// "MMAIL" and the station in two digits, padded with blanks to 8 bytes.
std::string MailQueueName(unsigned station);

// The text written for a queue error that is not an expected outcome:
// call name, BEL, " error: ", the code's text, CR LF.
std::string QueueErrorText(std::string_view callName, std::uint16_t code);
// Writes QueueErrorText to standard output and returns code.
std::uint16_t QueueErrorReport(std::string_view callName, std::uint16_t code);

// The queue calls; each returns 0 or the system's code, reporting the
// unexpected ones.
std::uint16_t Q_Make(std::string_view name8, std::uint16_t length, std::uint16_t count, TQueueDescriptor& qd);
std::uint16_t Q_Open(unsigned station, TQueueBlock& block);
// writerStation, when given, receives the station the system says wrote the
// message (-1 unknown).
std::uint16_t Q_CRead(TMailMessage& buffer, bool peek, TQueueBlock& block, int* writerStation = nullptr);
std::uint16_t Q_CWrite(const TMailMessage& message, TQueueBlock& block);

// Message bytes of a text (length byte, text, zeros) and the text back.
TMailMessage MailMessageOf(std::string_view text);
std::string MailTextOf(const TMailMessage& message);

// Opens the own station's queue, creating it unless `noCreate`; sets
// os.MailQueueStatus.
void OpenOwnMailQueue(TOsState& os, bool noCreate);

std::uint16_t OpenDestQueue(unsigned station);
std::uint16_t SendMailLine();
bool ReceiveMail();

// The own station's number as a send-line prefix: right-aligned in two
// columns (three digits from 100) and one blank.
std::string MailPrefix(unsigned station);
// A received line with its sender prefix replaced by the prefix of the
// station that really wrote it, so that no copy can speak for another
// station; unchanged when the writer is unknown (-1) or the prefix is true.
std::string VerifiedMailText(std::string_view text, int writerStation);
// Whether the line accepts one more typed character c.
bool MailAcceptsChar(std::string_view line, char c);

// The chat with a destination station starts: true when its queue exists.
bool StartMailChat(unsigned destination);
// A typed character (ignored when not accepted) and Backspace.
void TypeMailChar(char c);
void MailBackspace();
// Enter: sends the line with CR LF; on success the line restarts with the
// prefix, on failure it is kept for another try. Returns the send's code.
std::uint16_t SendTypedMailLine();

// The indicator from its inputs (see MailIndicator).
std::string MailIndicatorOf(bool foreground, bool messageWaiting, bool mailboxNotEmpty);
// ">>Mail<<" when a message waits in the own queue, the mailbox marker when
// the user's mailbox file is not empty, empty in the background.
std::string MailIndicator();

// The user's mailbox file in the system directory; empty without security.
machine::PathStr MailboxPathOf(const TOsState& os);
void MailboxPath();

}  // namespace mdos
