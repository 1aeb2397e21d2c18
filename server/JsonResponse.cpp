#include "server/JsonResponse.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "server/Protocol.h"

namespace zv {

namespace {

using Json = nlohmann::ordered_json;

// Error texts go to the log: they carry only the start of whatever the answer held.
constexpr std::size_t kMaxErrorText = 200;

[[noreturn]] void fail(std::string why) {
  if (why.size() > kMaxErrorText) {
    std::size_t cut = kMaxErrorText;
    while (cut > 0 && (static_cast<unsigned char>(why[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
    why = why.substr(0, cut) + "...";
  }
  throw JsonResponse::DecodeError(why);
}

// A value as an error text shows it. Arrays and objects are named, not written out: writing
// recurses once per level of nesting, and a hostile answer nested deep enough would overflow the
// stack.
std::string describe(const Json& value) {
  if (value.is_array()) return "an array";
  if (value.is_object()) return "an object";
  return value.dump(-1, ' ', true);  // ASCII only, so that fail() can cut it anywhere
}

std::int32_t toInt32(const Json& value, const std::string& where) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      auto number = value.get<std::uint64_t>();
      if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        return static_cast<std::int32_t>(number);
    } else {
      auto number = value.get<std::int64_t>();
      if (number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max()) {
        return static_cast<std::int32_t>(number);
      }
    }
    fail(where + " is out of the 32-bit range: " + describe(value));
  }
  fail(where + " is not an integer: " + describe(value));
}

using Member = JsonResponse::Member;

// Each reader returns whether the member counts as present.
bool readText(const Json& value, std::string& field) {
  if (!value.is_string()) return false;
  field = value.get<std::string>();
  return true;
}

bool readItems(const Json& value, std::vector<std::int32_t>& items) {
  if (value.is_null()) return false;
  if (!value.is_array()) fail("ITEMS is not an array: " + describe(value));
  for (std::size_t i = 0; i < value.size(); ++i) items.push_back(toInt32(value[i], "ITEMS[" + std::to_string(i) + "]"));
  return true;
}

bool readVotes(const Json& value, std::vector<std::pair<std::string, std::int32_t>>& votes) {
  if (value.is_null()) return false;
  if (!value.is_object()) fail("VOTES is not an object: " + describe(value));
  for (const auto& [key, count] : value.items()) votes.emplace_back(key, toInt32(count, "VOTES." + key));
  return true;
}

// Reads one member into its field; other names are skipped.
void readMember(const std::string& name, const Json& value, JsonResponse& response) {
  bool present = false;
  Member member{};
  if (name == protocol::kJsonMember) {
    present = readText(value, response.JSON), member = Member::JSON;
  } else if (name == protocol::kStatusMember) {
    present = readText(value, response.STATUS), member = Member::STATUS;
  } else if (name == protocol::kValueMember) {
    present = readText(value, response.VALUE), member = Member::VALUE;
  } else if (name == protocol::kWaitMember) {
    present = readText(value, response.WAIT), member = Member::WAIT;
  } else if (name == protocol::kItemsMember) {
    present = readItems(value, response.ITEMS), member = Member::ITEMS;
  } else if (name == protocol::kVotesMember) {
    present = readVotes(value, response.VOTES), member = Member::VOTES;
  }
  if (present) response.present |= static_cast<unsigned>(member);
}

bool blank(std::string_view body) { return body.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

std::optional<JsonResponse> JsonResponse::decode(std::string_view body) {
  if (blank(body)) return std::nullopt;
  Json document;
  try {
    document = Json::parse(body);
  } catch (const Json::exception& error) {
    fail(error.what());
  }
  if (!document.is_object()) fail("the answer is not a JSON object: " + describe(document));
  JsonResponse response;
  for (const auto& [name, value] : document.items()) readMember(name, value, response);
  return response;
}

}  // namespace zv
