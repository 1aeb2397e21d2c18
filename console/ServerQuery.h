#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/Waits.h"
#include "server/JsonResponse.h"

namespace zv {

class HttpRequest;
class World;

// What came back for one of the console's own requests.
struct ServerReply {
  enum class Outcome {
    Answered,        // a body that decodes to a record: `json`
    Empty,           // a body that decodes to nothing
    Unreadable,      // a body that does not decode: `error`
    TransportError,  // `error`
    NoAnswer,        // nothing within the limit
  };
  Outcome outcome = Outcome::NoAnswer;
  std::string error;
  std::string body;
  std::optional<JsonResponse> json;

  bool reachedServer() const { return outcome == Outcome::Answered || outcome == Outcome::Empty || outcome == Outcome::Unreadable; }
  bool ok() const;  // answered with STATUS "OK"
  // Whether the answer carried this member (a null one reads as absent).
  bool has(JsonResponse::Member member) const { return json && json->has(member); }
};

// One request of the console's own, sent at once, waited for up to a limit and decoded: the one
// way the console's routines talk to the server directly.
//   ServerQuery query(world(), url, limit);
//   co_await query.done;
//   const ServerReply reply = query.reply();
class ServerQuery {
 public:
  ServerQuery(World& world, std::string url, double limitSeconds);
  ServerQuery(const ServerQuery&) = delete;
  ServerQuery& operator=(const ServerQuery&) = delete;

  // Resumes once the request has completed or the limit has passed. A named member: g++ 12
  // destroys a temporary awaitable holding a std::function twice.
  WaitUntil done;

  ServerReply reply() const;

 private:
  World& world_;
  std::shared_ptr<HttpRequest> request_;
  std::string error_;  // why nothing was sent
  double deadline_;
};

}  // namespace zv
