#include "server/ServerManager.h"

#include "engine/Log.h"
#include "engine/Waits.h"
#include "engine/World.h"
#include "server/Globals.h"
#include "server/JsonResponse.h"

namespace zv {

void ServerManager::Start() {
  if (PollOnStart) startRoutine(Poll());
}

Routine ServerManager::Poll() {
  OnServerStatusRequest();
  co_await WaitForSeconds{Globals::POLLING_TIME};
  startRoutine(Poll());
}

void ServerManager::send(std::string_view query, RequestType requestType) {
  startRoutine(GetRequest(Globals::SERVER_URL + "?" + std::string(query), requestType));
}

void ServerManager::OnServerStatusRequest() { send(protocol::kStatusQuery, RequestType::Status); }
void ServerManager::OnServerItemsRequest() { send(protocol::kItemsQuery, RequestType::Items); }
void ServerManager::OnServerItemAcquired(std::int32_t itemId) {
  send(std::string(protocol::kAddClueQuery) + std::to_string(itemId), RequestType::ItemSent);
}
void ServerManager::OnServerVotesRequest(std::int32_t groupId) {
  send(std::string(protocol::kVoteCountsQuery) + std::to_string(groupId), RequestType::GetVotes);
}
void ServerManager::OnServerVoteForName(const std::string& dbField) {
  send(std::string(protocol::kVoteQuery) + protocol::encodeQueryValue(dbField), RequestType::SetVote);
}
void ServerManager::OnServerChangeStatus(const std::string& newStatus) {
  send(std::string(protocol::kWriteStatusQuery) + protocol::encodeQueryValue(newStatus), RequestType::SetStatus);
}
void ServerManager::OnServerStartWaitingForAudio() { send(protocol::kSetWaitQuery, RequestType::Wait); }
void ServerManager::OnServerStopWaitingForAudio() { send(protocol::kClearWaitQuery, RequestType::Wait); }
void ServerManager::OnServerReset() { send(protocol::kResetQuery, RequestType::Reset); }
void ServerManager::OnServerAddAllItems() { send(protocol::kAddAllCluesQuery, RequestType::ItemSent); }
void ServerManager::OnServerRequest(const std::string& request) {
  startRoutine(GetRequest(request, RequestType::Status));
}

ServerQuery ServerManager::ask(std::string uri, double limitSeconds) {
  std::vector<HttpHeader> headers;
  if (!PhoneId.empty()) headers.push_back({std::string(protocol::kPhoneHeader), PhoneId});
  return ServerQuery(world(), std::move(uri), limitSeconds, std::move(headers));
}

Routine ServerManager::GetRequest(std::string uri, RequestType requestType) {
  const bool items = requestType == RequestType::Items;
  if (items) raise(OnServerStartLoading);
  ServerQuery query = ask(std::move(uri));
  if (query.sent()) co_await query.done;
  const ServerReply reply = query.reply();
  if (reply.outcome == ServerReply::Outcome::NotSent) {
    Log::error("ServerManager: " + reply.error + "; " + query.url() + " not sent");
    raise(OnServerRequestError);
  } else if (reply.outcome == ServerReply::Outcome::TransportError) {
    Log::warning("ServerManager: " + query.url() + " failed: " + reply.error);
    raise(OnServerRequestError);
  } else {
    apply(requestType, reply);
  }
  if (items) raise(OnServerEndLoading);
}

void ServerManager::ProcessResponseData(RequestType requestType, const std::string& response) {
  apply(requestType, ServerReply::read(response));
}

void ServerManager::apply(RequestType requestType, const ServerReply& reply) {
  if (reply.outcome == ServerReply::Outcome::Unreadable) {
    Log::warning("ServerManager: answer not understood: " + reply.error);
    return;
  }
  if (!reply.ok()) return;
  const JsonResponse& answer = *reply.json;
  // Only these answers carry something to learn; the others are dropped.
  if (requestType != RequestType::GetVotes && requestType != RequestType::Items && requestType != RequestType::Status)
    return;
  if (!ServerData) {
    Log::error("ServerManager has no ServerData to write the answer into");
    return;
  }
  if (requestType == RequestType::GetVotes) applyVotes(answer);
  if (requestType == RequestType::Items) applyItems(answer);
  if (requestType == RequestType::Status) applyStatus(answer);
}

void ServerManager::applyVotes(const JsonResponse& answer) {
  // A key may belong to options of several groups: each of them gets the count.
  for (const auto& [key, count] : answer.VOTES) {
    for (auto& group : ServerData->VotingGroup) {
      for (auto& option : group.Element) {
        if (option.VotableDBField == key) option.Result = count;
      }
    }
  }
}

void ServerManager::applyItems(const JsonResponse& answer) {
  ServerData->InvestigationItems = answer.ITEMS;
  raise(OnServerItemsRequestSuccessful);
  ServerData->Wait = answer.WAIT == protocol::kWaitYes;
}

void ServerManager::applyStatus(const JsonResponse& answer) {
  ServerStatus status = StringToEnum(answer.VALUE);
  if (status == ServerData->ServerStatus) return;
  ServerData->ServerStatus = status;
  raise(OnServerStatusChanged);
}

}  // namespace zv
