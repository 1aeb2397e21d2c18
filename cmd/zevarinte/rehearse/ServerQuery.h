#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace zv::rehearse {

// Blocking GETs of the show server for the rehearsal's own look at it (clues as they come, the
// final state), each bounded to a short time.
class ServerQuery {
 public:
  explicit ServerQuery(std::string url);
  ~ServerQuery();
  ServerQuery(const ServerQuery&) = delete;
  ServerQuery& operator=(const ServerQuery&) = delete;

  // The answer to url?query as JSON; nullopt with why() set when it failed.
  std::optional<nlohmann::json> get(const std::string& query);
  const std::string& why() const { return why_; }

 private:
  std::string url_;
  void* curl_ = nullptr;
  std::string why_;
};

}  // namespace zv::rehearse
