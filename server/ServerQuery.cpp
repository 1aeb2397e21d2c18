/*
 * Starts one HTTP GET on construction and turns its state into a ServerReply on request. The
 * condition in done captures this, so a query must stay where it was built.
 */
#include "server/ServerQuery.h"

#include "engine/World.h"
#include "platform/http/HttpClient.h"

namespace zv {

ServerQuery::ServerQuery(World& world, std::string url, double limitSeconds, std::vector<HttpHeader> headers)
    : done{[this] { return !request_ || request_->isDone() || world_.time() >= deadline_; }},
      world_(world),
      url_(std::move(url)),
      deadline_(world.time() + limitSeconds) {
  if (auto* client = world.service<HttpClient>()) request_ = client->get(url_, std::move(headers));
}

ServerReply ServerQuery::reply() const {
  if (!request_) return ServerReply::failed(ServerReply::Outcome::NotSent, "this scene has no HTTP client");
  // The deadline can end the wait while the request is still running, so this is checked before
  // the result is read.
  if (!request_->isDone()) return {};  // NoAnswer
  if (request_->transportError()) return ServerReply::failed(ServerReply::Outcome::TransportError, request_->error());
  ServerReply reply = ServerReply::read(request_->text());
  reply.httpStatus = request_->statusCode();
  return reply;
}

}  // namespace zv
