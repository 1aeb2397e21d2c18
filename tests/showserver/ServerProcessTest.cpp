/*
 * Runs the server binary as a child process and judges it from outside, by its HTTP replies, exit
 * code, first output line and log file. The tests start it in a temporary folder, learn the port
 * from the URL it announces, put it under signals, load or bad arguments, and read what is left
 * once it has ended. Waiting for the process comes before reading its log or starting a successor
 * on the same data.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "showserver/ChildProcess.h"
#include "showserver/HttpClient.h"

namespace zv::showserver {
namespace {

using nlohmann::json;
using namespace testing;

// A file that can't be opened gives an empty string, not an exception, so a missing log shows up
// as a failed search for the expected text.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ServerProcess, AnnouncesItsUrlAndStopsCleanlyOnSignals) {
  for (int signal : {SIGTERM, SIGINT}) {
    TempFolder folder;
    ServerProcess server({"--data", folder.path()}, folder.path() + "/log");
    EXPECT_TRUE(server.url().starts_with("http://127.0.0.1:")) << server.url();
    EXPECT_TRUE(server.url().ends_with("/server/index.php")) << server.url();
    if (signal == SIGTERM) {
      HttpClient client;
      EXPECT_EQ(json::parse(client.get(server.url() + "?get_value&key=STATUS").body)["VALUE"], "NOT_STARTED");
    }
    // SIGINT goes right after the announcement: a supervisor may stop the server at once.
    server.process().signal(signal);
    // An exit code of 0 shows that the server handled the signal, since wait reports a process
    // killed by one as 128 plus its number. The log is read only after this, when the last line
    // has been written.
    EXPECT_EQ(server.process().wait(), 0);
    std::string log = readFile(folder.path() + "/log");
    EXPECT_NE(log.find("started on"), std::string::npos) << log;
    EXPECT_NE(log.find("stopped"), std::string::npos) << log;
  }
}

TEST(ServerProcess, KillNineUnderVotesLosesNoVoteAnsweredOk) {
  TempFolder folder;
  const std::string log = folder.path() + "/log";
  // sent is raised before each request and ok after its reply, so the number of votes stored must
  // lie between them. Votes cut off by the kill may count or not: with eight voters and one
  // request each under way, 2000 answered votes can go with 2000 to 2008 stored.
  std::atomic<long> ok{0}, sent{0};
  {
    ServerProcess server({"--data", folder.path() + "/data", "--threads", "2"}, log);
    std::atomic<bool> stop{false};
    std::vector<std::thread> voters;
    for (int t = 0; t < 8; ++t) {
      voters.emplace_back([&] {
        HttpClient client;
        while (!stop) {
          ++sent;
          auto reply = client.get(server.url() + "?increment_data&key=voto1_duca");
          // This is how the voters end once the server is killed. Parsing a broken reply instead
          // could throw inside the thread, which would end the whole test program.
          if (reply.transportError) break;
          if (json::parse(reply.body)["STATUS"] == "OK") ++ok;
        }
      });
    }
    // A server that stops answering fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ok < 2000 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // An ASSERT here would return while the threads are still joinable, and destroying a joinable
    // std::thread terminates the program.
    EXPECT_GE(ok.load(), 2000) << "the server stopped answering votes";
    server.process().signal(SIGKILL);
    EXPECT_EQ(server.process().wait(), 128 + SIGKILL);
    // The flag is set only after the kill, so that requests are still under way when the server
    // dies. The threads use locals of this block by reference and must be joined before it ends.
    stop = true;
    for (auto& voter : voters) voter.join();
  }
  ServerProcess restarted({"--data", folder.path() + "/data"}, log);
  HttpClient client;
  auto votes = json::parse(client.get(restarted.url() + "?get_votes&id=0").body);
  ASSERT_EQ(votes["STATUS"], "OK");
  long counted = votes["VOTES"]["voto1_duca"].get<long>();
  EXPECT_GE(counted, ok.load());
  EXPECT_LE(counted, sent.load());
  EXPECT_EQ(json::parse(client.get(restarted.url() + "?increment_data&key=voto1_duca").body)["STATUS"], "OK");
}

int portOf(const std::string& url) {
  std::string rest = url.substr(std::string("http://127.0.0.1:").size());
  return std::stoi(rest.substr(0, rest.find('/')));
}

// A server with few descriptors, flooded with connections: each one beyond what it can hold is
// closed at once instead of waiting unanswered, the phone already connected keeps being answered,
// and the log does not take a line per refused connection.
TEST(ServerProcess, OutOfDescriptorsTheExcessIsClosedAtOnceAndLoggedSparingly) {
  TempFolder folder;
  const std::string log = folder.path() + "/log";
  // The limit is set as both soft and hard, so the server can't simply raise its soft limit again.
  // Port 0 lets the kernel choose a free port, which the first output line then tells.
  ChildProcess server("/usr/bin/prlimit",
                      {"--nofile=48:48", ZEVARINTE_SERVER_BIN, "--listen", "127.0.0.1:0", "--memory", "--threads", "1"}, log);
  auto line = server.readLine();
  ASSERT_TRUE(line && line->starts_with("listening on ")) << readFile(log);
  const std::string url = line->substr(std::string("listening on ").size());
  // Connected before the flood and kept alive to the end, so its later request can show that no
  // new connection was needed.
  HttpClient phone;
  ASSERT_EQ(phone.get(url + "?get_value&key=STATUS").code, 200);

  constexpr int kConnections = 100;
  const std::string request = "GET /server/index.php?get_value&key=STATUS HTTP/1.1\r\nHost: x\r\n\r\n";
  std::vector<pollfd> pending;
  for (int i = 0; i < kConnections; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(portOf(url)));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel completes the handshake from the listen queue, before the server accepts. A
    // successful connect therefore says nothing yet about being served.
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The server may have closed the socket already. Without MSG_NOSIGNAL, writing to it could
    // raise SIGPIPE and end the test program.
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    pending.push_back({fd, POLLIN, 0});
  }
  int answered = 0, closed = 0;
  std::vector<int> open;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!pending.empty() && std::chrono::steady_clock::now() < deadline) {
    if (poll(pending.data(), pending.size(), 100) <= 0) continue;
    for (auto it = pending.begin(); it != pending.end();) {
      // poll also reports hang-ups and errors that were not asked for, so a reset connection is
      // handled below like one with data.
      if (!it->revents) {
        ++it;
        continue;
      }
      char buffer[4096];
      ssize_t got = recv(it->fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (got > 0 && std::string_view(buffer, static_cast<size_t>(got)).starts_with("HTTP/1.1 200")) {
        ++answered;
        // Answered connections stay open so that they keep using up the server's descriptors.
        // Closing them here would make room for the rest of the flood.
        open.push_back(it->fd);
      } else {
        ++closed;
        close(it->fd);
      }
      it = pending.erase(it);
    }
  }
  EXPECT_TRUE(pending.empty()) << pending.size() << " connections neither answered nor closed";
  EXPECT_GT(answered, 0);
  // Each connection held takes one of at most 48 descriptors, so at least 100 - 48 = 52 of the
  // flood must be turned away.
  EXPECT_GE(closed, kConnections - 48);
  EXPECT_EQ(phone.get(url + "?get_value&key=STATUS").newConnections, 0) << "the connected phone was dropped";
  for (const auto& waiting : pending) close(waiting.fd);
  for (int fd : open) close(fd);
  // Once the flood is gone, new phones are served again.
  bool recovered = false;
  // Each attempt uses a new client, and so a new connection. Fifty attempts with pauses of 100 ms
  // give the server about five seconds to notice the closed sockets.
  for (int attempt = 0; attempt < 50 && !recovered; ++attempt) {
    HttpClient newcomer;
    recovered = newcomer.get(url + "?get_value&key=STATUS").code == 200;
    if (!recovered) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(recovered);

  server.signal(SIGTERM);
  EXPECT_EQ(server.wait(), 0) << readFile(log);
  std::istringstream lines(readFile(log));
  int acceptFailures = 0;
  for (std::string entry; std::getline(lines, entry);) acceptFailures += entry.find("accept failed") != std::string::npos;
  EXPECT_GE(acceptFailures, 1);
  EXPECT_LE(acceptFailures, 7) << "one line a second at most";
}

TEST(ServerProcess, UnusableStartsFailWithAClearMessage) {
  TempFolder folder;
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* mentions;
  };
  const std::string data = folder.path() + "/data";
  // Exit code 2 goes with options that are unknown, malformed or in conflict, and 1 with
  // well-formed options whose value proves unusable, such as a missing file or a Redis address
  // that doesn't answer.
  const Case cases[] = {
      {{"--bogus"}, 2, "unknown argument \"--bogus\""},
      {{"--threads=0"}, 2, "--threads needs a whole number from 1 to 1024, not \"0\""},
      {{"--verbose=yes"}, 2, "--verbose takes no value"},
      {{"--data", data, "--memory"}, 2, "choose one store"},
      {{"--memory", "--voting", folder.path() + "/missing.json"}, 1, "cannot read voting file"},
      {{"--memory", "--operator", "not-a-network"}, 1, "not-a-network"},
      {{"--redis", "redis://127.0.0.1:" + std::to_string(freePort())}, 1, "cannot connect to Redis"},
      {{"--redis-sentinel", "127.0.0.1:" + std::to_string(freePort()), "--redis-master", "show"}, 1,
       "no Sentinel named a primary for 'show'"},
  };
  for (const auto& [args, exitCode, mentions] : cases) {
    std::string log = folder.path() + "/log";
    // Each case must find its message in its own output, not in text left by the case before. In
    // the first round there is no file, which remove accepts without an error.
    std::filesystem::remove(log);
    ChildProcess process(ZEVARINTE_SERVER_BIN, args, log);
    EXPECT_EQ(process.wait(), exitCode) << args[0];
    std::string text = readFile(log);
    EXPECT_NE(text.find(mentions), std::string::npos) << text;
  }
  // The port is taken: by a first server on the same address.
  ServerProcess first({"--memory"}, folder.path() + "/first.log");
  std::string port = first.url().substr(std::string("http://127.0.0.1:").size());
  port = port.substr(0, port.find('/'));
  ChildProcess second(ZEVARINTE_SERVER_BIN, {"--memory", "--listen", "127.0.0.1:" + port}, folder.path() + "/second.log");
  EXPECT_EQ(second.wait(), 1);
  EXPECT_NE(readFile(folder.path() + "/second.log").find("cannot start"), std::string::npos);
}

}  // namespace
}  // namespace zv::showserver
