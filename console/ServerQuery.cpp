/*
 * Sends one GET on construction and sorts whatever came of it into a ServerReply. The owner awaits
 * done and then calls reply(), which reads the request as it stands.
 */
#include "console/ServerQuery.h"

#include "engine/World.h"
#include "platform/http/HttpClient.h"
#include "server/Protocol.h"

namespace zv {

bool ServerReply::ok() const { return json && json->STATUS == protocol::kOk; }

// done captures this, so the object must stay where it was built until the wait is over. Without a
// client request_ stays null and done holds at once.
ServerQuery::ServerQuery(World& world, std::string url, double limitSeconds)
    : done{[this] { return !request_ || request_->isDone() || world_.time() >= deadline_; }},
      world_(world),
      deadline_(world.time() + limitSeconds) {
  if (auto* client = world.service<HttpClient>()) {
    request_ = client->get(std::move(url));
  } else {
    error_ = "this scene has no HTTP client";
  }
}

ServerReply ServerQuery::reply() const {
  ServerReply reply;
  if (!request_) {
    reply.outcome = ServerReply::Outcome::TransportError;
    reply.error = error_;
    return reply;
  }
  // The wait can also end at the deadline, so an unfinished request is normal here.
  if (!request_->isDone()) return reply;  // NoAnswer
  if (request_->transportError()) {
    reply.outcome = ServerReply::Outcome::TransportError;
    reply.error = request_->error();
    return reply;
  }
  reply.body = request_->text();
  try {
    reply.json = JsonResponse::decode(reply.body);
    reply.outcome = reply.json ? ServerReply::Outcome::Answered : ServerReply::Outcome::Empty;
  } catch (const JsonResponse::DecodeError& e) {
    reply.outcome = ServerReply::Outcome::Unreadable;
    reply.error = e.what();
  }
  return reply;
}

}  // namespace zv
