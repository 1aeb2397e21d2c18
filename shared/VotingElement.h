#pragma once
#include <cstdint>
#include <string>

namespace zv {

// One option of a vote.
struct VotingElement {
  std::string VotableDBField;  // server counter key; a URL-safe token, sent unencoded
  std::string VotableName;     // shown on the phone
  std::string VotableSprite;   // picture, a path in the asset store
  std::int32_t Result = 0;     // latest count received for the key
};

}  // namespace zv
