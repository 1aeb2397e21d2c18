#pragma once
// Was ITEMS present?  answer->has(JsonResponse::Member::ITEMS)
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv {

// An answer of the show server, decoded. Members with other names are skipped; absent ones
// leave their field empty, and so do null ones and text members of another type.
struct JsonResponse {
  // The members an answer can carry, as bits of `present`.
  enum class Member : unsigned { JSON = 1, STATUS = 2, VALUE = 4, ITEMS = 8, VOTES = 16, WAIT = 32 };

  std::string JSON;
  std::string STATUS;                                       // "OK" when the server carried the request out
  std::string VALUE;                                        // the status string, for a status query
  std::vector<std::int32_t> ITEMS;                          // collected clues, for an items query
  std::vector<std::pair<std::string, std::int32_t>> VOTES;  // counter key and count, in the answer's order
  std::string WAIT;                                         // "YES" while the wait flag is set
  unsigned present = 0;                                     // the members read, as Member bits

  // The biggest real answer is under 2 KB (1000 collected clues fit in 12 KB); anything far past
  // that is refused before it is read.
  static constexpr std::size_t kMaxAnswerBytes = 64 * 1024;
  // An answer's members are at most one level below it; unknown members get a little more room.
  static constexpr int kMaxNesting = 8;

  bool has(Member member) const { return (present & static_cast<unsigned>(member)) != 0; }

  // nullopt for an empty body. Throws JsonResponse::DecodeError when the body is not one JSON
  // object, or ITEMS or VOTES has the wrong shape (not an array, or an object, of 32-bit
  // integers), when it is larger than kMaxAnswerBytes or nested deeper than kMaxNesting. The
  // error text keeps to one line and to the start of what the answer held. A text member that is not a string, and any member that is null, read as absent.
  static std::optional<JsonResponse> decode(std::string_view body);

  class DecodeError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };
};

}  // namespace zv
