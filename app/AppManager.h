#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/ModalScreen.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "shared/ServerData.h"

namespace zv {

class PushClient;
struct PushNotification;

// The companion app's top-level component: starts the push client, turns each announced show
// status into what the user must see (the vote; a vibration and the alert that sends the user to
// the camera), and quits on the back key.
class AppManager : public Component {
 public:
  // What a status asks of the app.
  struct Reaction {
    enum class Kind { Nothing, OpenVote, InvestigationAlert };
    Kind kind = Kind::Nothing;
    int voteGroup = -1;  // OpenVote only
  };
  static Reaction ReactionTo(ServerStatus status);

  static constexpr const char* AlertTitle = "ATTENZIONE";
  static constexpr const char* AlertMessage = "SCANSIONA QR CODE PER TROVARE GLI INDIZI, FAI PRESTO!";
  static constexpr const char* AlertCaption = "OK";
  static constexpr const char* UndeliveredVoteTitle = "VOTO NON ARRIVATO";
  static constexpr const char* UndeliveredVoteMessage =
      "La connessione non ha retto: il tuo voto non è arrivato prima della chiusura e non è stato contato.";

  // The application identifier of the push service: the build's, unless the settings store holds
  // another under this key. The broker: PushBrokerUrl, else the settings key, else none (push off).
  static constexpr const char* PushAppIdKey = "PUSH_APP_ID";
  static constexpr const char* PushBrokerKey = "PUSH_BROKER";
  static const char* DefaultPushAppId();
  // 36 characters: hexadecimal digits in groups of 8-4-4-4-12 joined by hyphens.
  static bool IsGuid(std::string_view text);

  std::shared_ptr<zv::ServerData> ServerData;
  std::string PushBrokerUrl;

  AppManager();
  ~AppManager() override;

  // Bound to the OnServerStatusChanged channel.
  void OnServerStatusChanged();
  // Bound to the server manager's OnServerVoteUndelivered: says so, once the vote is out of sight.
  void OnVoteUndelivered(std::int32_t group);
  // Given to the push service for a notification the user opened: nothing to do.
  static void HandleNotificationOpened(const PushNotification& notification);

  bool pushStarted() const;

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OpenVote(int groupIndex);
  void ShowInvestigationAlert();
  // An open vote not on its way out: alerts wait while one is there.
  bool VotingModalShown() const;
  void StartPush();
  void ShowPushNotifications();

  std::unique_ptr<PushClient> push_;
  bool pushInitialised_ = false;
  // The last status reacted to, so that a blip of an unknown status (Error) and back does not
  // announce the same investigation again.
  ServerStatus lastReaction_ = ServerStatus::NotStarted;
  Ref<ModalScreen> openedVote_;  // the vote modal last opened, and its group
  int openedVoteGroup_ = -1;
};

}  // namespace zv
