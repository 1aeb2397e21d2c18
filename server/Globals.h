#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Settings shared by every client of the show server.
class Globals {
 public:
  static constexpr std::string_view kDefaultServerUrl = "http://127.0.0.1:8080/server/index.php";
  static constexpr std::string_view kServerUrlVariable = "ZEVARINTE_SERVER_URL";
  static constexpr std::string_view kServerUrlFlag = "--server-url";

  // $ZEVARINTE_SERVER_URL when it is set and usable, else the loopback default.
  static std::string serverUrlFromEnvironment();

  // The server script. Deployments set it with --server-url URL or $ZEVARINTE_SERVER_URL (read
  // at start-up too, so that a program which never calls configure() still honours it).
  static inline std::string SERVER_URL = serverUrlFromEnvironment();
  static constexpr float POLLING_TIME = 1.0f;  // seconds between two polls, everywhere
  static constexpr bool DEBUG_MODE = false;

  // Applies $ZEVARINTE_SERVER_URL, then a --server-url URL (or --server-url=URL) argument, and
  // returns the other arguments in order. Throws std::invalid_argument with a message for the
  // user when a URL is unusable or the flag has no value.
  static std::vector<std::string> configure(std::vector<std::string> args);

  // Why url cannot be the server's URL, or nullopt when it can: it must be http:// or https://
  // with a host, and carry no query or fragment of its own (the requests append theirs).
  static std::optional<std::string> checkServerUrl(std::string_view url);
};

}  // namespace zv
