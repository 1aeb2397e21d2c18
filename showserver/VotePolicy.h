#pragma once

namespace zv::showserver {

class SeatTickets;

// How the server counts votes, from its command line.
struct VotePolicy {
  bool needPhone = false;  // a vote without a phone id is refused instead of counted
  // One vote per seat: a vote counts only with a valid seat code, once per seat and group.
  const SeatTickets* seats = nullptr;
};

}  // namespace zv::showserver
