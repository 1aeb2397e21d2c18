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
  };
  std::string Key;  // the option's counter key
  Delivery State = Delivery::Sending;
};

}  // namespace zv
