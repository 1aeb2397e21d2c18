#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "server/Protocol.h"
#include "server/ServerQuery.h"
#include "server/ServerReply.h"
#include "shared/GameEvent.h"
#include "shared/ServerData.h"

namespace zv {

using protocol::RequestType;

// The scene's link to the show server: polls the status once a second, sends the requests that
// other components raise on channels, and writes the answers into the show state. Every request
// runs in a routine of its own, so any number are in flight and answers apply in the order they
// come back. Needs the world's HttpClient (platform/http/HttpClient.h).
class ServerManager : public Component {
 public:
  std::shared_ptr<zv::ServerData> ServerData;
  std::shared_ptr<GameEvent> OnServerItemsRequestSuccessful;
  std::shared_ptr<GameEvent> OnServerStatusChanged;
  std::shared_ptr<GameEvent> OnServerRequestError;
  std::shared_ptr<GameEvent> OnServerStartLoading;
  std::shared_ptr<GameEvent> OnServerEndLoading;
  bool PollOnStart = true;
  // This phone's id (PhoneIdentity), sent with every request so the server counts the phone
  // once; empty for the console and the tester, which send none.
  std::string PhoneId;

  // Each sends one request and returns at once.
  void OnServerStatusRequest();
  void OnServerItemsRequest();
  void OnServerItemAcquired(std::int32_t itemId);
  void OnServerVotesRequest(std::int32_t groupId);
  void OnServerVoteForName(const std::string& dbField);
  void OnServerChangeStatus(const std::string& newStatus);
  void OnServerStartWaitingForAudio();
  void OnServerStopWaitingForAudio();
  void OnServerReset();
  void OnServerAddAllItems();
  void OnServerRequest(const std::string& request);  // the whole URL

  // One cycle of the status poll; each cycle starts the next.
  Routine Poll();
  Routine GetRequest(std::string uri, RequestType requestType);
  void ProcessResponseData(RequestType requestType, const std::string& response);

  // The one way this scene's requests go out: sends `uri` at once and hands back the decoded
  // answer, or the failure, to the routine that awaits it. Every request of this component goes
  // this way, and so do the console's own.
  ServerQuery ask(std::string uri, double limitSeconds = ServerQuery::kNoLimit);
  // Writes a decoded answer of this kind into the show state, as ProcessResponseData does a body.
  void apply(RequestType requestType, const ServerReply& reply);

  static ServerStatus StringToEnum(std::string_view text) { return protocol::StringToEnum(text); }
  static std::string EnumToString(ServerStatus status) { return protocol::EnumToString(status); }

 protected:
  void Start() override;

 private:
  void send(std::string_view query, RequestType requestType);
  void applyVotes(const JsonResponse& answer);
  void applyItems(const JsonResponse& answer);
  void applyStatus(const JsonResponse& answer);
};

}  // namespace zv
