#pragma once
#include <optional>
#include <string>

#include "server/JsonResponse.h"

namespace zv {

// What came back for one request: the decoded answer, or why there is none.
struct ServerReply {
  enum class Outcome {
    Answered,        // a body that decodes to a record: `json`
    Empty,           // a body that decodes to nothing
    Unreadable,      // a body that does not decode: `error`
    TransportError,  // `error`
    NotSent,         // the scene has no HTTP client: `error`
    NoAnswer,        // nothing within the limit
  };
  Outcome outcome = Outcome::NoAnswer;
  std::string error;
  std::string body;
  long httpStatus = 0;  // of an answer that reached the server; 0 otherwise
  std::optional<JsonResponse> json;

  // The one decoding of an answer body.
  static ServerReply read(std::string body);
  static ServerReply failed(Outcome outcome, std::string error);

  bool reachedServer() const {
    return outcome == Outcome::Answered || outcome == Outcome::Empty || outcome == Outcome::Unreadable;
  }
  bool ok() const;  // answered with STATUS "OK"
  // Whether the answer carried this member (a null one reads as absent).
  bool has(JsonResponse::Member member) const { return json && json->has(member); }
};

}  // namespace zv
