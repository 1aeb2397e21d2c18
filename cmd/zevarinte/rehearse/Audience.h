#pragma once
#include <vector>

namespace zv::rehearse {

// Who plays the audience: phones 0 to drawn - 1 as whole app processes that draw their frames,
// the others as light phones (nothing drawn) in processes of at most perProcess phones each,
// as evenly filled as they can be. Each process follows the console's clock in a slot of its own.
struct Audience {
  struct Group {
    int first = 0;  // the group's first phone
    int count = 0;
  };
  int phones = 0;
  int drawn = 0;
  std::vector<Group> lightGroups;

  static Audience plan(int phones, int drawn, int perProcess);
  // The processes that follow the console's clock: one a drawn phone, one a light group.
  int followers() const { return drawn + static_cast<int>(lightGroups.size()); }
};

}  // namespace zv::rehearse
