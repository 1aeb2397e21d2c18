/*
 * Splits a query string at '&' into an operation name and its parameters, which param() then
 * searches in order. Parsing stops at the first problem and leaves the reason in error.
 */
#include "showserver/Query.h"

#include <algorithm>

namespace zv::showserver {

std::optional<Query> Query::parse(std::string_view text, std::string& error, std::size_t maxParams) {
  Query query;
  bool first = true;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = std::min(text.find('&', start), text.size());
    std::string_view part = text.substr(start, end - start);
    // After the last part start becomes size() + 1, which ends the loop. Empty text still gets one
    // pass, so the missing operation is reported.
    start = end + 1;
    std::size_t equals = part.find('=');
    if (first) {
      first = false;
      if (part.empty() || equals != std::string_view::npos) {
        error = "missing operation: the query must start with its name, e.g. ?get_value&key=STATUS";
        return std::nullopt;
      }
      query.operation_ = std::string(part);
      continue;
    }
    if (part.empty()) continue;
    if (query.params_.size() == maxParams) {
      error = "too many parameters: no operation takes more than " + std::to_string(maxParams);
      return std::nullopt;
    }
    std::string name(part.substr(0, equals));
    if (query.param(name)) {
      error = "parameter '" + name + "' given twice";
      return std::nullopt;
    }
    // Only the first '=' splits: a=b=c gives a the value b=c, and a bare a gets an empty value.
    std::string value = equals == std::string_view::npos ? std::string() : std::string(part.substr(equals + 1));
    query.params_.emplace_back(std::move(name), std::move(value));
  }
  return query;
}

std::optional<std::string_view> Query::param(std::string_view name) const {
  for (const auto& [key, value] : params_) {
    if (key == name) return value;
  }
  return std::nullopt;
}

}  // namespace zv::showserver
