/*
 * Sorts a received body into answered, empty or unreadable, so that a DecodeError becomes an
 * outcome instead of reaching the caller.
 */
#include "server/ServerReply.h"

#include "server/Protocol.h"

namespace zv {

ServerReply ServerReply::read(std::string body) {
  ServerReply reply;
  reply.body = std::move(body);
  try {
    reply.json = JsonResponse::decode(reply.body);
    reply.outcome = reply.json ? Outcome::Answered : Outcome::Empty;
  } catch (const JsonResponse::DecodeError& e) {
    reply.outcome = Outcome::Unreadable;
    reply.error = e.what();
  }
  return reply;
}

ServerReply ServerReply::failed(Outcome outcome, std::string error) {
  ServerReply reply;
  reply.outcome = outcome;
  reply.error = std::move(error);
  return reply;
}

// An Answered reply can still fail here, since that outcome only says the body decoded.
bool ServerReply::ok() const { return json && json->STATUS == protocol::kOk; }

}  // namespace zv
