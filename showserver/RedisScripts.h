#pragma once
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "showserver/Change.h"

namespace zv::showserver {

// The EVAL command that makes a change in Redis atomically: the change itself, the next sequence
// number, and its publication on the change channel. The script answers the sequence number (or
// an error reply, and then changes nothing).
std::vector<std::string> redisWriteCommand(const Change& change);

// The reply of a voter's vote that had already counted in its group: nothing changed.
inline constexpr std::string_view kAlreadyCountedReply = "COUNTED";

// A script answering {sequence, status, clue list, wait, votes hash, voted hash} as one
// consistent picture.
std::vector<std::string_view> redisSnapshotCommand();

// The EVAL command that reports the phones a server saw and answers the phones every server saw
// within the window.
std::vector<std::string> redisPresenceCommand(std::chrono::milliseconds window, const std::vector<std::string>& phones);

}  // namespace zv::showserver
