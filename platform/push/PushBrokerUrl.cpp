// The broker address and topic of a PushClient, the same for every transport of it.
#include <charconv>
#include <stdexcept>

#include "platform/push/PushClient.h"

namespace zv {
namespace {

int parsePort(const std::string& text, const std::string& url) {
  int port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // from_chars stops at the first character it cannot use, so the test of end is what rejects
  // "1883x"; error covers numbers too large for an int.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535)
    throw std::invalid_argument("push broker \"" + url + "\": \"" + text + "\" is not a port");
  return port;
}

}  // namespace

void PushClient::checkAppId(const std::string& appId) {
  // In MQTT, + and # are wildcards and / separates levels, so an identifier holding one of them
  // would not stay a single plain level of the topic.
  if (appId.empty() || appId.find_first_of("+#/") != std::string::npos)
    throw std::invalid_argument("push: the application identifier \"" + appId + "\" cannot name a topic");
}

std::string PushClient::topicFor(const std::string& appId) { return "zevarinte/" + appId + "/notifications"; }

PushClient::Broker PushClient::parseBrokerUrl(const std::string& url) {
  const std::string scheme = "mqtt://";
  if (url.rfind(scheme, 0) != 0) throw std::invalid_argument("push broker \"" + url + "\" does not start with mqtt://");
  std::string rest = url.substr(scheme.size());
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  Broker broker;
  std::string portText;
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    if (close == std::string::npos) throw std::invalid_argument("push broker \"" + url + "\": unclosed [");
    broker.host = rest.substr(1, close - 1);
    const std::string after = rest.substr(close + 1);
    if (!after.empty() && after.front() != ':') throw std::invalid_argument("push broker \"" + url + "\": text after ]");
    if (!after.empty()) portText = after.substr(1);
    if (!after.empty() && portText.empty()) throw std::invalid_argument("push broker \"" + url + "\": empty port");
  } else {
    // The first colon ends the host, so an IPv6 address needs brackets: a bare ::1 leaves the host
    // empty and is refused below.
    const auto colon = rest.find(':');
    broker.host = rest.substr(0, colon);
    if (colon != std::string::npos) {
      portText = rest.substr(colon + 1);
      if (portText.empty()) throw std::invalid_argument("push broker \"" + url + "\": empty port");
    }
  }
  // Only one trailing slash was dropped above, so a slash still in the host means a path, which is
  // refused.
  if (broker.host.empty() || broker.host.find_first_of("/?#@ ") != std::string::npos)
    throw std::invalid_argument("push broker \"" + url + "\" has no host name");
  // Without port text the default in Broker, 1883, stands.
  if (!portText.empty()) broker.port = parsePort(portText, url);
  return broker;
}

}  // namespace zv
