#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "showserver/ChildProcess.h"
#include "showserver/HttpClient.h"
#include "showserver/HttpServer.h"
#include "showserver/JournalStore.h"
#include "showserver/MemoryStore.h"
#include "showserver/ServerLog.h"

namespace zv::showserver {
namespace {

using nlohmann::json;
using testing::HttpClient;
using testing::TempFolder;

const char* kVoting = R"({"VotingGroup": [{"Question": "q", "Element": [
  {"VotableDBField": "duca", "VotableName": "D"}, {"VotableDBField": "rigoletto", "VotableName": "R"}]}]})";

// A real server on a free loopback port, in this process.
struct LiveServer {
  explicit LiveServer(Store& store, OperatorNetworks operators = OperatorNetworks::loopback(), HttpLimits limits = {})
      : service(store, voting, clues),
        server(service, std::move(operators), {boost::asio::ip::make_address("127.0.0.1"), 0}, 4, limits) {
    ServerLog::setQuiet(true);
    server.start();
  }
  // The server stops first, so that no request adds a change while the store is being drained.
  ~LiveServer() {
    server.stop();
    service.store().drain();
  }
  // The server is bound to port 0, so the real port is known only from its endpoint.
  std::string url(std::string_view query = {}) const {
    return "http://127.0.0.1:" + std::to_string(server.endpoint().port()) + "/server/index.php" +
           (query.empty() ? "" : "?" + std::string(query));
  }
  int port() const { return server.endpoint().port(); }

  // Members are initialised in this order, whatever the constructor's list says: voting and clues
  // must come before service, and service before server. Destruction runs the other way, so the
  // server goes before what it uses.
  VotingFile voting = VotingFile::parse(kVoting, "test");
  ClueSet clues = ClueSet::parse("1-44");
  ShowService service;
  HttpServer server;
};

// A loopback connection to port whose reads and writes give up after timeoutSeconds.
int connectTo(int port, int timeoutSeconds) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval timeout{timeoutSeconds, 0};
  // Without the receive time-out, a server that wrongly keeps a connection open would hang the
  // test instead of failing it.
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

// Sends raw bytes on a fresh connection; returns all that comes back until the server closes it.
// `closed` tells whether it did close within the time-out.
std::string rawExchange(int port, const std::string& bytes, bool& closed, int timeoutSeconds = 10) {
  int fd = connectTo(port, timeoutSeconds);
  // The server may close before taking all of an oversized request; that is the point of some tests.
  if (!bytes.empty()) send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  std::string answer;
  char buffer[4096];
  closed = false;
  for (;;) {
    ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    // Zero is an orderly close and ECONNRESET an abrupt one; both count as closed. Another error,
    // such as the receive time-out, ends the loop with closed still false.
    if (got == 0 || (got < 0 && errno == ECONNRESET)) {
      closed = true;
      break;
    }
    if (got < 0) break;
    answer.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return answer;
}

// All that comes back on fd until the server closes it (or the read times out); closes fd.
std::string readToEnd(int fd) {
  std::string answer;
  char buffer[4096];
  for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(got));
  close(fd);
  return answer;
}

// Sends the pieces on a fresh connection a pause apart, so that the server reads each alone;
// returns all that comes back.
std::string piecewiseExchange(int port, const std::vector<std::string>& pieces) {
  int fd = connectTo(port, 5);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    send(fd, pieces[i].data(), pieces[i].size(), MSG_NOSIGNAL);
  }
  return readToEnd(fd);
}

// Sends `head`, then `filler` again and again up to `total` bytes, as a client that never ends
// its request would, stopping once the server answers or hangs up. Returns what came back.
std::string floodExchange(int port, const std::string& head, const std::string& filler, std::size_t total) {
  int fd = connectTo(port, 5);
  send(fd, head.data(), head.size(), MSG_NOSIGNAL);
  for (std::size_t sent = 0; sent < total; sent += filler.size()) {
    pollfd answered{fd, POLLIN, 0};
    // A zero time-out makes this a mere glance: readable means that an answer or a close has
    // arrived. Otherwise the flood goes on; with 64 KiB of filler and a total of 64 MiB that is at
    // most 1024 rounds.
    if (poll(&answered, 1, 0) > 0) break;
    if (send(fd, filler.data(), filler.size(), MSG_NOSIGNAL) <= 0) break;
  }
  std::string answer;
  char buffer[4096];
  for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(got));
  close(fd);
  return answer;
}

std::size_t residentBytes() {
  // The first two fields of statm are the total and the resident size, both in pages, hence the
  // multiplication by the page size.
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Requests sent back to back in one write are each answered, in order, without waiting for more
// input from the client.
TEST(HttpServer, PipelinedRequestsAreAnsweredInOrder) {
  MemoryStore store;
  LiveServer live(store);
  const std::string vote = "GET /server/index.php?increment_data&key=duca HTTP/1.1\r\nHost: x\r\n\r\n";
  // Only this last request asks for a close. It lets rawExchange end as soon as the answers are
  // in, instead of waiting out its time-out.
  const std::string last = "GET /server/index.php?get_votes&id=0 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  bool closed = false;
  std::string answers = rawExchange(live.port(), vote + vote + last, closed, 5);
  EXPECT_TRUE(closed);
  std::size_t count = 0;
  // Counts status lines, stepping one past each match so that the search moves on.
  for (auto at = answers.find("HTTP/1.1 200"); at != std::string::npos; at = answers.find("HTTP/1.1 200", at + 1)) ++count;
  EXPECT_EQ(count, 3u) << answers;
  // Both votes were sent ahead of the query in the same write, so a total of 2 shows that the
  // query ran after them.
  EXPECT_NE(answers.rfind(R"("VOTES":{"duca":2,"rigoletto":0})"), std::string::npos) << answers;
}

TEST(HttpServer, ARequestThatNeverEndsItsFramingIsCutOffAtTheBufferLimit) {
  MemoryStore store;
  LiveServer live(store);
  const std::string chunked = "GET /server/index.php?reset HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
  struct Case {
    const char* what;
    std::string head;
    std::string filler;
  };
  // In each case the head is complete but the chunked body's framing stays open: an extension
  // whose line never ends, trailers without the closing blank line, and a chunk size whose digits
  // never stop.
  const Case cases[] = {
      {"chunk extension", chunked + "1;ext=", std::string(64 * 1024, 'e')},
      {"trailers", chunked + "0\r\n", [] {
         // Whole lines of 18 bytes are added until 64 KiB is reached: 3641 lines, 65538 bytes. As
         // no line is cut, the filler can be repeated and still be valid trailers.
         std::string lines;
         while (lines.size() < 64 * 1024) lines += "X-Trailer: flood\r\n";
         return lines;
       }()},
      {"chunk-size digits", chunked, std::string(64 * 1024, '0')},
  };
  // Measured with the server already running, so that the check at the end sees the growth caused
  // by the floods alone. Its bound is 16 MiB, while the three cases may send up to 192 MiB
  // together.
  const std::size_t before = residentBytes();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string answer = floodExchange(live.port(), c.head, c.filler, 64u << 20);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 413") || answer.starts_with("HTTP/1.1 431")) << answer.substr(0, 200);
    EXPECT_NE(answer.find("\"STATUS\":\"ERROR\""), std::string::npos) << answer.substr(0, 200);
  }
  // 64 MiB of framing each: none of it may stay in the server's buffers.
  EXPECT_LT(residentBytes() - std::min(before, residentBytes()), 16u << 20);
  EXPECT_EQ(store.status(), "NOT_STARTED");
}

// Each size limit at its bound: a request just inside it is served, one byte more is refused.
TEST(HttpServer, EachSizeLimitHoldsAtItsBound) {
  MemoryStore store;
  LiveServer live(store);
  const auto status = [&](const std::string& bytes) {
    bool closed = false;
    return rawExchange(live.port(), bytes, closed, 5).substr(0, 12);
  };
  const std::string start = "GET /server/index.php?get_value&key=STATUS HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
  // A head of `total` bytes, from the request line to the blank line that ends it.
  const auto head = [&](std::size_t total) {
    const std::string field = "X-Pad: ";
    return start + field + std::string(total - start.size() - field.size() - 4, 'p') + "\r\n\r\n";
  };
  const auto withBody = [&](std::size_t bytes) {
    return start + "Content-Length: " + std::to_string(bytes) + "\r\n\r\n" + std::string(bytes, 'b');
  };
  // One chunk whose size line, with its extension, is `line` bytes long: the buffer must hold the
  // whole line before it can be read.
  const auto withChunkLine = [&](std::size_t line) {
    return start + "Transfer-Encoding: chunked\r\n\r\n1;e=" + std::string(line - 6, 'e') + "\r\na\r\n0\r\n\r\n";
  };
  // The documented limits, written out: a change to them must show here.
  const std::size_t headBytes = 8 * 1024, bodyBytes = 1024, bufferBytes = headBytes + bodyBytes + 1024;
  ASSERT_EQ(head(headBytes).size(), headBytes);
  EXPECT_EQ(status(head(headBytes)), "HTTP/1.1 200");
  EXPECT_EQ(status(head(headBytes + 1)), "HTTP/1.1 431");
  EXPECT_EQ(status(withBody(bodyBytes)), "HTTP/1.1 200");
  EXPECT_EQ(status(withBody(bodyBytes + 1)), "HTTP/1.1 413");
  EXPECT_EQ(status(withChunkLine(bufferBytes)), "HTTP/1.1 200");
  EXPECT_EQ(status(withChunkLine(bufferBytes + 1)), "HTTP/1.1 413");
}

// A client still sending when its oversized request is refused gets the answer and then an
// orderly end: a close with its input unread would reset the connection, and a reset can arrive
// before a distant client has read the answer.
TEST(HttpServer, ARefusedRequestIsAnsweredThenClosedInOrderWhileTheClientKeepsSending) {
  MemoryStore store;
  LiveServer live(store);
  // The first head is too long and never finished; the second is complete but announces a body of
  // 100000 bytes. The server has to refuse each while input is still on its way.
  const struct {
    const char* code;
    std::string head;
  } cases[] = {
      {"431", "GET /server/index.php?reset HTTP/1.1\r\nHost: x\r\nX-Long: " + std::string(32 * 1024, 'h')},
      {"413", "GET /server/index.php?reset HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    int fd = connectTo(live.port(), 5);
    send(fd, c.head.data(), c.head.size(), MSG_NOSIGNAL);
    // Keeps sending for a while after the answer came, as a client unaware of it would.
    const std::string more(16 * 1024, 'm');
    int reset = 0;
    for (int i = 0; i < 20; ++i) {
      // MSG_DONTWAIT keeps a full send buffer from blocking the loop. That gives EAGAIN, which is
      // not counted; only a reset or a broken pipe is. Twenty rounds of 10 ms keep the client
      // sending for about 200 ms.
      if (send(fd, more.data(), more.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && (errno == ECONNRESET || errno == EPIPE)) ++reset;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(reset, 0) << "the server reset the connection while the client was still sending";
    std::string answer;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<size_t>(got));
    // Saved at once, because close may overwrite errno before the message below uses it.
    const int lastError = got < 0 ? errno : 0;
    close(fd);
    EXPECT_TRUE(answer.starts_with(std::string("HTTP/1.1 ") + c.code)) << answer.substr(0, 200);
    EXPECT_EQ(got, 0) << "the connection ended with " << std::strerror(lastError) << " instead of an orderly close";
  }
  EXPECT_EQ(store.status(), "NOT_STARTED");
}

TEST(HttpServer, AnswersJsonOverKeptAliveConnections) {
  MemoryStore store;
  LiveServer live(store);
  HttpClient client;
  auto first = client.get(live.url("send_data&key=STATUS&value=VOTING1"));
  ASSERT_FALSE(first.transportError);
  EXPECT_EQ(first.code, 200);
  EXPECT_EQ(first.contentType, "application/json");
  EXPECT_EQ(json::parse(first.body), json({{"STATUS", "OK"}}));
  // The same client asks again, so libcurl reuses the connection if the server left it open. The
  // value read back also shows that the first request was carried out.
  auto second = client.get(live.url("get_value&key=STATUS"));
  EXPECT_EQ(second.newConnections, 0) << "connection was not kept alive";
  EXPECT_EQ(json::parse(second.body), json({{"STATUS", "OK"}, {"VALUE", "VOTING1"}}));
}

TEST(HttpServer, WrongPathsAndMethodsGetJsonErrors) {
  MemoryStore store;
  LiveServer live(store);
  HttpClient client;
  std::string base = "http://127.0.0.1:" + std::to_string(live.port());
  // The right path without a query is a bad request, 400, while a path that merely begins with the
  // right one, such as index.phpx, is not found. The first pair is spelled out so that the list's
  // element type can be deduced.
  for (auto [path, code] : {std::pair{"/", 404L}, {"/server/index.php", 400L}, {"/server/index.phpx?reset", 404L},
                            {"/server/other.php?get_value&key=STATUS", 404L}}) {
    auto reply = client.get(base + path);
    EXPECT_EQ(reply.code, code) << path;
    EXPECT_EQ(reply.contentType, "application/json") << path;
    EXPECT_EQ(json::parse(reply.body)["STATUS"], "ERROR") << path;
  }
  // HttpClient can only GET, so the POST is written by hand.
  bool closed = false;
  auto answer = rawExchange(live.port(), "POST /server/index.php?reset HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                                         "Content-Length: 0\r\n\r\n", closed);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 405")) << answer;
  EXPECT_EQ(store.status(), "NOT_STARTED");
}

TEST(HttpServer, TwentyThreadsOfFiveHundredVotesCountExactly) {
  TempFolder folder;
  JournalStore store(folder.path());
  LiveServer live(store);
  std::atomic<int> ok{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 20; ++t) {
    threads.emplace_back([&] {
      // A libcurl handle must not be used by two threads at once, so each thread has its own
      // client, and with it its own connection.
      HttpClient client;
      for (int i = 0; i < 500; ++i) {
        auto reply = client.get(live.url("increment_data&key=duca"));
        if (!reply.transportError && json::parse(reply.body)["STATUS"] == "OK") ++ok;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(ok, 10000);
  HttpClient client;
  // 20 threads of 500 votes make 10000. A lost update would leave the count below the number of OK
  // answers, a vote counted twice above it.
  EXPECT_EQ(json::parse(client.get(live.url("get_votes&id=0")).body)["VOTES"], json({{"duca", 10000}, {"rigoletto", 0}}));
}

TEST(HttpServer, MalformedHttpClosesOnlyThatConnection) {
  MemoryStore store;
  LiveServer live(store);
  HttpClient client;
  // Opens the connection that has to survive the garbage and stores clue 1, which would disappear
  // if one of the resets below were carried out.
  ASSERT_EQ(client.get(live.url("add_to_set&value=1")).code, 200);

  const std::string hugeHeader = "GET /server/index.php?reset HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(64 * 1024, 'a') + "\r\n\r\n";
  const std::string hugeBody = "GET /server/index.php?reset HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n" +
                               std::string(100000, 'b');
  // Two requests are not valid HTTP, one has a length that is no number, and two exceed the size
  // limits. Three of the five ask for a reset on the right path, so acting on them would show in
  // the store.
  for (const std::string& garbage : {std::string("this is not HTTP\r\n\r\n"), std::string("GET / HTTP/9.9\r\n\r\n"),
                                     std::string("GET /server/index.php?reset HTTP/1.1\r\nContent-Length: x\r\n\r\n"),
                                     hugeHeader, hugeBody}) {
    bool closed = false;
    rawExchange(live.port(), garbage, closed);
    EXPECT_TRUE(closed) << garbage.substr(0, 60);
  }
  auto after = client.get(live.url("get_value_hash&key=ITEMS_COLLECTED"));
  EXPECT_EQ(after.newConnections, 0) << "the good connection was dropped too";
  EXPECT_EQ(json::parse(after.body)["ITEMS"], json({1}));  // no reset got through
}

TEST(HttpServer, IdleConnectionsAreClosed) {
  MemoryStore store;
  // Both time-outs are one second, far below the 10 s rawExchange waits, so a closed result comes
  // from the server and not from the test giving up.
  LiveServer live(store, OperatorNetworks::loopback(), HttpLimits{8192, 1024, std::chrono::seconds(1), std::chrono::seconds(1)});
  bool closed = false;
  rawExchange(live.port(), "", closed);
  EXPECT_TRUE(closed);
  // Half a request, never finished, ends the same way.
  rawExchange(live.port(), "GET /server/index.php?get_value&key=STATUS HTTP/1.1\r\n", closed);
  EXPECT_TRUE(closed);
}

// Sends one status query on a raw connection and reads one answer's worth; empty when it was closed.
std::string askRaw(int fd) {
  const std::string request = "GET /server/index.php?get_value&key=STATUS HTTP/1.1\r\nHost: x\r\n\r\n";
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) <= 0) return {};
  char buffer[4096];
  // A single recv is enough here: the callers look only at the status line or at whether anything
  // came. Reading until the end would block, as the connection is kept alive.
  ssize_t got = recv(fd, buffer, sizeof buffer, 0);
  return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
}

TEST(HttpServer, ARequestTrickledInIsCutOffAtItsDeadlineWhileOthersGoOn) {
  MemoryStore store;
  HttpLimits limits;
  // Only the time for a request's head is shortened; the idle time keeps its default, so the quiet
  // connection below must live on.
  limits.head = std::chrono::seconds(1);
  LiveServer live(store, OperatorNetworks::loopback(), limits);
  HttpClient phone;
  ASSERT_EQ(phone.get(live.url("get_value&key=STATUS")).code, 200);
  int quiet = connectTo(live.port(), 5);  // connected, sends nothing yet: only the idle time applies
  int slow = connectTo(live.port(), 5);
  const std::string head = "GET /server/index.php?get_value&key=STATUS HTTP/1.1\r\nX-Slow: " + std::string(100, 'a');
  bool cut = false;
  // A byte every 200 ms, for at most 5 s; the idle time is 60 s.
  for (std::size_t i = 0; i < 25 && !cut; ++i) {
    if (send(slow, &head[i], 1, MSG_NOSIGNAL) <= 0) cut = true;
    pollfd closed{slow, POLLIN, 0};
    // The poll is also the 200 ms pause between bytes; the slow socket turns readable when the
    // server answers or closes. With a deadline of 1 s the cut is due after about five bytes. The
    // 25 bytes sent at most are fewer than the head has, so the request is never complete.
    if (!cut && poll(&closed, 1, 200) > 0) cut = true;
    EXPECT_EQ(phone.get(live.url("get_value&key=STATUS")).newConnections, 0) << "a working phone was disturbed";
  }
  EXPECT_TRUE(cut) << "the trickled request kept its connection";
  // The deadline runs for a request that has begun. This connection sent nothing for longer than
  // that second and must still be served.
  EXPECT_TRUE(askRaw(quiet).starts_with("HTTP/1.1 200")) << "a connection that was only quiet was closed";
  close(quiet);
  close(slow);
}

TEST(HttpServer, OneAddressHoldsAtMostItsConnections) {
  MemoryStore store;
  HttpLimits limits;
  limits.connectionsPerAddress = 3;
  LiveServer live(store, OperatorNetworks::loopback(), limits);
  HttpClient phone;
  ASSERT_EQ(phone.get(live.url("get_value&key=STATUS")).code, 200);
  int second = connectTo(live.port(), 5), third = connectTo(live.port(), 5);
  ASSERT_TRUE(askRaw(second).starts_with("HTTP/1.1 200"));
  ASSERT_TRUE(askRaw(third).starts_with("HTTP/1.1 200"));
  // The kernel completes the handshake before the server has a say, so connect succeeds even for a
  // connection over the limit. The refusal shows only when a request gets no answer.
  int fourth = connectTo(live.port(), 2);
  EXPECT_EQ(askRaw(fourth), "") << "one connection too many was served";
  close(fourth);
  EXPECT_EQ(phone.get(live.url("get_value&key=STATUS")).newConnections, 0);
  EXPECT_TRUE(askRaw(third).starts_with("HTTP/1.1 200"));
  // A connection that ends gives its place back.
  close(second);
  bool admitted = false;
  // The server learns of the close a little later, so early attempts may still be refused. Forty
  // attempts with 50 ms between them allow about two seconds.
  for (int attempt = 0; attempt < 40 && !admitted; ++attempt) {
    int next = connectTo(live.port(), 2);
    admitted = askRaw(next).starts_with("HTTP/1.1 200");
    close(next);
    if (!admitted) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(admitted);
  close(third);
}

// A body the server would not read must not be taken for the next request on the connection.
TEST(HttpServer, OtherTransferCodingsAreRefusedAndTheConnectionClosed) {
  MemoryStore store;
  LiveServer live(store);
  // Sent right behind each refused head. Were the connection read on, these bytes would pass for a
  // second request and set the wait flag.
  const std::string smuggled = "GET /server/index.php?set_wait_yes HTTP/1.1\r\nHost: x\r\n\r\n";
  // None of these is the single coding "chunked": one only contains the word, others combine it
  // with a further coding or repeat it.
  for (const char* coding : {"xchunked", "chunked, identity", "identity", "gzip, chunked", "chunked, chunked"}) {
    bool closed = false;
    std::string answer = rawExchange(live.port(),
                                     "GET /server/index.php?get_value&key=STATUS HTTP/1.1\r\nHost: x\r\n"
                                     "Transfer-Encoding: " + std::string(coding) + "\r\n\r\n" + smuggled, closed);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 400")) << coding << ": " << answer.substr(0, 80);
    // The search starts at index 1 to skip the status line at the very beginning; a further match
    // would be a second answer.
    EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << coding << ": a second answer came";
    EXPECT_TRUE(closed) << coding;
  }
  EXPECT_FALSE(store.clues().wait) << "the smuggled request ran";
  bool closed = false;
  // Coding names are compared without regard to case, so "Chunked" has to work. The chunk of size
  // 0 and the blank line after it make an empty body.
  std::string chunked = rawExchange(live.port(),
                                    "GET /server/index.php?get_value&key=STATUS HTTP/1.1\r\nHost: x\r\n"
                                    "Transfer-Encoding: Chunked\r\nConnection: close\r\n\r\n0\r\n\r\n", closed);
  EXPECT_TRUE(chunked.starts_with("HTTP/1.1 200")) << chunked.substr(0, 80);
}

// A request whose pieces arrive apart, cut inside the chunk framing, down to its last byte: the
// buffered bytes go back to the parser only with more behind them (Beast's chunk parser aborts a
// build with assertions when it meets the same bytes of a last chunk twice).
TEST(HttpServer, ARequestCutInsideItsChunksIsReadWhenTheRestArrives) {
  MemoryStore store;
  LiveServer live(store);
  const std::string head = "GET /server/index.php?get_value&key=STATUS HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                           "Transfer-Encoding: chunked\r\n\r\n";
  for (const auto& [first, rest] : {std::pair<std::string, std::string>{"5\r\nab", "cde\r\n0\r\n\r\n"},
                                    {"5\r", "\nabcde\r\n0\r\n\r\n"},
                                    {"5\r\nabcde\r\n0\r\n", "\r\n"},
                                    {"0\r\n", "\r"},  // and the last byte after one more pause
                                    {"0\r\n\r", "\n"}}) {
    SCOPED_TRACE(first);
    std::vector<std::string> pieces{head + first, rest};
    if (!(head + first + rest).ends_with("\r\n\r\n")) pieces.push_back("\n");
    const std::string answer = piecewiseExchange(live.port(), pieces);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer.substr(0, 80);
  }
}

// A client that asks to hear "100 Continue" before it sends its body gets it at once, then its
// answer; one that sent its body anyway gets only the answer.
TEST(HttpServer, ExpectContinueIsAnsweredBeforeTheBody) {
  MemoryStore store;
  LiveServer live(store);
  const std::string head = "GET /server/index.php?get_value&key=STATUS HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                           "Content-Length: 3\r\nExpect: 100-continue\r\n\r\n";
  int fd = connectTo(live.port(), 3);
  send(fd, head.data(), head.size(), MSG_NOSIGNAL);
  char buffer[4096];
  ssize_t got = recv(fd, buffer, sizeof buffer, 0);
  EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<size_t>(got) : 0), "HTTP/1.1 100 Continue\r\n\r\n");
  send(fd, "abc", 3, MSG_NOSIGNAL);
  std::string answer = readToEnd(fd);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer.substr(0, 80);

  bool closed = false;
  answer = rawExchange(live.port(), head + "abc", closed);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer.substr(0, 80);
}

// A target in absolute form names the same resource as its path; the host in it is not checked
// (Host is, for a page's origin).
TEST(HttpServer, AbsoluteFormTargetsAreServed) {
  MemoryStore store;
  LiveServer live(store);
  const std::string host = "127.0.0.1:" + std::to_string(live.port());
  struct Case {
    std::string target;
    const char* status;
  };
  for (const auto& [target, status] : {Case{"http://" + host + "/server/index.php?get_value&key=STATUS", "HTTP/1.1 200"},
                                       Case{"HTTP://other.example/server/index.php?get_value&key=STATUS", "HTTP/1.1 200"},
                                       Case{"https://" + host + "/server/index.php?get_value&key=STATUS", "HTTP/1.1 200"},
                                       Case{"http://" + host + "/other.php?get_value&key=STATUS", "HTTP/1.1 404"},
                                       Case{"http://" + host, "HTTP/1.1 404"}}) {
    bool closed = false;
    auto answer = rawExchange(live.port(), "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n", closed);
    EXPECT_TRUE(answer.starts_with(status)) << target << "\n" << answer.substr(0, 80);
    if (std::string_view(status).ends_with("200")) {
      EXPECT_NE(answer.find(R"("VALUE":"NOT_STARTED")"), std::string::npos) << answer;
    }
  }
}

// A web page of another site, open in the operator's browser, reaches the server from the
// operator's own address: its requests must not run the show.
TEST(HttpServer, OperatorOperationsFromAForeignPageAreRefused) {
  MemoryStore store;
  LiveServer live(store);
  const std::string host = "127.0.0.1:" + std::to_string(live.port());
  auto ask = [&](const std::string& query, const std::string& headers) {
    bool closed = false;
    return rawExchange(live.port(), "GET /server/index.php?" + query + " HTTP/1.1\r\nHost: " + host +
                                        "\r\nConnection: close\r\n" + headers + "\r\n", closed);
  };
  struct Case {
    std::string headers;
    bool refused;
  };
  const Case cases[] = {
      {"Origin: http://evil.example\r\n", true},
      {"Origin: null\r\n", true},
      {"Origin: http://127.0.0.1:1\r\n", true},
      // Look-alikes that begin with the server's own origin.
      {"Origin: http://" + host + ".other.example\r\n", true},
      {"Origin: http://" + host + "0\r\n", true},
      {"Origin: http://" + host + "@other.example\r\n", true},
      {"Origin: http://" + host + "/\r\n", true},
      {"Origin: ftp://" + host + "\r\n", true},
      {"Origin: HTTPS://" + host + "\r\n", false},
      {"Sec-Fetch-Site: cross-site\r\n", true},
      {"Sec-Fetch-Site: same-site\r\n", true},
      {"Origin: http://" + host + "\r\nSec-Fetch-Site: same-origin\r\n", false},
      {"Sec-Fetch-Site: none\r\n", false},
      {"", false},
  };
  for (const auto& [headers, refused] : cases) {
    std::string answer = ask("set_wait_yes", headers);
    EXPECT_TRUE(answer.starts_with(refused ? "HTTP/1.1 403" : "HTTP/1.1 200")) << headers << answer.substr(0, 80);
    EXPECT_EQ(store.clues().wait, !refused) << headers;
    ask("set_wait_no", "");
  }
  // The audience's own operations are not the operator's to guard.
  EXPECT_TRUE(ask("increment_data&key=duca", "Origin: http://evil.example\r\n").starts_with("HTTP/1.1 200"));
}

// A fault in one request is that request's 500; the connection and the server go on.
TEST(HttpServer, AFaultyRequestIsA500AndTheServerGoesOn) {
  class ThrowingStore : public MemoryStore {
   public:
    // Only reading the clues fails, so get_value_hash meets the fault while the status query at
    // the end still works.
    ClueList clues() override { throw std::runtime_error("a bug in the store"); }
  } store;
  LiveServer live(store);
  HttpClient phone;
  for (int i = 0; i < 3; ++i) {
    auto reply = phone.get(live.url("get_value_hash&key=ITEMS_COLLECTED"));
    ASSERT_FALSE(reply.transportError);
    EXPECT_EQ(reply.code, 500);
    EXPECT_EQ(json::parse(reply.body)["STATUS"], "ERROR");
  }
  auto status = phone.get(live.url("get_value&key=STATUS"));
  EXPECT_EQ(status.code, 200);
  // The connection that carried the three 500 answers is still the one in use.
  EXPECT_EQ(status.newConnections, 0);
}

TEST(HttpServer, OperatorOperationsRefusedOutsideOperatorNetworks) {
  MemoryStore store;
  LiveServer live(store, OperatorNetworks::parse({"10.0.0.0/8"}));
  HttpClient client;
  for (auto query : {"send_data&key=STATUS&value=OK", "set_wait_yes", "set_wait_no", "reset", "set_all_items"}) {
    auto reply = client.get(live.url(query));
    EXPECT_EQ(reply.code, 403) << query;
    EXPECT_EQ(json::parse(reply.body)["STATUS"], "ERROR") << query;
  }
  EXPECT_EQ(json::parse(client.get(live.url("increment_data&key=duca")).body)["STATUS"], "OK");
  // The refused requests would have set a status or filled the clue set, so the untouched store
  // shows that they were stopped before taking effect.
  EXPECT_EQ(store.status(), "NOT_STARTED");
  EXPECT_TRUE(store.clues().clues.empty());
}

}  // namespace
}  // namespace zv::showserver
