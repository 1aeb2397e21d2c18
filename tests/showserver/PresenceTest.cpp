/*
 * Checks the count of recently seen phones at two levels. The first four tests drive a
 * PhonePresence directly through seen() and online(), passing the time in, so none of them has to
 * sleep. The last two start real server processes and question them over HTTP through ask(), which
 * can name a phone in a request header. One uses a single server in memory, the other two servers
 * on one Redis, whose totals may take a moment to agree.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "showserver/ChildProcess.h"
#include "showserver/HttpClient.h"
#include "showserver/PhonePresence.h"
#include "showserver/RedisServer.h"

namespace zv::showserver {
namespace {

using nlohmann::json;
using namespace testing;
using namespace std::chrono_literals;
using Clock = PhonePresence::Clock;

// Pads n in hexadecimal to 32 digits, so the buffer needs 33 bytes with the terminating null: 10
// gives 31 zeros and then an "a".
std::string phoneNumber(int n) {
  char id[33];
  std::snprintf(id, sizeof id, "%032x", n);
  return id;
}

// Times are given, so the window is checked exactly, on a clock of the test's own.
TEST(PhonePresence, CountsEachPhoneSeenWithinTheLastFiveSecondsOnce) {
  PhonePresence presence;
  const Clock::time_point start{1000s};
  EXPECT_EQ(presence.online(start), 0);
  // The last of these 50 calls falls at 490 ms, and phone 1's age in the checks below runs from
  // it, not from the first call.
  for (int i = 0; i < 50; ++i) presence.seen(phoneNumber(1), start + i * 10ms);  // one phone, polling hard
  presence.seen(phoneNumber(2), start + 1s);
  EXPECT_EQ(presence.online(start + 1s), 2);
  EXPECT_EQ(presence.online(start + 4990ms), 2) << "phone 1 seen 4.5 s ago";
  EXPECT_EQ(presence.online(start + 5990ms), 1) << "phone 1 seen 5.5 s ago, phone 2 5 s ago";
  EXPECT_EQ(presence.online(start + 6500ms), 0);
  presence.seen(phoneNumber(1), start + 7s);  // back again
  EXPECT_EQ(presence.online(start + 7s), 1);
}

TEST(PhonePresence, TheWindowEndsFiveSecondsAfterTheTickAPhoneWasSeenIn) {
  PhonePresence presence;
  const Clock::time_point start{2000s};  // the start of a tick
  presence.seen(phoneNumber(1), start);
  EXPECT_EQ(presence.online(start + 4999ms), 1);
  EXPECT_EQ(presence.online(start + 5s), 0);
}

TEST(PhonePresence, APhoneSeenAgainMovesForwardAndOldPhonesAreForgotten) {
  PhonePresence presence;
  const Clock::time_point start{50s};
  for (int i = 0; i < 1000; ++i) presence.seen(phoneNumber(i), start);
  for (int second = 1; second <= 20; ++second) presence.seen(phoneNumber(7), start + second * 1s);
  EXPECT_EQ(presence.online(start + 20s), 1);
  EXPECT_EQ(presence.seenSince(start + 19s), std::vector<std::string>{phoneNumber(7)});
  // A thousand other phones come: every part of the table is touched, and the quiet ones go.
  for (int i = 1000; i < 2000; ++i) presence.seen(phoneNumber(i), start + 21s);
  EXPECT_EQ(presence.online(start + 21s), 1001);
  // The 1000 new phones and phone 7, seen a second earlier, make 1001; the same number here shows
  // that the other 999 were dropped, not just left uncounted.
  EXPECT_EQ(presence.remembered(), 1001u);
}

TEST(PhonePresence, ManyThreadsAtOnceCountEveryPhoneOnce) {
  PhonePresence presence;
  // The threads and the final count share this one time, so a slow run cannot push a phone out of
  // the window.
  const auto now = Clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) presence.seen(phoneNumber(i), now);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(presence.online(now), 2000);
}

// A negative phone sends no header, which leaves 0 usable as a phone. A body that is not JSON
// makes parse throw, failing the calling test.
json ask(HttpClient& client, const ServerProcess& server, const std::string& query, int phone = -1) {
  std::vector<std::string> headers;
  if (phone >= 0) headers.push_back("X-Zevarinte-Phone: " + phoneNumber(phone));
  return json::parse(client.get(server.url() + "?" + query, headers).body);
}

TEST(GetPresence, CountsThePhonesThatAskAndThoseWhoseVoteCounted) {
  TempFolder folder;
  ServerProcess server({"--memory"}, folder.path() + "/s.log");
  HttpClient client;
  EXPECT_EQ(ask(client, server, "get_presence"),
            json({{"STATUS", "OK"}, {"PHONES", 0}, {"VOTED", {{"0", 0}, {"1", 0}, {"2", 0}, {"3", 0}}}}));
  for (int phone = 0; phone < 3; ++phone) ask(client, server, "get_value&key=STATUS", phone);
  ask(client, server, "bogus", 3);  // any request marks its phone
  ask(client, server, "get_value&key=STATUS");  // the console: no id
  // VOTED counts phones, not votes: phone 0 voting twice and phone 1 once for voto1 give 2 under
  // "0", and phone 1 alone gives 1 under "3".
  ask(client, server, "increment_data&key=voto1_duca", 0);
  ask(client, server, "increment_data&key=voto1_duca", 0);
  ask(client, server, "increment_data&key=voto1_rigoletto", 1);
  ask(client, server, "increment_data&key=voto3_duca", 1);
  ask(client, server, "increment_data&key=voto3_duca");  // counted, but by no phone
  EXPECT_EQ(ask(client, server, "get_presence"),
            json({{"STATUS", "OK"}, {"PHONES", 4}, {"VOTED", {{"0", 2}, {"1", 0}, {"2", 0}, {"3", 1}}}}));
}

// Each server sees its own phones; through Redis each counts all of them.
TEST(GetPresence, ServersOnOneRedisCountEveryPhoneOnce) {
  TempFolder folder;
  // Declared before the servers, so it is destroyed after them and they never outlive their Redis.
  RedisServer redis(folder);
  ASSERT_TRUE(redis.ready());
  ServerProcess a({"--redis", redis.url()}, folder.path() + "/a.log");
  ServerProcess b({"--redis", redis.url()}, folder.path() + "/b.log");
  HttpClient client;
  // Phones 0-9 ask a, 5-14 ask b: 15 phones in all, 5 of them on both.
  for (int phone = 0; phone < 10; ++phone) ask(client, a, "get_value&key=STATUS", phone);
  for (int phone = 5; phone < 15; ++phone) ask(client, b, "get_value&key=STATUS", phone);
  // Each phone's requests are over by now, so the wait has to end before the five-second window
  // starts dropping them.
  auto deadline = std::chrono::steady_clock::now() + 4s;
  json fromA, fromB;
  do {
    std::this_thread::sleep_for(100ms);
    fromA = ask(client, a, "get_presence");
    fromB = ask(client, b, "get_presence");
  } while ((fromA["PHONES"] != 15 || fromB["PHONES"] != 15) && std::chrono::steady_clock::now() < deadline);
  EXPECT_EQ(fromA["PHONES"], 15);
  EXPECT_EQ(fromB["PHONES"], 15);
}

}  // namespace
}  // namespace zv::showserver
