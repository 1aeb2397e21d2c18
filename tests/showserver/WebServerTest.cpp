// The web folder and HTTPS of the real zevarinte-server, asked by libcurl over loopback.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "showserver/ChildProcess.h"
#include "showserver/HttpClient.h"

namespace zv::showserver {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Contains the word "secret", which the tests look for in the replies.
const std::string kSecret = "the operator's secret, never to be served";

void writeFile(const fs::path& path, const std::string& content) {
  // Lets callers name files in folders that do not exist yet.
  fs::create_directories(path.parent_path());
  // Replaces what the file held. The temporary stream closes at the end of the statement, so the
  // content is complete before the next request asks for it.
  std::ofstream(path, std::ios::binary) << content;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Bytes no text decoder would pass through unchanged, so a body mangled on the way shows.
std::string binary(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  // The shift by 8 keeps the pattern from repeating every 256 bytes, so a lost or doubled block
  // shows: with seed 1, byte 0 is 7 and byte 256 is 8. The seed makes files differ from one
  // another.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 8)) & 0xff);
  return bytes;
}

// A web folder like a browser build's, with a secret beside it and links that lead out.
struct WebFolder {
  WebFolder() {
    fs::path root(temp.path());
    writeFile(root / "secret.txt", kSecret);
    writeFile(root / "outside" / "also-secret.txt", kSecret);
    web = root / "web";
    writeFile(web / "index.html", "<!doctype html><title>Zevarinte</title>\n");
    writeFile(web / "app.js", "console.log('zevarinte');\n");
    // The explicit length is needed because the text starts with a zero byte, at which a plain
    // conversion would stop. The file is 300,008 bytes long.
    writeFile(web / "app.wasm", std::string("\0asm\1\0\0\0", 8) + binary(300'000, 1));
    writeFile(web / "app.wasm.gz", binary(120'000, 2));  // stands for the compressed module
    writeFile(web / "app.data", binary(50'000, 3));
    writeFile(web / "app.json", "{\"a\":1}");
    writeFile(web / "pictures" / "card.png", binary(2000, 4));
    writeFile(web / "pictures" / "card.jpg", binary(2000, 5));
    writeFile(web / "style.css", "body{}");
    writeFile(web / "logo.svg", "<svg/>");
    writeFile(web / "favicon.ico", binary(100, 6));
    writeFile(web / "notes.txt", "notes");
    writeFile(web / "blob.xyz", binary(10, 7));
    writeFile(web / "app.0123abcd.js", "hashed");
    writeFile(web / ".env", kSecret);
    fs::create_directories(web / "empty");
    // Three ways out by link: an absolute target, a relative one, which is resolved from the
    // folder holding the link, and a linked folder, through which a file has a path that looks
    // ordinary.
    fs::create_symlink(root / "secret.txt", web / "link-out.txt");
    fs::create_symlink("../secret.txt", web / "relative-out.txt");
    fs::create_symlink(root / "outside", web / "linked-folder");
    fs::create_symlink("app.js", web / "alias.js");  // stays inside: served
  }
  TempFolder temp;
  fs::path web;
};

HttpRequest withHeader(std::string header) {
  HttpRequest request;
  request.headers = {std::move(header)};
  return request;
}

// Leaves scheme, host and port, to which the tests append their own paths.
std::string origin(const std::string& url) { return url.substr(0, url.find("/server/index.php")); }

struct ServedWeb : ::testing::Test {
  // The order matters: the server's arguments and log path come from folder, and site comes from
  // the server's URL. GoogleTest builds a new fixture for each test, so a test may rewrite files
  // without disturbing the others.
  WebFolder folder;
  ServerProcess server{{"--memory", "--web", folder.web.string()}, folder.temp.path() + "/log"};
  std::string site = origin(server.url());
  HttpClient client;
};

TEST_F(ServedWeb, EachFileComesWhole_WithItsContentType_AndTheIsolationHeaders) {
  struct Case {
    std::string path, file, type;
  };
  // An unknown extension falls back to application/octet-stream, a query does not change which
  // file is sent, and alias.js, a link that stays inside, brings the content of app.js.
  const Case cases[] = {
      {"/", "index.html", "text/html; charset=utf-8"},
      {"/index.html", "index.html", "text/html; charset=utf-8"},
      {"/app.js", "app.js", "text/javascript; charset=utf-8"},
      {"/app.wasm", "app.wasm", "application/wasm"},
      {"/app.data", "app.data", "application/octet-stream"},
      {"/app.json", "app.json", "application/json"},
      {"/pictures/card.png", "pictures/card.png", "image/png"},
      {"/pictures/card.jpg", "pictures/card.jpg", "image/jpeg"},
      {"/style.css", "style.css", "text/css; charset=utf-8"},
      {"/logo.svg", "logo.svg", "image/svg+xml"},
      {"/favicon.ico", "favicon.ico", "image/x-icon"},
      {"/notes.txt", "notes.txt", "text/plain; charset=utf-8"},
      {"/blob.xyz", "blob.xyz", "application/octet-stream"},
      {"/alias.js", "app.js", "text/javascript; charset=utf-8"},
      {"/app.wasm?v=2", "app.wasm", "application/wasm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto reply = client.get(site + c.path);
    ASSERT_FALSE(reply.transportError) << reply.transportMessage;
    EXPECT_EQ(reply.code, 200);
    EXPECT_EQ(reply.contentType, c.type);
    EXPECT_EQ(reply.body, readFile(folder.web / c.file));
    // Browsers treat a page as cross-origin isolated, which shared memory between threads
    // requires, only when this header and the next come together.
    EXPECT_EQ(reply.headers["cross-origin-opener-policy"], "same-origin");
    EXPECT_EQ(reply.headers["cross-origin-embedder-policy"], "require-corp");
    // no-cache allows a copy to be kept but makes the browser ask before using it; the ETag below
    // keeps that question cheap.
    EXPECT_EQ(reply.headers["cache-control"], "no-cache");
    EXPECT_FALSE(reply.headers["etag"].empty());
    EXPECT_FALSE(reply.headers["last-modified"].empty());
  }
  // The hash in the name changes with the content, so this file may be kept for a year (31,536,000
  // seconds is 365 days) without asking again.
  EXPECT_EQ(client.get(site + "/app.0123abcd.js").headers["cache-control"], "public, max-age=31536000, immutable");
}

TEST_F(ServedWeb, TheCompressedFileGoesOnlyToClientsThatAcceptGzip) {
  struct Case {
    std::string acceptEncoding;
    bool gzip;
  };
  // Coding names are compared whole and without regard to case, so "GZIP" counts and "gzipx" does
  // not. A weight of zero is a refusal, however many decimals it has, and an explicit "gzip;q=0"
  // outweighs a "*" beside it.
  const Case cases[] = {
      {"", false},
      {"Accept-Encoding: gzip", true},
      {"Accept-Encoding: gzip, deflate, br", true},
      {"Accept-Encoding: br, GZIP;q=0.5", true},
      {"Accept-Encoding: *", true},
      {"Accept-Encoding: gzip;q=0", false},
      {"Accept-Encoding: gzip;q=0.000, br", false},
      {"Accept-Encoding: *, gzip;q=0", false},
      {"Accept-Encoding: br, deflate", false},
      {"Accept-Encoding: identity", false},
      {"Accept-Encoding: gzipx", false},
  };
  const std::string plain = readFile(folder.web / "app.wasm"), gzipped = readFile(folder.web / "app.wasm.gz");
  std::string plainTag, gzipTag;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.acceptEncoding);
    HttpRequest request;
    if (!c.acceptEncoding.empty()) request.headers = {c.acceptEncoding};
    auto reply = client.get(site + "/app.wasm", request);
    EXPECT_EQ(reply.code, 200);
    EXPECT_EQ(reply.contentType, "application/wasm");
    // Expected on the plain form too, since a shared cache must know that either answer depended
    // on the request header.
    EXPECT_EQ(reply.headers["vary"], "Accept-Encoding");
    // Counting tells a missing header from an empty one, which looking it up would not.
    EXPECT_EQ(reply.headers.count("content-encoding"), c.gzip ? 1u : 0u);
    if (c.gzip) {
      EXPECT_EQ(reply.headers["content-encoding"], "gzip");
    }
    // Compared as a boolean so that a failure prints a size rather than hundreds of thousands of
    // binary bytes. The compressed bytes must arrive as they lie on disk, not unpacked on the way.
    EXPECT_TRUE(reply.body == (c.gzip ? gzipped : plain)) << reply.body.size() << " bytes";
    (c.gzip ? gzipTag : plainTag) = reply.headers["etag"];
  }
  // A cache that kept one form must not answer for the other.
  EXPECT_NE(plainTag, gzipTag);
  // A file without a compressed form is sent as it is, to any client.
  auto reply = client.get(site + "/app.js", withHeader("Accept-Encoding: gzip"));
  // app.js has no app.js.gz beside it.
  EXPECT_EQ(reply.headers.count("content-encoding"), 0u);
  EXPECT_EQ(reply.body, readFile(folder.web / "app.js"));
}

TEST_F(ServedWeb, NothingOutsideTheFolderNorHiddenInsideItIsServed) {
  // Climbing paths in plain, encoded and half-encoded spelling, absolute paths, links that lead
  // out, hidden names, folders with and without the slash, broken escapes, and a file that is
  // simply missing.
  const std::string attempts[] = {
      "/../secret.txt",
      "/./index.html",
      "/%2e%2e/secret.txt",
      "/%2E%2E/secret.txt",
      "/.%2e/secret.txt",
      "/pictures/%2e%2e/%2e%2e/secret.txt",
      "/pictures/../../secret.txt",
      "/..%2fsecret.txt",
      "/%2e%2e%2fsecret.txt",
      "/pictures%2fcard.png",
      "/..%5csecret.txt",
      "/..\\secret.txt",
      "//secret.txt",
      folder.temp.path() + "/secret.txt",
      "/" + folder.temp.path() + "/secret.txt",
      "//" + folder.temp.path() + "/secret.txt",
      "/link-out.txt",
      "/relative-out.txt",
      "/linked-folder/also-secret.txt",
      "/.env",
      "/%2eenv",
      "/empty",
      "/empty/",
      "/pictures",
      "/pictures/",
      "/index.html%00.txt",
      "/%zz",
      "/%2",
      "/missing.js",
  };
  for (const auto& path : attempts) {
    SCOPED_TRACE(path);
    HttpRequest request;
    // Otherwise libcurl resolves the dots itself and "/../secret.txt" would leave as
    // "/secret.txt", so the server's own check would not be tested.
    request.pathAsIs = true;
    auto reply = client.get(site + path, request);
    ASSERT_FALSE(reply.transportError) << reply.transportMessage;
    EXPECT_TRUE(reply.code == 400 || reply.code == 404) << reply.code;
    // Many of the paths contain this word too, so an error text that repeats the request would
    // also fail here.
    EXPECT_EQ(reply.body.find("secret"), std::string::npos) << reply.body;
    EXPECT_EQ(reply.body.find("<title>"), std::string::npos) << reply.body;  // no listing, no page instead
    EXPECT_EQ(reply.contentType, "text/plain; charset=utf-8");
  }
}

TEST_F(ServedWeb, HeadTellsTheSizeWithoutTheBody_AndOtherMethodsAreRefused) {
  HttpRequest head;
  head.head = true;
  auto reply = client.get(site + "/app.wasm", head);
  EXPECT_EQ(reply.code, 200);
  // The length is that of the whole file, as a GET would announce it, though no body follows.
  EXPECT_EQ(reply.headers["content-length"], std::to_string(fs::file_size(folder.web / "app.wasm")));
  EXPECT_EQ(reply.contentType, "application/wasm");
  EXPECT_TRUE(reply.body.empty());
  // The connection stays usable: the empty body was not mistaken for the next answer.
  auto next = client.get(site + "/app.js");
  EXPECT_EQ(next.body, readFile(folder.web / "app.js"));
  // No new connection means this answer was read from the one the HEAD request used.
  EXPECT_EQ(next.newConnections, 0);

  // The site has no path, so its last colon is the one before the port.
  auto port = std::stoi(site.substr(site.rfind(':') + 1));
  int fd = connectToLoopback(port);
  ASSERT_GE(fd, 0);
  // Written by hand on a raw socket. "Connection: close" makes the server end the connection after
  // its answer, which is what ends the reading loop below.
  std::string post = "POST /index.html HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  // If the server has already closed, this flag turns the signal that would kill the test program
  // into an ordinary error.
  send(fd, post.data(), post.size(), MSG_NOSIGNAL);
  std::string answer;
  char buffer[4096];
  // One answer may arrive in several pieces, so reading goes on until the close (0) or an error
  // (-1).
  for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(got));
  close(fd);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 405")) << answer;
  // HTTP requires a 405 answer to list the methods that are allowed.
  EXPECT_NE(answer.find("Allow: GET, HEAD"), std::string::npos) << answer;
}

TEST_F(ServedWeb, AnUnchangedFileIsRevalidated_AndARebuiltOneIsServedNew) {
  auto first = client.get(site + "/app.js");
  ASSERT_FALSE(first.headers["etag"].empty());
  // The tag is sent back exactly as received, quotes included, since they are part of it.
  auto revalidate = withHeader("If-None-Match: " + first.headers["etag"]);
  auto again = client.get(site + "/app.js", revalidate);
  EXPECT_EQ(again.code, 304);
  EXPECT_TRUE(again.body.empty());
  EXPECT_EQ(again.headers["etag"], first.headers["etag"]);
  // A tag that does not match gets the file in full.
  EXPECT_EQ(client.get(site + "/app.js", withHeader("If-None-Match: \"other\"")).code, 200);

  // The build writes the file anew while the server runs (and the file system's clock may not
  // have moved, so the size differs too).
  writeFile(folder.web / "app.js", "console.log('rebuilt, and longer');\n");
  // Sends the old tag again: a server still answering from what it remembered would say 304 here.
  auto rebuilt = client.get(site + "/app.js", revalidate);
  EXPECT_EQ(rebuilt.code, 200);
  EXPECT_EQ(rebuilt.body, "console.log('rebuilt, and longer');\n");
  EXPECT_NE(rebuilt.headers["etag"], first.headers["etag"]);
  fs::remove(folder.web / "app.js");
  // A deleted file must not go on being served from memory.
  EXPECT_EQ(client.get(site + "/app.js").code, 404);
}

// The same API questions, asked of a server without a web folder and of one with it.
TEST(WebServer, TheApiAnswersByteForByteAsWithoutAWebFolder) {
  WebFolder folder;
  // Two processes, each with its own memory store and log, so what one is told cannot show in the
  // other's answers.
  ServerProcess plain({"--memory"}, folder.temp.path() + "/plain.log");
  ServerProcess web({"--memory", "--web", folder.web.string()}, folder.temp.path() + "/web.log");
  // The order counts, as later questions read what earlier ones wrote: the status, the collected
  // items, the vote. The last row asks an unknown command, nothing at all, and an id that is no
  // number, so that error answers are compared as well.
  const std::string queries[] = {
      "?get_value&key=STATUS",      "?send_data&key=STATUS&value=VOTING1", "?get_value&key=STATUS",
      "?add_to_set&value=7",        "?add_to_set&value=99",                "?get_value_hash&key=ITEMS_COLLECTED",
      "?increment_data&key=voto1_duca", "?get_votes&id=0",                 "?inv_result",
      "?nonsense",                  "",                                    "?get_votes&id=zz",
  };
  HttpClient plainClient, webClient;
  for (const auto& query : queries) {
    SCOPED_TRACE(query);
    // Each question goes to both servers before the next one, which keeps the two stores in step.
    auto expected = plainClient.get(plain.url() + query);
    auto actual = webClient.get(web.url() + query);
    EXPECT_EQ(actual.code, expected.code);
    EXPECT_EQ(actual.contentType, expected.contentType);
    EXPECT_EQ(actual.body, expected.body);
    // The full set is compared, so a header meant for the web folder's files may not appear on API
    // answers either.
    EXPECT_EQ(actual.headers, expected.headers);
  }
  HttpRequest head;
  head.head = true;
  auto expected = plainClient.get(plain.url() + "?get_value&key=STATUS", head);
  auto actual = webClient.get(web.url() + "?get_value&key=STATUS", head);
  // The API refuses HEAD even where the same server accepts it for files.
  EXPECT_EQ(actual.code, 405);
  EXPECT_EQ(actual.headers, expected.headers);
}

TEST(WebServer, AMissingWebFolderStopsTheStart) {
  TempFolder folder;
  // The folder named here is not created.
  ChildProcess server(ZEVARINTE_SERVER_BIN, {"--memory", "--listen", "127.0.0.1:0", "--web", folder.path() + "/none"},
                      folder.path() + "/log");
  // Waiting for the exit before reading the log makes sure the message has been written.
  EXPECT_EQ(server.wait(), 1);
  auto log = readFile(folder.path() + "/log");
  EXPECT_NE(log.find("web folder " + folder.path() + "/none"), std::string::npos) << log;
}

}  // namespace
}  // namespace zv::showserver
