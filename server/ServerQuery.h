#pragma once
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/http/HttpResponse.h"

#include "engine/Waits.h"
#include "server/ServerReply.h"

namespace zv {

class HttpRequest;
class World;

// One request to the show server, sent at once, waited for (up to a limit, if one is given) and
// decoded. ServerManager::ask hands one out; its own requests and the console's go this way.
//   ServerQuery query = server.ask(url, limit);
//   co_await query.done;
//   const ServerReply reply = query.reply();
class ServerQuery {
 public:
  static constexpr double kNoLimit = std::numeric_limits<double>::infinity();

  ServerQuery(World& world, std::string url, double limitSeconds = kNoLimit, std::vector<HttpHeader> headers = {});
  ServerQuery(const ServerQuery&) = delete;
  ServerQuery& operator=(const ServerQuery&) = delete;

  // Resumes once the request has completed or the limit has passed. A named member: g++ 12
  // destroys a temporary awaitable holding a std::function twice.
  WaitUntil done;

  const std::string& url() const { return url_; }
  // False when the scene has no HTTP client: the failure is known at once, with nothing to wait for.
  bool sent() const { return request_ != nullptr; }
  ServerReply reply() const;

 private:
  World& world_;
  std::string url_;
  std::shared_ptr<HttpRequest> request_;
  double deadline_;
};

}  // namespace zv
