/*
 * Checks how a command line of the fleet program becomes a FleetOptions: defaults, core lists,
 * arguments for the server, remote targets, timed commands and refusals. Each test sends its
 * arguments through the parse helper, which adds a fixed program path, and then compares fields or
 * expects a UsageError.
 */
#include <gtest/gtest.h>

#include <thread>

#include "bench/fleet/FleetOptions.h"

namespace zv::fleet {
namespace {

// The path counts too: the default server binary is expected in the same folder as this program.
FleetOptions parse(std::vector<std::string> args) { return FleetOptions::parse(args, "/opt/zv/bin/zevarinte-fleet"); }

int cores() { return static_cast<int>(std::thread::hardware_concurrency()); }

TEST(FleetOptions, TheLoadRunsOnTheCoresTheServerAndItsRedisLeaveFree) {
  // The lists below name cores 0 to 3. hardware_concurrency may return 0 when it cannot tell, and
  // that skips the test as well.
  if (cores() < 4) GTEST_SKIP() << "needs 4 cores";
  auto options = parse({"--server-cores", "0", "--redis-cores", "2"});
  ASSERT_EQ(options.loadCores.size(), static_cast<std::size_t>(cores() - 2));
  EXPECT_EQ(options.loadCores[0], 1);
  EXPECT_EQ(options.loadCores[1], 3);
  EXPECT_EQ(parse({"--server-cores", "1-2", "--load-cores", "0,3"}).loadCores, (std::vector<int>{0, 3}));
  EXPECT_EQ(parse({}).serverBinary, "/opt/zv/bin/zevarinte-server");
}

TEST(FleetOptions, WhatFollowsTheDoubleDashGoesToTheServer) {
  auto options = parse({"--stores", "redis,memory", "--", "--verbose", "--phones"});
  EXPECT_EQ(options.stores, (std::vector<StoreKind>{StoreKind::Redis, StoreKind::Memory}));
  EXPECT_EQ(options.serverArguments, (std::vector<std::string>{"--verbose", "--phones"}));
  // Still the default, so the --phones after the double dash was passed on and not read as an
  // option here.
  EXPECT_EQ(options.phones, 5000);
}

TEST(FleetOptions, AnotherDeploymentIsATargetWithPhoneHostsAndTimedFaults) {
  auto options = parse({"--target", "10.99.0.2:8080", "--console", "10.99.0.11:8080", "--phone-hosts", "p1,p2",
                        "--at", "12.5:kill -9 $(cat pid)", "--at", "3:echo a:b"});
  ASSERT_TRUE(options.target && options.console);
  EXPECT_EQ(options.target->host, "10.99.0.2");
  EXPECT_EQ(options.target->port, 8080);
  EXPECT_EQ(options.console->host, "10.99.0.11");
  EXPECT_EQ(options.phoneHosts, (std::vector<std::string>{"p1", "p2"}));
  ASSERT_EQ(options.commands.size(), 2u);
  // Commands keep the order they were given in, not that of their times: 12.5 stays ahead of 3.
  EXPECT_DOUBLE_EQ(options.commands[0].at, 12.5);
  EXPECT_EQ(options.commands[0].command, "kill -9 $(cat pid)");
  // Only the first colon parts the time from the command, so 3:echo a:b leaves a:b whole.
  EXPECT_EQ(options.commands[1].command, "echo a:b");
  EXPECT_TRUE(options.serverCores.empty()) << "no server of its own to pin";
}

TEST(FleetOptions, PhonesSendTheirIdsUnlessToldOtherwise) {
  EXPECT_EQ(parse({}).phoneIds, std::vector<bool>{true});
  EXPECT_EQ(parse({"--phone-ids", "off"}).phoneIds, std::vector<bool>{false});
  EXPECT_EQ(parse({"--phone-ids", "both"}).phoneIds, (std::vector<bool>{false, true})) << "today's first, then with ids";
  EXPECT_THROW(parse({"--phone-ids", "yes"}), UsageError);
}

TEST(FleetOptions, ABadCommandLineIsAUsageError) {
  // Some entries are well formed and fail for the company they keep: --phone-hosts p1 has no
  // --target beside it, and --find-max has one.
  const std::vector<std::vector<std::string>> bad{
      {"--phones", "0"},       {"--phones", "12x"},        {"--seconds", "2"},   {"--p99-limit"},
      {"--stores", "disk"},    {"--stores", ","},          {"--server-cores", "99999"},
      {"--load-cores", "3-1"}, {"--seed", "-1"},           {"--frobnicate"},
      {"--target", "host"},    {"--target", "h:0"},        {"--target", ":80"},  {"--console", "h:1"},
      {"--phone-hosts", "p1"}, {"--target", "h:1", "--find-max"},                {"--at", "soon:ls"},
      {"--at", "5:"},          {"--at", "-1:ls"}};
  for (const auto& args : bad) {
    // An entry may be a lone option, such as --p99-limit without its value, so args[1] is read
    // only where it exists.
    EXPECT_THROW(parse(args), UsageError) << args[0] << " " << (args.size() > 1 ? args[1] : "");
  }
}

}  // namespace
}  // namespace zv::fleet
