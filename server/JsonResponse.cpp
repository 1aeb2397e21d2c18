/*
 * Decodes an answer by streaming it through nlohmann's SAX interface into a JsonResponse. decode()
 * turns away blank and oversized bodies, then sax_parse calls AnswerReader for each key, value and
 * bracket. The reader tracks its depth, the current top-level member and the kind of container it
 * is in, and from these stores, skips or refuses what it meets. Refusals go through fail(), which
 * throws, so a half-filled response never reaches the caller.
 */
#include "server/JsonResponse.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/LogText.h"
#include "server/Protocol.h"

namespace zv {

namespace {

using Json = nlohmann::json;

// Error texts go to the log: they carry only the start of whatever the answer held, on one line.
constexpr std::size_t kMaxErrorText = 200;

[[noreturn]] void fail(std::string why) {
  why = logText(why);
  if (why.size() > kMaxErrorText) {
    // Steps back over continuation bytes: when byte 200 falls inside a character that starts at
    // 198, the cut moves to 198 and the whole character is left out.
    std::size_t cut = kMaxErrorText;
    while (cut > 0 && (static_cast<unsigned char>(why[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
    why = why.substr(0, cut) + "...";
  }
  throw JsonResponse::DecodeError(why);
}

using Member = JsonResponse::Member;

// Reads the answer as the parser meets it, without building a document: the cost stays linear in
// the size of the answer (an ordered document checks every new name against all earlier ones),
// and nesting is refused as soon as it goes deeper than an answer can.
class AnswerReader {
 public:
  explicit AnswerReader(JsonResponse& response) : response_(response) {}

  bool null() { return scalar("null", Scalar::Null); }
  bool boolean(bool value) { return scalar(value ? "true" : "false", Scalar::Other); }
  bool number_integer(Json::number_integer_t value) { return integer(value, std::to_string(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return integer(value, std::to_string(value)); }
  // Numbers with a point or exponent arrive here, as do integers too big for 64 bits, so 3.0
  // inside ITEMS is refused although its value is whole.
  bool number_float(Json::number_float_t, const std::string& text) { return scalar(text, Scalar::Other); }
  bool binary(Json::binary_t&) { return scalar("binary", Scalar::Other); }
  bool string(std::string& value) {
    if (depth_ == 1 && textField()) {
      *textField() = std::move(value);
      mark(true);
      return true;
    }
    // Quoted and escaped because from here on the string serves only as error text.
    return scalar(Json(value).dump(-1, ' ', true), Scalar::Other);
  }

  // Keys inside skipped members are ignored, so member_ still names the top-level member when its
  // container closes.
  bool key(std::string& name) {
    if (depth_ == 1) {
      member_ = std::move(name);
    } else if (depth_ == 2 && container_ == Container::Votes) {
      voteKey_ = std::move(name);
    }
    return true;
  }

  bool start_object(std::size_t) { return open(true); }
  bool start_array(std::size_t) { return open(false); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) { fail(error.what()); }

 private:
  enum class Container { None, Items, Votes, Skipped };
  enum class Scalar { Null, Other };

  std::string* textField() const {
    if (member_ == protocol::kJsonMember) return &response_.JSON;
    if (member_ == protocol::kStatusMember) return &response_.STATUS;
    if (member_ == protocol::kValueMember) return &response_.VALUE;
    if (member_ == protocol::kWaitMember) return &response_.WAIT;
    return nullptr;
  }
  Member memberBit() const {
    if (member_ == protocol::kJsonMember) return Member::JSON;
    if (member_ == protocol::kStatusMember) return Member::STATUS;
    if (member_ == protocol::kValueMember) return Member::VALUE;
    if (member_ == protocol::kWaitMember) return Member::WAIT;
    if (member_ == protocol::kItemsMember) return Member::ITEMS;
    // Anything else counts as VOTES, so mark() may be called only for known members.
    return Member::VOTES;
  }
  bool known() const { return textField() || member_ == protocol::kItemsMember || member_ == protocol::kVotesMember; }

  // A member met again counts as its last occurrence, as a document would keep it.
  void mark(bool present) {
    const auto bit = static_cast<unsigned>(memberBit());
    if (present) {
      response_.present |= bit;
    } else {
      response_.present &= ~bit;
    }
  }

  // A whole member of the answer that is no container.
  bool scalar(const std::string& text, Scalar kind) {
    if (depth_ == 0) fail("the answer is not a JSON object: " + text);
    if (depth_ == 1 && known()) {
      if (member_ == protocol::kItemsMember && kind != Scalar::Null) fail("ITEMS is not an array: " + text);
      if (member_ == protocol::kVotesMember && kind != Scalar::Null) fail("VOTES is not an object: " + text);
      // Clears what an earlier occurrence left: {"WAIT":"YES","WAIT":null} ends with WAIT empty
      // and its bit off.
      if (textField()) textField()->clear();
      if (member_ == protocol::kItemsMember) response_.ITEMS.clear();
      if (member_ == protocol::kVotesMember) response_.VOTES.clear();
      mark(false);
    } else if (depth_ == 2 && container_ != Container::Skipped) {
      // Null elements are refused too: [4,null] fails with "ITEMS[1] is not an integer: null".
      fail(elementName() + " is not an integer: " + text);
    }
    return true;
  }

  template <typename Number>
  bool integer(Number value, const std::string& text) {
    if (depth_ != 2 || container_ == Container::Skipped) return scalar(text, Scalar::Other);
    // The unsigned case leaves out the lower bound, which would turn into a huge number when cast
    // and shut out small counts. 2147483647 passes and 2147483648 fails.
    const bool fits = std::is_signed_v<Number>
                          ? value >= static_cast<Number>(std::numeric_limits<std::int32_t>::min()) &&
                                value <= static_cast<Number>(std::numeric_limits<std::int32_t>::max())
                          : value <= static_cast<Number>(std::numeric_limits<std::int32_t>::max());
    if (!fits) fail(elementName() + " is out of the 32-bit range: " + text);
    const auto count = static_cast<std::int32_t>(value);
    if (container_ == Container::Items) {
      response_.ITEMS.push_back(count);
    } else {
      vote(count);
    }
    ++element_;
    return true;
  }

  // A key met twice keeps its first place and its last count.
  void vote(std::int32_t count) {
    // The map holds places in VOTES, which stay right as the vector grows. {"a":1,"b":2,"a":5}
    // gives a 5, then b 2.
    auto [slot, added] = votePlace_.try_emplace(voteKey_, response_.VOTES.size());
    if (added) {
      response_.VOTES.emplace_back(voteKey_, count);
    } else {
      response_.VOTES[slot->second].second = count;
    }
  }

  std::string elementName() const {
    return container_ == Container::Items ? "ITEMS[" + std::to_string(element_) + "]" : "VOTES." + voteKey_;
  }

  bool open(bool object) {
    const char* what = object ? "an object" : "an array";
    if (depth_ == 0 && !object) fail(std::string("the answer is not a JSON object: ") + what);
    if (depth_ == 1) {
      // Stays so for unknown and text members, whose contents then pass unread until the bracket
      // closes.
      container_ = Container::Skipped;
      if (member_ == protocol::kItemsMember) {
        if (object) fail(std::string("ITEMS is not an array: ") + what);
        container_ = Container::Items;
        response_.ITEMS.clear();
      } else if (member_ == protocol::kVotesMember) {
        if (!object) fail(std::string("VOTES is not an object: ") + what);
        container_ = Container::Votes;
        response_.VOTES.clear();
        // Must go together with VOTES, or a repeated VOTES member would look up places in the
        // emptied list.
        votePlace_.clear();
      } else if (textField()) {
        textField()->clear();
        mark(false);
      }
      element_ = 0;
    } else if (depth_ == 2 && container_ != Container::Skipped) {
      fail(elementName() + " is not an integer: " + what);
    }
    // The answer's own object counts as level 1, so the ninth open bracket is the one refused.
    if (++depth_ > JsonResponse::kMaxNesting) {
      fail("the answer is nested deeper than " + std::to_string(JsonResponse::kMaxNesting) + " levels");
    }
    return true;
  }

  bool close() {
    // Marked at the closing bracket, so an empty ITEMS array counts as present. ITEMS and VOTES
    // hold no containers, so reaching depth 1 means the member itself has ended.
    if (--depth_ == 1 && (container_ == Container::Items || container_ == Container::Votes)) mark(true);
    if (depth_ == 1) container_ = Container::None;
    return true;
  }

  JsonResponse& response_;
  int depth_ = 0;  // 1 inside the answer's object, 2 inside one of its members
  std::string member_;
  Container container_ = Container::None;
  std::size_t element_ = 0;
  std::string voteKey_;
  // Counter key to its index in VOTES, which spares a search through the list for each vote.
  std::unordered_map<std::string, std::size_t> votePlace_;
};

bool blank(std::string_view body) { return body.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

std::optional<JsonResponse> JsonResponse::decode(std::string_view body) {
  // Comes before the size test, so a body of blanks alone is no answer, whatever its length.
  if (blank(body)) return std::nullopt;
  if (body.size() > kMaxAnswerBytes) {
    fail("the answer is " + std::to_string(body.size()) + " bytes, more than any answer of the show server (" +
         std::to_string(kMaxAnswerBytes) + ")");
  }
  JsonResponse response;
  AnswerReader reader(response);
  // The result needs no check: the handlers return true or throw.
  Json::sax_parse(body, &reader);
  return response;
}

}  // namespace zv
