/*
 * Settles the server URL from the built-in default, the environment and the command line, the
 * later ones winning. Each candidate from outside passes through checkServerUrl(). At start-up an
 * unusable one gives way to the default, while configure() throws so that the user hears of it.
 */
#include "server/Globals.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace zv {

namespace {

// The source goes in front of the message; SERVER_URL keeps its old value when this throws.
void useServerUrl(std::string_view url, std::string_view source) {
  if (auto problem = Globals::checkServerUrl(url)) {
    throw std::invalid_argument(std::string(source) + ": " + *problem);
  }
  Globals::SERVER_URL = std::string(url);
}

const char* environmentServerUrl() {
  const char* value = std::getenv(std::string(Globals::kServerUrlVariable).c_str());
  return value && *value ? value : nullptr;
}

}  // namespace

std::optional<std::string> Globals::checkServerUrl(std::string_view url) {
  const std::string quoted = "\"" + std::string(url) + "\"";
  std::string_view rest;
  if (url.starts_with("http://")) {
    rest = url.substr(7);
  } else if (url.starts_with("https://")) {
    rest = url.substr(8);
  } else {
    return quoted + " is not an http:// or https:// URL";
  }
  if (rest.empty() || rest.front() == '/' || rest.front() == ':') return quoted + " names no host";
  // Taken as unsigned char because the character tests are undefined for negative values.
  if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return std::isspace(c) || std::iscntrl(c); })) {
    return quoted + " contains blanks or control characters";
  }
  if (url.find_first_of("?#") != std::string_view::npos) return quoted + " must not carry a query or fragment";
  return std::nullopt;
}

std::string Globals::serverUrlFromEnvironment() {
  const char* value = environmentServerUrl();
  // Initialises a static member, where an exception would end the program, so a bad value is
  // passed over here.
  return value && !checkServerUrl(value) ? std::string(value) : std::string(kDefaultServerUrl);
}

std::vector<std::string> Globals::configure(std::vector<std::string> args) {
  // Applied before the arguments so that the flag overrides it; a bad variable throws even when
  // the flag's URL is good.
  if (const char* fromEnvironment = environmentServerUrl()) useServerUrl(fromEnvironment, kServerUrlVariable);
  const std::string withValue = std::string(kServerUrlFlag) + "=";
  std::vector<std::string> others;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == kServerUrlFlag) {
      if (i + 1 >= args.size()) throw std::invalid_argument(std::string(kServerUrlFlag) + " needs a URL");
      useServerUrl(args[++i], kServerUrlFlag);
    } else if (args[i].starts_with(withValue)) {
      useServerUrl(std::string_view(args[i]).substr(withValue.size()), kServerUrlFlag);
    } else {
      others.push_back(std::move(args[i]));
    }
  }
  return others;
}

}  // namespace zv
