#pragma once

namespace zv::showserver {

// How the server counts votes, from its command line.
struct VotePolicy {
  bool needPhone = false;  // a vote without a phone id is refused instead of counted
};

}  // namespace zv::showserver
