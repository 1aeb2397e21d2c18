#pragma once
#include <string>
#include <vector>

#include "shared/VotingElement.h"

namespace zv {

// One vote question with its options, in display order.
struct VotingGroup {
  std::string Question;
  std::vector<VotingElement> Element;
};

}  // namespace zv
