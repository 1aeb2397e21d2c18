#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/HttpTransport.h"

namespace zv {

// A transport for tests and headless runs: it records every request and answers only what it is
// told, when it is told, in any order. Answers are delivered at the next pump(), in the order they
// were given, as a real transport delivers the transfers that finished since its last pump.
// Given a clock, it can also hold an answer back for a while: a slow server on a virtual clock.
class ScriptedTransport : public HttpTransport {
 public:
  // Answers a request as soon as it is sent (delivered at the next pump); nullopt leaves it waiting.
  using Responder = std::function<std::optional<HttpResponse>(const std::string& url)>;

  // An answer that becomes due `after` seconds of the clock after the request was sent.
  struct Delayed {
    HttpResponse response;
    double after = 0.0;
  };
  // nullopt: the request is never answered (unless by answer()), as by a server that hangs.
  using DelayedResponder = std::function<std::optional<Delayed>(const std::string& url)>;

  ScriptedTransport() = default;
  // `now` is the clock that delayed answers wait on (usually the world's).
  explicit ScriptedTransport(std::function<double()> now) : now_(std::move(now)) {}

  void setResponder(Responder responder) {
    responder_ = std::move(responder);
    delayedResponder_ = nullptr;
  }
  // Needs the clock given at construction (std::logic_error otherwise).
  void setDelayedResponder(DelayedResponder responder);

  void start(std::shared_ptr<HttpRequest> request) override;
  void pump() override;
  std::size_t inFlight() const override { return waiting_.size() + pending_.size() + answered_.size(); }

  // Every URL sent so far, in sending order.
  const std::vector<std::string>& sentUrls() const { return sent_; }
  std::size_t sentCount() const { return sent_.size(); }
  // Requests sent and not yet answered, oldest first (answers held back for a delay not included).
  const std::vector<std::shared_ptr<HttpRequest>>& waiting() const { return waiting_; }

  // Answers the waiting request at this index (0 = oldest). Throws std::out_of_range.
  void answer(std::size_t waitingIndex, HttpResponse response);
  void answer(const std::shared_ptr<HttpRequest>& request, HttpResponse response);
  void answerOk(std::size_t waitingIndex, std::string body) {
    answer(waitingIndex, HttpResponse::answer(200, std::move(body)));
  }
  void fail(std::size_t waitingIndex, std::string error = "Couldn't connect to server") {
    answer(waitingIndex, HttpResponse::failure(std::move(error)));
  }
  // Answers the waiting request once `seconds` of the clock have passed from now.
  void answerAfter(const std::shared_ptr<HttpRequest>& request, HttpResponse response, double seconds);

 private:
  struct Answered {
    std::shared_ptr<HttpRequest> request;
    HttpResponse response;
  };

  struct Pending {
    std::shared_ptr<HttpRequest> request;
    HttpResponse response;
    double due;
  };
  double now() const;

  std::function<double()> now_;
  Responder responder_;
  DelayedResponder delayedResponder_;
  std::vector<std::string> sent_;
  std::vector<std::shared_ptr<HttpRequest>> waiting_;
  std::deque<Pending> pending_;  // answered, not yet due, in the order given
  std::deque<Answered> answered_;
};

}  // namespace zv
