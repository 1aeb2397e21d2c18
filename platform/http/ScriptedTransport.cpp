/*
 * Moves each request through up to three queues. start() puts it in waiting_ or, when a responder
 * has an answer, straight into pending_ or answered_; the answer functions move it on from
 * waiting_, and pump() shifts due entries to answered_ and finishes that batch. A request sits in
 * one queue at a time, so inFlight() can add up their sizes.
 */
#include "platform/http/ScriptedTransport.h"

#include <algorithm>
#include <stdexcept>

namespace zv {

double ScriptedTransport::now() const {
  if (!now_) throw std::logic_error("this scripted transport has no clock for delayed answers");
  return now_();
}

void ScriptedTransport::setDelayedResponder(DelayedResponder responder) {
  now();  // refuses at once when there is no clock
  delayedResponder_ = std::move(responder);
  responder_ = nullptr;
}

void ScriptedTransport::start(std::shared_ptr<HttpRequest> request) {
  sent_.push_back(request->url());
  if (delayedResponder_) {
    if (auto delayed = delayedResponder_(request->url())) {
      pending_.push_back({std::move(request), std::move(delayed->response), now() + delayed->after});
      return;
    }
  } else if (responder_) {
    if (auto response = responder_(request->url())) {
      answered_.push_back({std::move(request), std::move(*response)});
      return;
    }
  }
  waiting_.push_back(std::move(request));
}

void ScriptedTransport::answer(std::size_t waitingIndex, HttpResponse response) {
  if (waitingIndex >= waiting_.size()) {
    throw std::out_of_range("no waiting request #" + std::to_string(waitingIndex) + " (" +
                            std::to_string(waiting_.size()) + " waiting)");
  }
  // The argument refers to an element of waiting_ itself; the overload copies the pointer into
  // answered_ before it erases that element.
  answer(waiting_[waitingIndex], std::move(response));
}

void ScriptedTransport::answer(const std::shared_ptr<HttpRequest>& request, HttpResponse response) {
  auto it = std::find(waiting_.begin(), waiting_.end(), request);
  if (it == waiting_.end()) throw std::out_of_range("request for " + request->url() + " is not waiting");
  answered_.push_back({*it, std::move(response)});
  waiting_.erase(it);
}

void ScriptedTransport::answerAfter(const std::shared_ptr<HttpRequest>& request, HttpResponse response,
                                    double seconds) {
  auto it = std::find(waiting_.begin(), waiting_.end(), request);
  if (it == waiting_.end()) throw std::out_of_range("request for " + request->url() + " is not waiting");
  pending_.push_back({*it, std::move(response), now() + seconds});
  waiting_.erase(it);
}

void ScriptedTransport::pump() {
  if (!pending_.empty()) {
    // Read once, so all entries are judged at the same time, and only when something is pending,
    // so a transport without a clock can be pumped.
    const double time = now();
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->due <= time) {
        // Entries due in the same pump keep the order given, not that of their due times: with 5
        // queued before 3, a pump at 6 delivers the 5 first.
        answered_.push_back({std::move(it->request), std::move(it->response)});
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Answers given while these are delivered wait for the next pump.
  auto batch = std::move(answered_);
  answered_.clear();
  for (auto& answered : batch) finish(*answered.request, std::move(answered.response));
}

}  // namespace zv
