#pragma once
#include <string>
#include <vector>

namespace zv {

// zevarinte tester [--server URL] [--voting FILE] [--headless] [--input FILE] [--run-for S]
//                  [--screenshot-at T:FILE]... [--screenshot FILE]
// The server test console: a window of buttons bound to a ServerTester; headless with a script
// of taps on a virtual clock (log on standard output), PNG screenshots with no display.
int runTester(const std::vector<std::string>& args);

}  // namespace zv
