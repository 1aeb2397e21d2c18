/*
 * Turns a JSON payload into a notification, ignoring members other than the two it needs.
 */
#include "platform/push/PushNotification.h"

#include <nlohmann/json.hpp>

namespace zv {

std::optional<PushNotification> PushNotification::parse(std::string_view payload) {
  const auto json = nlohmann::json::parse(payload, nullptr, /*allow_exceptions=*/false);
  // Malformed JSON yields a discarded value instead of an exception, and that is no object either.
  if (!json.is_object()) return std::nullopt;
  const auto title = json.find("title");
  const auto message = json.find("message");
  if (title == json.end() || message == json.end() || !title->is_string() || !message->is_string())
    return std::nullopt;
  return PushNotification{title->get<std::string>(), message->get<std::string>()};
}

}  // namespace zv
