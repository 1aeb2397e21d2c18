#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zv {

struct ServerReply;

// Who is taking part, as the server's presence query tells it: the phones online and, per vote
// group, the phones whose vote counted. Known only from an answer "OK" that carries the count; a
// server without the query answers an error, and then nothing is known (and nothing is shown).
struct Presence {
  std::int32_t phones = 0;
  std::vector<std::pair<std::string, std::int32_t>> voted;  // group index as text, phones

  // Nullopt for anything but an answer "OK" with PHONES.
  static std::optional<Presence> from(const ServerReply& reply);
  // The phones that voted in a group, when the answer said.
  std::optional<std::int32_t> votedIn(int group) const;
};

}  // namespace zv
