/*
 * Checks how the server address is chosen and validated: a command line flag wins over the
 * environment variable, which wins over the built-in default. The configure call stores the result
 * in a static that outlives a single test and hands back the arguments it did not use, while a
 * separate function reads the environment without storing anything. The fixture therefore clears
 * both the variable and the static around the tests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "server/Globals.h"

namespace zv {
namespace {

class GlobalsTest : public ::testing::Test {
 protected:
  // A value exported in the shell that runs the suite would otherwise replace the default these
  // tests expect.
  void SetUp() override { unsetenv("ZEVARINTE_SERVER_URL"); }
  void TearDown() override {
    unsetenv("ZEVARINTE_SERVER_URL");
    Globals::SERVER_URL = std::string(Globals::kDefaultServerUrl);
  }
};

TEST_F(GlobalsTest, TheServerUrlComesFromTheFlagOverTheEnvironmentOverTheDefault) {
  EXPECT_EQ(Globals::serverUrlFromEnvironment(), "http://127.0.0.1:8080/server/index.php");
  // Arguments that do not concern the address come back unchanged and in order, for the caller to
  // parse.
  EXPECT_EQ(Globals::configure({"--voting", "v.json"}), (std::vector<std::string>{"--voting", "v.json"}));
  EXPECT_EQ(Globals::SERVER_URL, "http://127.0.0.1:8080/server/index.php");

  setenv("ZEVARINTE_SERVER_URL", "http://show.example:8081/server/index.php", 1);
  EXPECT_EQ(Globals::serverUrlFromEnvironment(), "http://show.example:8081/server/index.php");
  Globals::configure({});
  EXPECT_EQ(Globals::SERVER_URL, "http://show.example:8081/server/index.php");

  // The variable is still set here, so this also shows the flag winning over it. The flag and its
  // value are both taken out, leaving a and b.
  EXPECT_EQ(Globals::configure({"a", "--server-url", "https://10.0.0.5/server/index.php", "b"}),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Globals::SERVER_URL, "https://10.0.0.5/server/index.php");
  // The brackets belong to an IPv6 address, whose own colons must not be taken for the start of
  // the port.
  Globals::configure({"--server-url=http://[::1]:9000/server/index.php"});
  EXPECT_EQ(Globals::SERVER_URL, "http://[::1]:9000/server/index.php");
}

TEST_F(GlobalsTest, UnusableUrlsAreRefusedWithAReason) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  // An address without a scheme is refused even if host and port are fine, and three slashes in a
  // row leave the host empty.
  const Case cases[] = {
      {{"--server-url"}, "needs a URL"},
      {{"--server-url", "ftp://host/server/index.php"}, "not an http"},
      {{"--server-url", "127.0.0.1:8080/server/index.php"}, "not an http"},
      {{"--server-url=http:///server/index.php"}, "names no host"},
      {{"--server-url", "http://host/server/index.php?x=1"}, "query"},
      {{"--server-url", "http://host/server/index .php"}, "blanks"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_THAT([&] { Globals::configure(c.args); },
                ::testing::ThrowsMessage<std::invalid_argument>(::testing::HasSubstr(c.reason)));
    EXPECT_EQ(Globals::SERVER_URL, Globals::kDefaultServerUrl) << "a refused URL changes nothing";
  }
}

TEST_F(GlobalsTest, ABadEnvironmentValueIsReportedByConfigureAndNotUsed) {
  setenv("ZEVARINTE_SERVER_URL", "show-server:8080", 1);
  // Reading the variable falls back to the default without an error. It is configure that throws,
  // so a bad value is noticed at startup.
  EXPECT_EQ(Globals::serverUrlFromEnvironment(), Globals::kDefaultServerUrl);
  EXPECT_THROW(Globals::configure({}), std::invalid_argument);
}

}  // namespace
}  // namespace zv
