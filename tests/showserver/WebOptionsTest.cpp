// The web folder's and TLS's flags of zevarinte-server's command line.
#include <gtest/gtest.h>

#include "cmd/zevarinte-server/ServerOptions.h"

namespace zv::showserver {
namespace {

// Stands in for the environment lookup and finds nothing, so variables set on the machine cannot
// change a result.
std::optional<std::string> noEnvironment(const char*) { return std::nullopt; }

TEST(ServerOptionsParse, WebAndTlsFlags) {
  auto plain = ServerOptions::parse({"--memory"}, noEnvironment);
  // An empty string is how an option that was not given shows.
  EXPECT_TRUE(plain.web.empty());
  EXPECT_TRUE(plain.tlsCertificate.empty());
  EXPECT_TRUE(plain.plainHost.empty());

  // Mixes both spellings, the value as the next argument and after "=". The brackets only part an
  // IPv6 host from its port: "[::]:8080" becomes host "::" and port 8080.
  auto all = ServerOptions::parse({"--memory", "--web", "/srv/app", "--listen", "0.0.0.0:8443", "--tls-cert=/c.pem",
                                   "--tls-key", "/k.pem", "--listen-plain", "[::]:8080"},
                                  noEnvironment);
  EXPECT_EQ(all.web, "/srv/app");
  EXPECT_EQ(all.port, 8443);
  EXPECT_EQ(all.tlsCertificate, "/c.pem");
  EXPECT_EQ(all.tlsKey, "/k.pem");
  EXPECT_EQ(all.plainHost, "::");
  EXPECT_EQ(all.plainPort, 8080);

  // An empty value is refused like a missing one, half a TLS pair like a plain listener without
  // TLS, and "8080" because it names no host.
  const std::vector<std::vector<std::string>> bad = {
      {"--web"},
      {"--web="},
      {"--tls-cert", "/c.pem"},
      {"--tls-key", "/k.pem"},
      {"--tls-cert=", "--tls-key", "/k.pem"},
      {"--listen-plain", "127.0.0.1:8080"},
      {"--tls-cert", "/c.pem", "--tls-key", "/k.pem", "--listen-plain", "8080"},
      {"--tls-cert", "/c.pem", "--tls-key", "/k.pem", "--listen-plain"},
  };
  for (auto args : bad) {
    // The loop works on a copy so that --memory can go in front; that flag parses alone above, so
    // the refusal comes from the flags under test.
    args.insert(args.begin(), "--memory");
    EXPECT_THROW(ServerOptions::parse(args, noEnvironment), UsageError) << ::testing::PrintToString(args);
  }
}

}  // namespace
}  // namespace zv::showserver
