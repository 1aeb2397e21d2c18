#pragma once
#include <string>

namespace zv {

// This phone's vote in one vote group, as far as it knows: the screen shows a vote as cast only
// once the server has counted it.
struct OwnVote {
  enum class Delivery {
    Sending,      // on its way, or waiting to be sent again
    Counted,      // the server answered "OK"
    Undelivered,  // the vote closed (or the server refused it) before it was counted
    SeatNeeded,   // the show counts one vote per seat: it waits for the ticket's seat code
    SeatRefused,  // the server refused the seat code sent: it waits for the code scanned again
  };
  std::string Key;  // the option's counter key
  Delivery State = Delivery::Sending;
};

}  // namespace zv
