/*
 * Writes a change as text for the Redis channel and reads a whole message, sequence included,
 * back. Both sides must keep the same field order and Kind numbering, since the kind travels as
 * its integer value. A malformed message yields an empty optional, not a partly filled change.
 */
#include "showserver/RedisChangeMessage.h"

#include <array>

#include "showserver/WholeNumber.h"

namespace zv::showserver {
namespace {

template <class T>
bool readNumber(std::string_view text, T& value) {
  auto number = wholeNumber<T>(text);
  if (number) value = *number;
  return number.has_value();
}

}  // namespace

// Adding every clue carries its numbers in the text field, joined by commas.
std::string RedisChangeMessage::encodeChange(const Change& change) {
  std::string text = change.text;
  if (change.kind == Change::Kind::AddAllClues) {
    for (std::size_t i = 0; i < change.numbers.size(); ++i) text += (i ? "," : "") + std::to_string(change.numbers[i]);
  }
  return std::to_string(static_cast<int>(change.kind)) + "|" + (change.flag ? "1" : "0") + "|" +
         std::to_string(change.number) + "|" + text;
}

std::optional<RedisChangeMessage> RedisChangeMessage::decode(std::string_view message) {
  std::array<std::string_view, 4> fields;
  // Cuts at the first four bars only; the rest is the text, bars included: 7|1|0|0|a|b leaves a|b.
  for (auto& field : fields) {
    auto bar = message.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    field = message.substr(0, bar);
    message.remove_prefix(bar + 1);
  }
  RedisChangeMessage decoded;
  int kind = 0;
  // The range check comes before the cast to Kind, and relies on SetStatus and Reset being the
  // lowest and highest values.
  if (!readNumber(fields[0], decoded.sequence) || !readNumber(fields[1], kind) ||
      !readNumber(fields[3], decoded.change.number) || (fields[2] != "0" && fields[2] != "1") ||
      kind < static_cast<int>(Change::Kind::SetStatus) || kind > static_cast<int>(Change::Kind::Reset)) {
    return std::nullopt;
  }
  decoded.change.kind = static_cast<Change::Kind>(kind);
  decoded.change.flag = fields[2] == "1";
  if (decoded.change.kind != Change::Kind::AddAllClues) {
    decoded.change.text = std::string(message);
    return decoded;
  }
  // For 3,5 the first pass takes 3 and drops its comma, the second takes 5 and empties the
  // message. Empty text gives no numbers.
  while (!message.empty()) {
    auto comma = message.find(',');
    std::int32_t clue = 0;
    if (!readNumber(message.substr(0, comma), clue)) return std::nullopt;
    decoded.change.numbers.push_back(clue);
    message.remove_prefix(comma == std::string_view::npos ? message.size() : comma + 1);
  }
  return decoded;
}

}  // namespace zv::showserver
