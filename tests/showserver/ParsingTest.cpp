/*
 * Pins down which texts the server's parsers accept, what they turn them into and what they
 * refuse: query strings, clue sets, host and port pairs, operator networks, Redis addresses and
 * command lines. Most tests walk a table of accepted texts with their expected values, then a list
 * of texts that must be refused. Query::parse refuses with an empty result and an error string,
 * while the others throw std::invalid_argument, or UsageError for command lines. The tests share
 * no state; the clue tests read the asset folder or files written to a temporary one.
 */
#include <gtest/gtest.h>

#include <boost/asio/ip/address.hpp>
#include <fstream>

#include "showserver/ChildProcess.h"
#include "showserver/ClueSet.h"
#include "showserver/HostPort.h"
#include "showserver/OperatorNetworks.h"
#include "showserver/Query.h"
#include "showserver/RedisConnection.h"
#include "cmd/zevarinte-server/ServerOptions.h"

namespace zv::showserver {
namespace {

TEST(QueryParse, FirstWordIsTheOperationThenParameters) {
  std::string error;
  // The last argument limits the parameters. This text has four, key, value, flag and x, because
  // the empty part between the two ampersands is not counted; a limit of 4 therefore passes and 3
  // fails below.
  auto query = Query::parse("send_data&key=STATUS&value=VOTING1&flag&&x=a=b", error, 4);
  ASSERT_TRUE(query) << error;
  EXPECT_EQ(query->operation(), "send_data");
  EXPECT_EQ(query->param("key"), "STATUS");
  EXPECT_EQ(query->param("value"), "VOTING1");
  // A name without an equals sign is present with an empty value, unlike a missing name, which
  // gives no value at all.
  EXPECT_EQ(query->param("flag"), "");
  // Only the first equals sign separates name from value, so later ones stay in the value.
  EXPECT_EQ(query->param("x"), "a=b");
  EXPECT_FALSE(query->param("missing"));
  EXPECT_FALSE(Query::parse("send_data&key=STATUS&value=VOTING1&flag&&x=a=b", error, 3));
  EXPECT_NE(error.find("too many parameters"), std::string::npos) << error;
  EXPECT_TRUE(Query::parse("get_value&&&&key=STATUS&&", error, 1)) << "empty parts are no parameters";
}

TEST(ClueSetParse, NumbersAndRanges) {
  struct Case {
    const char* text;
    const char* described;
    std::vector<std::int32_t> in, out;
  };
  // Touching ranges merge, so 1-17 and 18-44 are described as 1-44. Spaces, newlines and commas
  // all separate, and the repeated 9 counts once, giving 3. The last range has 2147483648 members,
  // one more than a 32-bit signed integer holds, so the total needs a wider type.
  const Case cases[] = {
      {"1-44", "44 clues: 1-44", {1, 7, 44}, {0, 45, -1}},
      {"1-17, 18-44", "44 clues: 1-44", {17, 18}, {45}},
      {"7 9\n12,9", "3 clues: 7,9,12", {7, 9, 12}, {8, 10, 11, 13}},
      {"5", "1 clue: 5", {5}, {4, 6}},
      {"0-2147483647", "2147483648 clues: 0-2147483647", {0, 2147483647}, {-1}},
  };
  for (const auto& [text, described, in, out] : cases) {
    ClueSet set = ClueSet::parse(text);
    EXPECT_EQ(set.describe(), described) << text;
    for (auto number : in) EXPECT_TRUE(set.contains(number)) << number << " in " << text;
    for (auto number : out) EXPECT_FALSE(set.contains(number)) << number << " in " << text;
  }
  // The numbers come out ascending whatever the order written, and the argument caps how many: 10
  // leaves all four here, while 3 takes the first three of a million below.
  EXPECT_EQ(ClueSet::parse("3-5,1").numbers(10), (std::vector<std::int32_t>{1, 3, 4, 5}));
  EXPECT_EQ(ClueSet::parse("1-1000000").numbers(3), (std::vector<std::int32_t>{1, 2, 3}));
  // Separators alone are refused like an empty text, and 2147483648 is one past the largest clue
  // number.
  for (auto bad : {"", " , ", "x", "1-", "-3", "5-2", "1.5", "2147483648", "1-44x"}) {
    EXPECT_THROW(ClueSet::parse(bad), std::invalid_argument) << '"' << bad << '"';
  }
}

TEST(ClueSetLoad, TheShowsCluesFolderAFileOrRanges) {
  ClueSet authored = ClueSet::load(std::string(ZEVARINTE_ASSET_DIR) + "/Clues");
  // Tied to the asset folder's contents: adding or removing a clue file there changes this text.
  EXPECT_EQ(authored.describe(), "44 clues: 1-44");
  EXPECT_EQ(ClueSet::load("2-4").describe(), "3 clues: 2-4");
  EXPECT_THROW(ClueSet::load(std::string(ZEVARINTE_ASSET_DIR) + "/Textures"), std::invalid_argument);
}

// Only files named N.json, N written without leading zeros, name a clue.
TEST(ClueSetLoad, AFolderNamesItsCluesByFileName) {
  testing::TempFolder folder;
  // Only 3.json and 12.json count. The others are skipped without an error: a leading zero, a stem
  // that is no number, another extension, an empty stem and a further suffix.
  for (const char* name : {"3.json", "12.json", "07.json", "x.json", "4.txt", ".json", "5.json.bak"}) {
    std::ofstream(folder.path() + "/" + name) << "{}";
  }
  EXPECT_EQ(ClueSet::load(folder.path()).describe(), "2 clues: 3,12");
  // A plain file is read as numbers and ranges, here one per line.
  std::ofstream(folder.path() + "/numbers") << "1-3\n9\n";
  EXPECT_EQ(ClueSet::load(folder.path() + "/numbers").describe(), "4 clues: 1-3,9");
}

// A file that looks like a clue but names none, and a folder that is not there, are refused by
// name rather than read as something else.
TEST(ClueSetLoad, ASignedClueFileOrAMissingFolderIsRefusedByName) {
  testing::TempFolder folder;
  for (const char* name : {"3.json", "-5.json"}) std::ofstream(folder.path() + "/" + name) << "{}";
  // Returns the refusal's text, or "accepted" if nothing was thrown, so an unexpected success
  // shows up as a mismatch. Exceptions of other types pass through and fail the test.
  const auto message = [](const std::string& source) {
    try {
      ClueSet::load(source);
    } catch (const std::invalid_argument& e) {
      return std::string(e.what());
    }
    return std::string("accepted");
  };
  // The valid 3.json beside it does not help: one signed name refuses the whole folder instead of
  // being skipped like x.json in the test above.
  EXPECT_EQ(message(folder.path()), "clue folder " + folder.path() +
                                        ": -5.json names no clue (clue files are N.json, N from 1, no sign or leading zero)");
  const std::string nor = " (nor numbers and ranges such as 1-17,18-44)";
  EXPECT_EQ(message(folder.path() + "/Clues"), "no clue folder or file " + folder.path() + "/Clues" + nor);
  EXPECT_EQ(message("assets/Cluez"), "no clue folder or file assets/Cluez" + nor);
  // Text that is neither an existing path nor valid ranges gets a message covering both readings.
  EXPECT_EQ(message("1-5,x"), "no clue folder or file 1-5,x" + nor);
  EXPECT_EQ(message("5-1"), "range '5-1' runs backwards");  // numbers are still read as numbers
}

TEST(HostPortParse, Table) {
  struct Case {
    const char* text;
    const char* host;
    int port;  // -1: none
  };
  // Square brackets are taken off the host, and port 0 is a real port, distinct from none. An IPv6
  // address with a port needs the brackets, so ::1:80 is among the refused texts below.
  for (const auto& [text, host, port] : {Case{"127.0.0.1:8080", "127.0.0.1", 8080}, Case{"localhost", "localhost", -1},
                                         Case{"[::1]:0", "::1", 0}, Case{"[::]", "::", -1}, Case{"h:65535", "h", 65535}}) {
    HostPort parsed = HostPort::parse(text);
    EXPECT_EQ(parsed.host, host) << text;
    EXPECT_EQ(parsed.port ? *parsed.port : -1, port) << text;
  }
  for (auto bad : {"h:", "h:x", "h:65536", "h:-1", "::1:80", "[::1", "[::1]x"}) {
    EXPECT_THROW(HostPort::parse(bad), std::invalid_argument) << bad;
  }
  // Brackets go back on when an IPv6 host is written into a URL.
  EXPECT_EQ((HostPort{"::1", {}}.urlHost()), "[::1]");
}

TEST(OperatorNetworksMatch, Table) {
  struct Case {
    std::vector<std::string> cidrs;
    const char* address;
    bool operatorAddress;
  };
  const std::vector<std::string> loopback;  // empty: the default
  const Case cases[] = {
      {loopback, "127.0.0.1", true},
      {loopback, "127.255.0.9", true},
      {loopback, "::1", true},
      {loopback, "::ffff:127.0.0.1", true},
      {loopback, "10.0.0.1", false},
      {loopback, "::2", false},
      {loopback, "128.0.0.1", false},
      {{"192.168.1.0/24"}, "192.168.1.77", true},
      {{"192.168.1.0/24"}, "192.168.2.1", false},
      {{"192.168.1.0/24"}, "127.0.0.1", false},
      {{"10.0.0.5"}, "10.0.0.5", true},
      {{"10.0.0.5"}, "10.0.0.6", false},
      {{"0.0.0.0/0"}, "8.8.8.8", true},
      {{"fd00::/8", "10.0.0.0/8"}, "fd12::1", true},
      {{"fd00::/8", "10.0.0.0/8"}, "::ffff:10.1.2.3", true},
      {{"fd00::/8", "10.0.0.0/8"}, "fe80::1", false},
      // IPv4 networks written in their IPv6-mapped form match IPv4 clients however they arrive.
      {{"::ffff:10.0.0.0/104"}, "::ffff:10.1.2.3", true},
      {{"::ffff:10.0.0.0/104"}, "10.1.2.3", true},
      {{"::ffff:10.0.0.0/104"}, "11.0.0.1", false},
      {{"::ffff:192.168.1.5"}, "::ffff:192.168.1.5", true},
      {{"::ffff:192.168.1.5"}, "192.168.1.5", true},
      // Link-local clients arrive with their interface's scope; the network is written without one.
      {{"fe80::/10"}, "fe80::1%1", true},
      {{"fe80::/10"}, "fec0::1%1", false},
      {{"fe80::1%1"}, "fe80::1%1", true},
      {{"fe80::1%1"}, "fe80::1%2", false},
  };
  for (const auto& [cidrs, address, expected] : cases) {
    auto networks = cidrs.empty() ? OperatorNetworks::loopback() : OperatorNetworks::parse(cidrs);
    EXPECT_EQ(networks.contains(boost::asio::ip::make_address(address)), expected) << address << " in " << networks.describe();
  }
  for (auto bad : {"10.0.0.0/33", "nonsense", "10.0.0.1/8", "10.0.0.0/", "::1/129"}) {
    EXPECT_THROW(OperatorNetworks::parse({bad}), std::invalid_argument) << bad;
  }
}

TEST(RedisAddressParse, Table) {
  struct Case {
    const char* url;
    const char* host;
    int port;
    int database;
  };
  for (const auto& [url, host, port, database] :
       {Case{"redis://127.0.0.1:7000", "127.0.0.1", 7000, 0}, Case{"redis://localhost", "localhost", 6379, 0},
        Case{"redis://h:1/3", "h", 1, 3}, Case{"redis://[::1]:6380/", "::1", 6380, 0}, Case{"redis://", "127.0.0.1", 6379, 0}}) {
    RedisAddress address = RedisAddress::parse(url);
    EXPECT_EQ(address.host, host) << url;
    EXPECT_EQ(address.port, port) << url;
    EXPECT_EQ(address.database, database) << url;
  }
  // The scheme is required, port and database must be numbers, and a URL carrying a password is
  // refused.
  for (auto bad : {"http://h:1", "127.0.0.1:6379", "redis://h:x", "redis://h/db", "redis://:secret@h"}) {
    EXPECT_THROW(RedisAddress::parse(bad), std::invalid_argument) << bad;
  }
}

// Stands in for the process environment with only HOME set, so the expected paths do not depend on
// the machine running the tests.
std::optional<std::string> fakeEnvironment(const char* name) {
  if (std::string_view(name) == "HOME") return "/home/op";
  return std::nullopt;
}

TEST(ServerOptionsParse, DefaultsAndFlags) {
  auto defaults = ServerOptions::parse({}, fakeEnvironment);
  EXPECT_EQ(defaults.host, "127.0.0.1");
  EXPECT_EQ(defaults.port, 8080);
  EXPECT_EQ(defaults.store, ServerOptions::StoreKind::Journal);
  EXPECT_EQ(defaults.data, "/home/op/.local/share/zevarinte/server");
  EXPECT_EQ(defaults.voting, std::filesystem::path(ZEVARINTE_ASSET_DIR) / "voting.json");
  EXPECT_EQ(defaults.clues, (std::filesystem::path(ZEVARINTE_ASSET_DIR) / "Clues").string());
  EXPECT_TRUE(defaults.operators.empty());
  EXPECT_EQ(defaults.threads, 0u);

  // HOME is unset in this lookup, so XDG_DATA_HOME alone is enough to settle the data folder.
  auto xdg = ServerOptions::parse({}, [](const char* name) -> std::optional<std::string> {
    return std::string_view(name) == "XDG_DATA_HOME" ? std::optional<std::string>("/xdg") : std::nullopt;
  });
  EXPECT_EQ(xdg.data, "/xdg/zevarinte/server");

  // Values may follow as the next argument or after an equals sign, and repeated --operator flags
  // add up in the order given.
  auto all = ServerOptions::parse({"--listen", "[::]:9000", "--memory", "--voting=/v.json", "--operator", "10.0.0.0/8",
                                   "--operator=::1", "--threads", "3", "--verbose", "--clues", "1-60", "--head-timeout", "4",
                                   "--connections-per-address=20"},
                                  fakeEnvironment);
  EXPECT_EQ(all.host, "::");
  EXPECT_EQ(all.port, 9000);
  EXPECT_EQ(all.store, ServerOptions::StoreKind::Memory);
  EXPECT_EQ(all.voting, "/v.json");
  EXPECT_EQ(all.operators, (std::vector<std::string>{"10.0.0.0/8", "::1"}));
  EXPECT_EQ(all.threads, 3u);
  EXPECT_TRUE(all.verbose);
  EXPECT_EQ(all.clues, "1-60");
  EXPECT_EQ(all.limits.head, std::chrono::seconds(4));
  EXPECT_EQ(all.limits.connectionsPerAddress, 20u);
  EXPECT_EQ(defaults.limits.head, std::chrono::seconds(10));
  EXPECT_EQ(defaults.limits.connectionsPerAddress, 1000u);

  auto redis = ServerOptions::parse({"--redis", "redis://h:1"}, fakeEnvironment);
  EXPECT_EQ(redis.store, ServerOptions::StoreKind::Redis);
  EXPECT_EQ(redis.redis, "redis://h:1");
  EXPECT_EQ(redis.redisReplicas, 0u);

  // Sentinels select the same Redis store kind as --redis does. Their list is kept as the text
  // given, not split into addresses.
  auto sentinel = ServerOptions::parse(
      {"--redis-sentinel", "10.0.0.1:26379,[::1]:26380", "--redis-master", "show", "--redis-replicas", "1"}, fakeEnvironment);
  EXPECT_EQ(sentinel.store, ServerOptions::StoreKind::Redis);
  EXPECT_EQ(sentinel.redisSentinels, "10.0.0.1:26379,[::1]:26380");
  EXPECT_EQ(sentinel.redisMaster, "show");
  EXPECT_EQ(sentinel.redisReplicas, 1u);
}

TEST(ServerOptionsParse, UnusableCommandLinesSayWhy) {
  // Besides missing or malformed values, these cover combinations: two stores at once, sentinels
  // without a master name or the reverse, and replicas without Redis. A sentinel also needs its
  // port, so a bare h fails.
  const std::vector<std::vector<std::string>> bad = {
      {"--listen"},           {"--listen", "8080"},      {"--listen", "h:99999"}, {"--data", "/d", "--memory"},
      {"--memory", "--redis", "redis://h"}, {"--threads", "0"}, {"--threads", "many"}, {"--head-timeout", "0"},
      {"--connections-per-address", "-1"}, {"--port", "1"},
      {"extra"},              {"--data="},
      {"--redis-sentinel", "h:26379"},                       {"--redis-master", "show"},
      {"--redis-sentinel", "h", "--redis-master", "show"},   {"--redis-sentinel", ",", "--redis-master", "show"},
      {"--redis-sentinel", "h:1", "--redis-master", ""},     {"--redis", "redis://h", "--redis-sentinel", "h:1", "--redis-master", "m"},
      {"--redis-replicas", "1"},                             {"--memory", "--redis-replicas", "1"},
      {"--redis", "redis://h", "--redis-replicas", "-1"},
  };
  for (const auto& args : bad) {
    EXPECT_THROW(ServerOptions::parse(args, fakeEnvironment), UsageError) << ::testing::PrintToString(args);
  }
  // An empty command line works with HOME set, as shown above; here no variable is set, so there
  // is nothing to derive the data folder from.
  EXPECT_THROW(ServerOptions::parse({}, [](const char*) { return std::optional<std::string>(); }), UsageError);
}

}  // namespace
}  // namespace zv::showserver
