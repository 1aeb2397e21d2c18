// HTTPS of the real zevarinte-server with a certificate made by scripts/make-test-cert.sh, and
// plain HTTP beside it, asked by libcurl over loopback.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "showserver/ChildProcess.h"
#include "showserver/HttpClient.h"

namespace zv::showserver {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace testing;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// ca.pem, cert.pem and key.pem in dir, made as a rehearsal makes them.
void makeCertificate(const fs::path& dir) {
  // The single quotes keep spaces in either path from splitting the command. Only standard output
  // is dropped, so what the script writes to its error stream still shows beside a failed test.
  std::string command = "bash '" + std::string(ZEVARINTE_CERT_SCRIPT) + "' '" + dir.string() + "' >/dev/null";
  // A fatal assertion needs a function returning void and leaves only this function: the caller
  // carries on, without the files.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

int portOf(const std::string& url) {
  auto start = url.find("://") + 3;
  start = url.find(':', start) + 1;
  return std::stoi(url.substr(start));
}

// A fresh loopback connection that sends nothing; true when the server closes it within timeout.
bool closedWithin(int fd, std::chrono::seconds timeout) {
  pollfd ready{fd, POLLIN, 0};
  // Zero is a timeout and a negative result a failed poll; both count as not closed. A hang-up is
  // reported even though only POLLIN was asked for.
  if (poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(timeout).count())) <= 0) return false;
  char byte;
  // 0 is an orderly close and -1 an error such as a reset, and both mean the server let go. A byte
  // that arrives means it is still talking, so the answer is false.
  return recv(fd, &byte, 1, 0) <= 0;
}

// The caller closes the descriptor. The check is non-fatal because a fatal one cannot be used in a
// function that returns a value.
int silentConnection(int port) {
  int fd = connectToLoopback(port);
  EXPECT_GE(fd, 0);
  return fd;
}

// SetUp prepares the certificate and a one-page web folder but starts no server: each test calls
// start() itself, with the flags it needs, before it uses secureUrl or plainUrl.
struct TlsServer : ::testing::Test {
  void SetUp() override {
    makeCertificate(dir);
    fs::create_directories(web);
    std::ofstream(web / "index.html") << "<!doctype html><title>Zevarinte</title>\n";
  }
  // --listen (HTTPS) is the first announced line, --listen-plain the second.
  void start(std::vector<std::string> extra = {}) {
    // Port 0 lets the system pick a free port, so runs side by side do not collide; the port
    // really taken is learnt from the announced line. The extra flags go after these.
    std::vector<std::string> args{"--memory", "--web", web.string(), "--tls-cert", (dir / "cert.pem").string(),
                                  "--tls-key", (dir / "key.pem").string(), "--listen-plain", "127.0.0.1:0"};
    args.insert(args.end(), extra.begin(), extra.end());
    server.emplace(args, folder.path() + "/log");
    secureUrl = server->url();
    auto second = server->process().readLine();
    // A failure leaves only start(), with plainUrl still empty. The fallback text is for output
    // that ended before a second line came.
    ASSERT_TRUE(second && second->starts_with("listening on http://")) << second.value_or("(nothing)");
    plainUrl = second->substr(std::string("listening on ").size());
  }
  // Names the test's own authority for one request. Without it the certificate is checked against
  // the system's authorities and the transfer fails, as a later test shows.
  HttpRequest trusted() const {
    HttpRequest request;
    request.caFile = (dir / "ca.pem").string();
    return request;
  }

  // Declared before dir and web, which are built from its path, and before server, which logs into
  // it: members are destroyed in reverse order, so the server goes first.
  TempFolder folder;
  fs::path dir = fs::path(folder.path()) / "tls";
  fs::path web = fs::path(folder.path()) / "web";
  // Optional because the arguments are not known until a test calls start().
  std::optional<ServerProcess> server;
  std::string secureUrl, plainUrl;
};

TEST_F(TlsServer, ThePageAndTheApiComeOverHttps_AndPlainHttpKeepsAnsweringTheApi) {
  start();
  ASSERT_TRUE(secureUrl.starts_with("https://127.0.0.1:")) << secureUrl;
  ASSERT_TRUE(plainUrl.starts_with("http://127.0.0.1:")) << plainUrl;
  // Two clients, so that the count of new connections below speaks for the phone alone.
  HttpClient phone, console;
  // Cutting the URL at "/server/" leaves scheme, host and port; the page lives at the root of the
  // same listener as the API.
  auto page = phone.get(secureUrl.substr(0, secureUrl.find("/server/")) + "/", trusted());
  ASSERT_FALSE(page.transportError) << page.transportMessage;
  EXPECT_EQ(page.code, 200);
  EXPECT_EQ(page.body, readFile(web / "index.html"));
  EXPECT_EQ(page.headers["cross-origin-embedder-policy"], "require-corp");
  // The operator's console writes over plain HTTP; the phone reads it over HTTPS on the same
  // kept-alive connection as its page.
  EXPECT_EQ(json::parse(console.get(plainUrl + "?send_data&key=STATUS&value=VOTING1").body)["STATUS"], "OK");
  auto status = phone.get(secureUrl + "?get_value&key=STATUS", trusted());
  EXPECT_EQ(json::parse(status.body)["VALUE"], "VOTING1");
  // Zero means the page's connection was used again, with no second TLS handshake.
  EXPECT_EQ(status.newConnections, 0);
  EXPECT_EQ(json::parse(phone.get(secureUrl + "?increment_data&key=voto1_duca", trusted()).body)["STATUS"], "OK");
  // The other direction: a vote counted over HTTPS is read over plain HTTP, so both listeners work
  // on one store.
  EXPECT_EQ(json::parse(console.get(plainUrl + "?get_votes&id=0").body)["VOTES"]["voto1_duca"], 1);
}

TEST_F(TlsServer, PageRequestsOnThePlainListenerAreSentToHttps_ForTheHostTheyAskedFor) {
  start();
  const std::string tlsPort = std::to_string(portOf(secureUrl));
  const std::string plainOrigin = plainUrl.substr(0, plainUrl.find("/server/"));
  struct Case {
    std::string host, path;
    long code;
    std::string location;
  };
  // The redirect keeps the host name, path and query and swaps the port for the TLS listener's,
  // whether Host named another port or none: "zevarinte.teatro.example:8080" with "/app.wasm?v=2"
  // leads to the same name and target on tlsPort. An IPv6 address keeps its brackets. A Host that
  // is no valid name or address gets 400 instead of being copied into a Location header.
  const Case cases[] = {
      {"", "/", 307, "https://127.0.0.1:" + tlsPort + "/"},
      {"Host: zevarinte.teatro.example:8080", "/app.wasm?v=2", 307, "https://zevarinte.teatro.example:" + tlsPort + "/app.wasm?v=2"},
      {"Host: [fd00::10]:8080", "/index.html", 307, "https://[fd00::10]:" + tlsPort + "/index.html"},
      {"Host: 192.168.1.10", "/", 307, "https://192.168.1.10:" + tlsPort + "/"},
      {"Host: evil\"host", "/", 400, ""},
      {"Host: a/b", "/", 400, ""},
      {"Host: [zz]", "/", 400, ""},
      {"Host:", "/", 400, ""},
  };
  HttpClient phone;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host + " " + c.path);
    HttpRequest request;
    // For the first case no header is set, so libcurl writes Host from the URL itself, and the
    // expected location therefore names 127.0.0.1.
    if (!c.host.empty()) request.headers = {c.host};
    auto reply = phone.get(plainOrigin + c.path, request);
    EXPECT_EQ(reply.code, c.code);
    // A missing header reads as an empty string here, which is what the 400 cases expect.
    EXPECT_EQ(reply.headers["location"], c.location);
    EXPECT_EQ(reply.body.find("Zevarinte</title>"), std::string::npos);  // the page itself never goes plain
  }
  // Followed, the first one leads to the page.
  auto page = phone.get("https://127.0.0.1:" + tlsPort + "/", trusted());
  EXPECT_EQ(page.body, readFile(web / "index.html"));
}

TEST_F(TlsServer, ClientsThatDoNotTrustTheCertificateOrSpeakPlainHttpToItGetNothing) {
  start();
  HttpClient stranger;
  auto untrusted = stranger.get(secureUrl + "?get_value&key=STATUS");  // the system's authorities only
  EXPECT_TRUE(untrusted.transportError);
  auto plainToTls = stranger.get("http://127.0.0.1:" + std::to_string(portOf(secureUrl)) + "/server/index.php?get_value&key=STATUS");
  // Either a dropped connection or an error answer will do; what matters is the next check, that
  // no status comes back in clear.
  EXPECT_TRUE(plainToTls.transportError || plainToTls.code >= 400);
  EXPECT_EQ(plainToTls.body.find("NOT_STARTED"), std::string::npos);
  // The server is none the worse for them.
  HttpClient phone;
  EXPECT_EQ(phone.get(secureUrl + "?get_value&key=STATUS", trusted()).code, 200);
}

TEST_F(TlsServer, AConnectionThatNeverStartsTlsIsClosedAtTheRequestDeadline) {
  // The connection sends no byte, so it is the one-second deadline that must end it. The ten
  // seconds waited below are only slack for a slow machine.
  start({"--head-timeout", "1"});
  int fd = silentConnection(portOf(secureUrl));
  EXPECT_TRUE(closedWithin(fd, std::chrono::seconds(10)));
  close(fd);
}

TEST_F(TlsServer, ConnectionsStillInTheirHandshakeCountTowardsTheAddressCap) {
  // The cap of two is reached by the two silent connections. The 60-second deadline keeps the
  // server from closing them during the test, which would free places and spoil the count.
  start({"--connections-per-address", "2", "--head-timeout", "60"});
  int first = silentConnection(portOf(secureUrl)), second = silentConnection(portOf(secureUrl));
  // Both are held (not closed while the handshake waits) ...
  EXPECT_FALSE(closedWithin(first, std::chrono::seconds(1)));
  // ... and the third from the same address is turned away at once, also on the plain listener.
  int third = silentConnection(portOf(secureUrl));
  // The deadline is 60 seconds, so a close within ten can only come from the cap.
  EXPECT_TRUE(closedWithin(third, std::chrono::seconds(10)));
  HttpClient console;
  EXPECT_TRUE(console.get(plainUrl + "?get_value&key=STATUS").transportError);
  close(third);
  // Closing these two frees the places; the third held none, having been turned away.
  close(first);
  close(second);
  // Once they are gone the address may connect again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The server notices the closed connections in its own time, so the request is repeated, up to
    // 100 times with 50 ms between: about five seconds of pauses.
    if (console.get(plainUrl + "?get_value&key=STATUS").code == 200) break;
    // Polling no descriptors is simply a 50 ms sleep.
    poll(nullptr, 0, 50);
  }
  // The loop may also end by running out of attempts, so the outcome is checked once more here.
  EXPECT_EQ(console.get(plainUrl + "?get_value&key=STATUS").code, 200);
}

TEST(TlsStart, ABadCertificateOrKeyStopsTheStartWithItsReason) {
  TempFolder folder;
  // Two separate runs of the script give two unrelated pairs; the certificate of one with the key
  // of the other is the mismatch case below.
  fs::path one = fs::path(folder.path()) / "one", other = fs::path(folder.path()) / "other";
  makeCertificate(one);
  makeCertificate(other);
  // Has the opening line of a PEM file but nothing that can be decoded, so it can be read and
  // fails only when it is parsed.
  std::ofstream(fs::path(folder.path()) / "garbage.pem") << "-----BEGIN CERTIFICATE-----\nnot base64\n";
  struct Case {
    std::string cert, key, reason;
  };
  // Each reason must name the file or the relation at fault, not merely say that TLS failed. The
  // last case swaps the two files: the key file stands in the certificate's place, so the
  // certificate is what gets reported.
  const Case cases[] = {
      {folder.path() + "/missing.pem", (one / "key.pem").string(), "missing.pem: cannot be read"},
      {(one / "cert.pem").string(), folder.path() + "/missing.pem", "missing.pem: cannot be read"},
      {folder.path() + "/garbage.pem", (one / "key.pem").string(), "TLS certificate " + folder.path() + "/garbage.pem"},
      {(one / "cert.pem").string(), folder.path() + "/garbage.pem", "TLS key " + folder.path() + "/garbage.pem"},
      {(one / "cert.pem").string(), (other / "key.pem").string(), "does not belong to the certificate"},
      {(one / "key.pem").string(), (one / "cert.pem").string(), "TLS certificate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cert + " " + c.key);
    std::string log = folder.path() + "/log";
    // The cases share one log path; removing the file keeps an earlier case's reason from
    // satisfying this one.
    fs::remove(log);
    ChildProcess server(ZEVARINTE_SERVER_BIN,
                        {"--memory", "--listen", "127.0.0.1:0", "--tls-cert", c.cert, "--tls-key", c.key}, log);
    EXPECT_EQ(server.readLine(), std::nullopt);  // never announced
    // 1 is the exit code for a start that failed on what the files hold; wrong usage ends with 2,
    // as the next test checks.
    EXPECT_EQ(server.wait(), 1);
    EXPECT_NE(readFile(log).find(c.reason), std::string::npos) << readFile(log);
  }
}

TEST(TlsStart, IncompleteTlsOptionsAreUsageErrors) {
  TempFolder folder;
  // A certificate without its key, a key without its certificate, a plain listener without TLS,
  // and last a complete pair whose plain address has no port. The files named need not exist,
  // since the options are refused for their form.
  const std::vector<std::string> cases[] = {
      {"--tls-cert", "cert.pem"},
      {"--tls-key", "key.pem"},
      {"--listen-plain", "127.0.0.1:0"},
      {"--tls-cert", "c.pem", "--tls-key", "k.pem", "--listen-plain", "nowhere"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.front());
    std::vector<std::string> all{"--memory"};
    all.insert(all.end(), args.begin(), args.end());
    ChildProcess server(ZEVARINTE_SERVER_BIN, all, folder.path() + "/log");
    EXPECT_EQ(server.wait(), 2);
  }
}

}  // namespace
}  // namespace zv::showserver
