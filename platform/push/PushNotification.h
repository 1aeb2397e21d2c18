#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zv {

// A notification as the broker carries it: {"title": "...", "message": "..."}.
struct PushNotification {
  std::string title;
  std::string message;

  bool operator==(const PushNotification&) const = default;

  // Nothing unless payload is a JSON object with string members "title" and "message".
  static std::optional<PushNotification> parse(std::string_view payload);
};

}  // namespace zv
