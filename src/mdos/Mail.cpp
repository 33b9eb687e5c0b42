/*
 * Carries chat lines between stations as fixed 80-byte queue messages and works out the mail
 * indicator. OpenOwnMailQueue runs at start-up, and the status it leaves decides whether
 * ReceiveMail and MailIndicator touch the own queue. To send, StartMailChat opens the destination
 * block and puts the prefix into MailSendLine, the typing functions edit that line, and
 * SendTypedMailLine packs and writes it. Received and peeked texts pass through VerifiedMailText
 * before they are stored in the shared TOsState.
 */
#include "mdos/Mail.h"

#include "machine/Bytes.h"
#include "machine/dos/Dos.h"
#include "machine/DosError.h"
#include "machine/system/Queue.h"
#include "machine/system/SysdatLayout.h"
#include "mdos/SysCalls.h"
#include "mdos/Text.h"

namespace mdos {

namespace {

void PutName(std::span<std::uint8_t> block, std::size_t at, std::string_view name8) {
  machine::PutText(block, at, name8, 8);
}

// Reports a code unless it is the call's expected outcome.
std::uint16_t Checked(std::string_view callName, std::uint16_t code, std::uint16_t expected) {
  // The expected code is still returned, only without a message on the screen, so callers must
  // test for it themselves.
  if (code == 0 || code == expected) return code;
  return QueueErrorReport(callName, code);
}

}  // namespace

std::string MailQueueName(unsigned station) {
  std::string number = std::to_string(station);
  // Station 5 gives "MMAIL05" and one blank; station 100 already fills the eight bytes.
  if (number.size() < 2) number = "0" + number;
  return PadRight(UpperCase("MMAIL" + number), 8);
}

std::string QueueErrorText(std::string_view callName, std::uint16_t code) {
  std::string text;
  switch (code) {
    case 7: text = "No unused queue descriptors"; break;
    case 8: text = "No free queue buffer"; break;
    case 9: text = "Cannot find queue"; break;
    case 10: text = "Queue in use"; break;
    case 13: text = "No queue access"; break;
    case 14: text = "Empty Queue"; break;
    case 15: text = "Full Queue"; break;
    default: text = std::to_string(code); break;
  }
  return std::string(callName) + "\x07 error: " + text + "\r\n";
}

std::uint16_t QueueErrorReport(std::string_view callName, std::uint16_t code) {
  OsWrite(QueueErrorText(callName, code));
  return code;
}

std::uint16_t Q_Make(std::string_view name8, std::uint16_t length, std::uint16_t count, TQueueDescriptor& qd) {
  qd.fill(0);
  PutName(qd, machine::TQdOfs::Name, name8);
  machine::PutWord(qd, machine::TQdOfs::MsgLen, length);
  machine::PutWord(qd, machine::TQdOfs::MsgCount, count);
  return Checked("Q_Make", machine::Q_Make(qd), 0);
}

std::uint16_t Q_Open(unsigned station, TQueueBlock& block) {
  // The block is wiped before the call, so its earlier contents are gone even when the open fails.
  block.fill(0);
  PutName(block, machine::TQpbOfs::Name, MailQueueName(station));
  return Checked("Q_Open", machine::Q_Open(block), machine::kQErrNoSuchQueue);
}

std::uint16_t Q_CRead(TMailMessage& buffer, bool peek, TQueueBlock& block, int* writerStation) {
  std::uint16_t code =
      peek ? machine::Q_CPeek(block, buffer, writerStation) : machine::Q_CRead(block, buffer, writerStation);
  // Peeking and reading share this call name in an error text; an empty queue is a normal outcome
  // and stays silent.
  return Checked("Q_CRead", code, machine::kQErrQueueEmpty);
}

std::uint16_t Q_CWrite(const TMailMessage& message, TQueueBlock& block) {
  return Checked("Q_CWrite", machine::Q_CWrite(block, message), machine::kQErrQueueFull);
}

TMailMessage MailMessageOf(std::string_view text) {
  TMailMessage msg{};
  // One length byte and up to 79 text bytes fill the message; longer text is cut. "Hi" is stored
  // as 2, 'H', 'i' and zeros.
  std::size_t n = std::min<std::size_t>(text.size(), kMailMsgLen - 1);
  msg[0] = static_cast<std::uint8_t>(n);
  for (std::size_t i = 0; i < n; ++i) msg[i + 1] = static_cast<std::uint8_t>(text[i]);
  return msg;
}

std::string MailTextOf(const TMailMessage& message) {
  // The length byte comes from the sender, so it is limited to the buffer: a value of 200 yields
  // 79 characters.
  std::size_t n = std::min<std::size_t>(message[0], kMailMsgLen - 1);
  return std::string(reinterpret_cast<const char*>(message.data()) + 1, n);
}

void OpenOwnMailQueue(TOsState& os, bool noCreate) {
  os.MailQueueStatus = Q_Open(os.StationNo, os.OwnMailQueue);
  if (os.MailQueueStatus == machine::kQErrNoSuchQueue && !noCreate) {
    os.MailQueueStatus = Q_Make(MailQueueName(os.StationNo), kMailMsgLen, kMailMsgCount, os.MailQueueQD);
    // Q_Make fills only the descriptor. Reading works on the parameter block, so the new queue
    // must still be opened, and the status of that open is the one that counts.
    if (os.MailQueueStatus == 0) os.MailQueueStatus = Q_Open(os.StationNo, os.OwnMailQueue);
  }
}

std::uint16_t OpenDestQueue(unsigned station) { return Q_Open(station, Os().DestMailQueue); }

std::uint16_t SendMailLine() { return Q_CWrite(MailMessageOf(Os().MailSendLine), Os().DestMailQueue); }

bool ReceiveMail() {
  // Without a usable own queue the mail functions are off for the run.
  if (Os().MailQueueStatus != 0) return false;
  TMailMessage buffer{};
  int writer = -1;
  // This read takes the message out of the queue, unlike the peek in MailIndicator.
  if (Q_CRead(buffer, false, Os().OwnMailQueue, &writer) != 0) return false;
  Os().MailRecvBuffer = VerifiedMailText(MailTextOf(buffer), writer);
  return true;
}

std::string MailPrefix(unsigned station) {
  std::string number = std::to_string(station);
  // Station 5 gives " 5 ", 12 gives "12 " and 100 gives "100 ".
  if (number.size() < 2) number = " " + number;
  return number + " ";
}

std::string VerifiedMailText(std::string_view text, int writerStation) {
  if (writerStation < 0) return std::string(text);
  std::string truePrefix = MailPrefix(static_cast<unsigned>(writerStation));
  if (text.substr(0, truePrefix.size()) == truePrefix) return std::string(text);
  // The claimed prefix: an optional blank, one to three digits and a blank.
  std::size_t i = text.starts_with(' ') ? 1 : 0;
  std::size_t digits = 0;
  while (i + digits < text.size() && digits < 3 && text[i + digits] >= '0' && text[i + digits] <= '9') ++digits;
  // Only a complete prefix is dropped. From writer 12, " 7 hello" has one digit at index 1 and a
  // blank at 2, so three characters go and "12 hello" results. "1234 x" has no blank after the
  // third digit and is kept whole behind the true prefix.
  std::size_t claimed = digits > 0 && i + digits < text.size() && text[i + digits] == ' ' ? i + digits + 1 : 0;
  std::string out = truePrefix + std::string(text.substr(claimed));
  // Adding a prefix to a text that had none can exceed what a message holds, so the end is cut at
  // 79 characters.
  if (out.size() > kMailMsgLen - 1) out.resize(kMailMsgLen - 1);
  return out;
}

bool MailAcceptsChar(std::string_view line, char c) {
  // Plain char may be signed; without the cast, codes from 80h up could compare as negative and be
  // refused.
  auto b = static_cast<unsigned char>(c);
  bool typeable = (b >= 0x20 && b <= 0xFE) || b == '\t' || b == 0x07;
  // A line of 75 characters takes one more; with CR LF that makes 78, which still fits the 79 text
  // bytes of a message.
  return typeable && line.size() <= kMailLineLimit;
}

bool StartMailChat(unsigned destination) {
  TOsState& os = Os();
  if (OpenDestQueue(destination) == 0) {
    os.MailDest = static_cast<std::uint8_t>(destination);
    os.MailSendLine = MailPrefix(os.StationNo);
    return true;
  }
  // Without a destination queue, the destination falls back to the own station and the send line
  // stays as it was.
  os.MailDest = os.StationNo;
  return false;
}

void TypeMailChar(char c) {
  if (MailAcceptsChar(Os().MailSendLine, c)) Os().MailSendLine += c;
}

void MailBackspace() {
  auto& line = Os().MailSendLine;
  if (!line.empty()) line.truncate(line.size() - 1);
}

std::uint16_t SendTypedMailLine() {
  TOsState& os = Os();
  os.MailSendLine += "\r\n";
  std::uint16_t code = SendMailLine();
  if (code == 0) {
    os.MailSendLine = MailPrefix(os.StationNo);
  } else if (os.MailSendLine.size() > 2) {
    // Takes the CR LF off again after a failed send; otherwise each retry would add another pair.
    os.MailSendLine.truncate(os.MailSendLine.size() - 2);
  }
  return code;
}

std::string MailIndicatorOf(bool foreground, bool messageWaiting, bool mailboxNotEmpty) {
  if (!foreground) return {};
  if (mailboxNotEmpty) return "\xB1\xB0Mail\xB0\xB1";
  if (messageWaiting) return ">>Mail<<";
  return {};
}

std::string MailIndicator() {
  TOsState& os = Os();
  // In the background neither the queue nor the disk is asked, and the peek buffer and sender keep
  // their last values.
  if (!IsForeground()) return {};
  bool waiting = false;
  if (os.MailQueueStatus == 0) {
    TMailMessage buffer{};
    int writer = -1;
    if (Q_CRead(buffer, true, os.OwnMailQueue, &writer) == 0) {
      waiting = true;
      // The sender is cut from the verified text, so it names the real writer if the system knows
      // it; station 7 gives " 7".
      os.MailPeekBuffer = VerifiedMailText(MailTextOf(buffer), writer);
      os.MailSender = os.MailPeekBuffer.view().substr(0, 2);
    } else {
      os.MailSender.clear();
    }
  }
  bool mailbox = false;
  if (!os.MailboxFile.empty()) {
    machine::TSearchRec rec;
    using machine::kAttrArchive, machine::kAttrHidden, machine::kAttrReadOnly, machine::kAttrSystem;
    constexpr std::uint8_t kAttrs = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;
    // An existing mailbox file of size 0 counts as no mail.
    mailbox = machine::Dos_FindFirst(os.MailboxFile, kAttrs, rec) == 0 && rec.Size() > 0;
  }
  return MailIndicatorOf(true, waiting, mailbox);
}

machine::PathStr MailboxPathOf(const TOsState& os) {
  // Either number missing gives an empty path, which makes MailIndicator skip the file search.
  if (os.GroupNo == kNoSecurity || os.UserNo == kNoSecurity) return {};
  machine::PathStr path = os.SystemDir;
  path += "MAILBOX\\MAIL";
  path += HexByte(os.GroupNo);
  path += HexByte(os.UserNo);
  path += ".IN";
  return path;
}

void MailboxPath() { Os().MailboxFile = MailboxPathOf(Os()); }

}  // namespace mdos
