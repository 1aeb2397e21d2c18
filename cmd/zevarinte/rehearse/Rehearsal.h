#pragma once
#include <string>
#include <vector>

namespace zv::rehearse {

// zevarinte rehearse: a whole show on this machine, in one command (see RehearseOptions).
// Exit codes: 0 consistent; 1 inconsistent; 2 bad command line; 3 a program died or would not
// start (the report says which); 130 interrupted.
int runRehearse(const std::vector<std::string>& args);

}  // namespace zv::rehearse
