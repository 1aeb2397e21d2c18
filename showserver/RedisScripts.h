#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "showserver/Change.h"

namespace zv::showserver {

// The EVAL command that makes a change in Redis atomically: the change itself, the next sequence
// number, and its publication on the change channel. The script answers the sequence number (or
// an error reply, and then changes nothing).
std::vector<std::string> redisWriteCommand(const Change& change);

// A script answering {sequence, status, clue list, wait, votes hash} as one consistent picture.
std::vector<std::string_view> redisSnapshotCommand();

}  // namespace zv::showserver
