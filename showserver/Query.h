#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv::showserver {

// A request's query: its first word names the operation, the rest are NAME=VALUE parameters.
// Values are taken as they are (clients append them unencoded).
class Query {
 public:
  // Empty optional and a reason when the text is no query at all, names a parameter twice, or
  // has more than `maxParams` parameters (so the duplicate check stays cheap on any input).
  static std::optional<Query> parse(std::string_view text, std::string& error, std::size_t maxParams);

  const std::string& operation() const { return operation_; }
  std::optional<std::string_view> param(std::string_view name) const;

 private:
  std::string operation_;
  std::vector<std::pair<std::string, std::string>> params_;
};

}  // namespace zv::showserver
