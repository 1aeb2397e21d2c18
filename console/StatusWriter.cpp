#include "console/StatusWriter.h"

#include "engine/Log.h"
#include "engine/World.h"
#include "platform/http/HttpClient.h"
#include "server/Globals.h"
#include "server/JsonResponse.h"
#include "server/Protocol.h"

namespace zv {
namespace {

// Enough of an answer to tell what it was, not a whole error page in the log.
std::string shortened(const std::string& text) { return text.size() > 120 ? text.substr(0, 120) + "..." : text; }

}  // namespace

void StatusWriter::OnServerChangeStatus(const std::string& newStatus) { startRoutine(write(newStatus)); }

Routine StatusWriter::write(std::string status) {
  auto* client = world().service<HttpClient>();
  if (!client) {
    Log::error("The console has no HTTP client; status " + status + " not written");
    co_return;
  }
  auto request = client->get(Globals::SERVER_URL + "?" + std::string(protocol::kWriteStatusQuery) +
                             protocol::encodeQueryValue(status));
  co_await request;
  if (request->transportError()) {
    // Not an answer: the server light tells of an unreachable server.
    Log::warning("Status " + status + " not written: " + request->error());
    co_return;
  }
  std::optional<JsonResponse> answer;
  try {
    answer = JsonResponse::decode(request->text());
  } catch (const JsonResponse::DecodeError& e) {
    refused(status, std::string("answer not understood: ") + e.what());
    co_return;
  }
  if (!answer || answer->STATUS != protocol::kOk) {
    refused(status, "answer " + shortened(request->text()));
    co_return;
  }
  refusal_.reset();
}

void StatusWriter::refused(const std::string& status, const std::string& why) {
  Log::error("The server refused the status " + status + " (" + why + ")");
  refusal_ = Refusal{status, why, world().time()};
}

}  // namespace zv
