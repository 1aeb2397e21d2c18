#pragma once
#include <vector>

#include "engine/Ref.h"
#include "ui/Text.h"

namespace zv {

// One row of vote count labels: label k shows the count of option k of the row's vote group.
struct VotingUIElements {
  std::vector<Ref<RichTextLabel>> Element;
};

}  // namespace zv
