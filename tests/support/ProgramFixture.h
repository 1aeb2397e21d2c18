#pragma once
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <string>

#include "showserver/ChildProcess.h"
#include "showserver/HttpClient.h"

namespace zv::test {

// What a test of the real programs starts with: a temporary folder, a real zevarinte-server on a
// free loopback port (its log in the folder as server.log), the HTTP client that asks it, and
// programs that draw offscreen and play into no audio device.
class ProgramFixture : public ::testing::Test {
 protected:
  explicit ProgramFixture(std::vector<std::string> serverArgs = {"--memory"});

  // A file or folder of that name in the test's folder.
  std::string path(const std::string& name) const;
  std::string serverLog() const { return path("server.log"); }
  // Asks the server (the query after "?"); the body, which a transport failure fails the test on.
  std::string ask(const std::string& query);
  // The same, read as JSON (a discarded value when the body is none).
  nlohmann::json query(const std::string& query);

  showserver::testing::TempFolder folder;
  showserver::testing::ServerProcess server;
  showserver::testing::HttpClient http;
};

}  // namespace zv::test
