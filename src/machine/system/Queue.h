#pragma once
// Named system queues shared by every process of the machine (one file per
// queue in the machine directory, under a lock; they survive the processes
// that made them). The calls never wait.
//
// Blocks as the system defines them (offsets in SysdatLayout.h):
//  queue descriptor (28 bytes): name at 06h, message length 0Eh, count 10h;
//  parameter block (16 bytes): queue id 00h..05h (filled by Q_Open), buffer
//  offset 06h (unused here: the buffer is passed), name 08h..0Fh.
// Codes: 0 ok, 7 no free descriptor (too many queues), 8 no queue buffer
// (message length or count 0 or too large), 9 no such queue, 10 queue in
// use (Q_Make of an existing queue with other sizes), 13 no access (the
// block was not opened, or the buffer is shorter than a message), 14 empty,
// 15 full.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace machine {

std::uint16_t Q_Make(std::span<const std::uint8_t> qd);
std::uint16_t Q_Open(std::span<std::uint8_t> qpb);
// Copies the oldest message into buffer (which holds at least the queue's
// message length) and removes it. writerStation, when given, receives the
// station of the console whose process wrote the message (-1 when that
// process had no console): what the system knows of the sender, whatever
// the message's text claims.
std::uint16_t Q_CRead(std::span<std::uint8_t> qpb, std::span<std::uint8_t> buffer, int* writerStation = nullptr);
// As Q_CRead, but the message stays in the queue.
std::uint16_t Q_CPeek(std::span<std::uint8_t> qpb, std::span<std::uint8_t> buffer, int* writerStation = nullptr);
// Appends one message (the queue's message length taken from the start of
// message; a shorter message is padded with zeros).
std::uint16_t Q_CWrite(std::span<std::uint8_t> qpb, std::span<const std::uint8_t> message);

// Admin and tests: the queues of the machine and their fill state.
struct TQueueInfo {
  std::string name;              // 8 bytes as stored
  std::uint16_t msgLen = 0;
  std::uint16_t msgCount = 0;
  std::uint16_t waiting = 0;
};
std::vector<TQueueInfo> ListQueues();
// Removes a queue (admin); 9 when there is none.
std::uint16_t Q_Delete(const std::string& name8);

constexpr std::uint16_t kMaxQueues = 64;
constexpr std::uint16_t kMaxQueueMsgLen = 4096;
constexpr std::uint16_t kMaxQueueMsgCount = 256;

}  // namespace machine
