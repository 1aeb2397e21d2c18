/*
 * Starts a server for a program test in a temporary folder, with SDL set up to run headless, and
 * offers shortcuts for file paths and API questions.
 */
#include "support/ProgramFixture.h"

#include <filesystem>

#include "support/ProgramRun.h"

namespace zv::test {

ProgramFixture::ProgramFixture(std::vector<std::string> serverArgs)
    : server(std::move(serverArgs), (std::filesystem::path(folder.path()) / "server.log").string()) {
  useHeadlessSdl();
}

std::string ProgramFixture::path(const std::string& name) const {
  return (std::filesystem::path(folder.path()) / name).string();
}

std::string ProgramFixture::ask(const std::string& query) {
  auto reply = http.get(server.url() + "?" + query);
  // Non-fatal: after a transport error the body is still returned to the caller.
  EXPECT_FALSE(reply.transportError) << query;
  return reply.body;
}

// With exceptions off, an answer that is not JSON gives a discarded value instead of throwing.
nlohmann::json ProgramFixture::query(const std::string& query) { return nlohmann::json::parse(ask(query), nullptr, false); }

}  // namespace zv::test
