#include "platform/http/ScriptedTransport.h"

#include <algorithm>
#include <stdexcept>

namespace zv {

void ScriptedTransport::start(std::shared_ptr<HttpRequest> request) {
  sent_.push_back(request->url());
  if (responder_) {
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
  answer(waiting_[waitingIndex], std::move(response));
}

void ScriptedTransport::answer(const std::shared_ptr<HttpRequest>& request, HttpResponse response) {
  auto it = std::find(waiting_.begin(), waiting_.end(), request);
  if (it == waiting_.end()) throw std::out_of_range("request for " + request->url() + " is not waiting");
  answered_.push_back({*it, std::move(response)});
  waiting_.erase(it);
}

void ScriptedTransport::pump() {
  // Answers given while these are delivered wait for the next pump.
  auto batch = std::move(answered_);
  answered_.clear();
  for (auto& answered : batch) finish(*answered.request, std::move(answered.response));
}

}  // namespace zv
