#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv {

// An answer of the show server, decoded. Members with other names are skipped; absent ones
// leave their field empty.
struct JsonResponse {
  std::string JSON;
  std::string STATUS;                                       // "OK" when the server carried the request out
  std::string VALUE;                                        // the status string, for a status query
  std::vector<std::int32_t> ITEMS;                          // collected clues, for an items query
  std::vector<std::pair<std::string, std::int32_t>> VOTES;  // counter key and count, in the answer's order
  std::string WAIT;                                         // "YES" while the wait flag is set

  // nullopt for an empty body. Throws JsonResponse::DecodeError when the body is not one JSON
  // object or a member has the wrong shape (ITEMS not an array of 32-bit integers, VOTES not an
  // object of them, a text member that is not a string).
  static std::optional<JsonResponse> decode(std::string_view body);

  class DecodeError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };
};

}  // namespace zv
