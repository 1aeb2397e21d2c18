#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "server/Delivery.h"
#include "server/Protocol.h"
#include "server/ServerQuery.h"
#include "server/ServerReply.h"
#include "shared/GameEvent.h"
#include "shared/GameIntEvent.h"
#include "shared/ServerData.h"

namespace zv {

using protocol::RequestType;

// The scene's link to the show server: polls the status once a second, sends the requests that
// other components raise on channels, and writes the answers into the show state. Every request
// runs in a routine of its own, so any number are in flight; an answer to a status, items or
// vote-count query sent before the last one applied of its kind is dropped, so what the show
// state says only moves forward in the order the queries were sent.
// A new clue of a running investigation and a vote of a running vote are delivered: sent again
// (after 1, 2, then every 4 s, and only once a fresh status answer still shows their moment)
// until the server answers "OK", kept in the settings across a restart, and dropped once their
// moment has passed. ServerData.OwnVotes says where each vote stands; ServerUnreachable is set
// while no answer has come for kSilenceBeforeUnreachable seconds (while the poll runs).
// Needs the world's HttpClient (platform/http/HttpClient.h); a Settings service keeps deliveries.
class ServerManager : public Component {
 public:
  std::shared_ptr<zv::ServerData> ServerData;
  std::shared_ptr<GameEvent> OnServerItemsRequestSuccessful;
  std::shared_ptr<GameEvent> OnServerStatusChanged;
  std::shared_ptr<GameEvent> OnServerRequestError;
  std::shared_ptr<GameEvent> OnServerStartLoading;
  std::shared_ptr<GameEvent> OnServerEndLoading;
  // Raised with the vote group when a vote of this phone closed before the server counted it.
  std::shared_ptr<GameIntEvent> OnServerVoteUndelivered;
  bool PollOnStart = true;
  // This phone's id (PhoneIdentity), sent with every request so the server counts the phone
  // once; empty for the console and the tester, which send none.
  std::string PhoneId;
  // The seat code scanned from the ticket (SeatTicket), sent with every request once there is
  // one. A show that counts one vote per seat refuses a vote without a valid one (HTTP 403): the
  // vote then waits (OwnVote SeatNeeded or SeatRefused) until OnSeatScanned gives a code.
  std::string SeatCode;

  static constexpr double kSilenceBeforeUnreachable = 3.0;
  // An attempt to deliver that gets no answer within this long counts as failed.
  static constexpr double kDeliveryAttemptLimit = 10.0;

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
  // A seat code scanned from a ticket: kept, and the votes waiting for it are sent with it.
  void OnSeatScanned(const std::string& code);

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

  // Clues and votes not yet answered "OK", oldest first.
  const std::vector<Delivery>& pendingDeliveries() const { return deliveries_; }

  static ServerStatus StringToEnum(std::string_view text) { return protocol::StringToEnum(text); }
  static std::string EnumToString(ServerStatus status) { return protocol::EnumToString(status); }

 protected:
  void Start() override;
  void Update() override;

 private:
  using Sequence = std::uint64_t;
  static constexpr std::size_t kKinds = 8;

  void send(std::string_view query, RequestType requestType);
  void applyAnswer(RequestType requestType, const ServerReply& reply, Sequence sequence);
  void applyVotes(const JsonResponse& answer);
  void applyItems(const JsonResponse& answer);
  void applyStatus(const JsonResponse& answer, Sequence sequence);
  Sequence& sent(RequestType kind) { return sent_[static_cast<std::size_t>(kind) % kKinds]; }
  Sequence& applied(RequestType kind) { return applied_[static_cast<std::size_t>(kind) % kKinds]; }
  void heardFromServer();
  void followConnection();

  // Deliveries.
  void deliver(Delivery delivery);
  Routine Deliver(std::uint64_t id);
  Delivery* findDelivery(std::uint64_t id);
  void delivered(std::uint64_t id);
  void undelivered(std::uint64_t id, const std::string& why);
  void failedAttempt(std::uint64_t id, const ServerReply& reply);
  void waitForSeat(std::uint64_t id);
  void dropPassedDeliveries(Sequence statusAnswer);
  void retryDueDeliveries();
  void loadDeliveries();
  void saveDeliveries();

  std::array<Sequence, kKinds> sent_{};
  std::array<Sequence, kKinds> applied_{};
  std::vector<Delivery> deliveries_;
  std::uint64_t lastDeliveryId_ = 0;
  double lastHeard_ = 0.0;
};

}  // namespace zv
