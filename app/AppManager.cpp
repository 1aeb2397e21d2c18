/*
 * Turns server status changes into a voting modal or an investigation alert, and shows incoming
 * push messages as alerts. A status passes through ReactionTo and on to OpenVote or
 * ShowInvestigationAlert, while Update collects push messages from the client that StartPush made.
 * Start also gives the NativeAlert queue a hold condition, so its alerts wait while a voting modal
 * is up. lastReaction_ keeps a repeated status from alerting twice, and openedVote_ with
 * openedVoteGroup_ keeps a second modal of the same vote from being stacked.
 */
#include "app/AppManager.h"

#include <cctype>
#include <cstdint>
#include <exception>

#include "engine/LogText.h"
#include "app/ModalScreen.h"
#include "app/ScreenManager.h"
#include "app/VoteMemory.h"
#include "app/device/AppDevice.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "platform/push/PushClient.h"
#include "ui/EventSystem.h"

#ifndef ZEVARINTE_PUSH_APP_ID
#define ZEVARINTE_PUSH_APP_ID "3f6c2a1e-8b4d-4e7a-9c2f-5d1b7e9a0c46"
#endif

namespace zv {

AppManager::AppManager() = default;
AppManager::~AppManager() = default;

const char* AppManager::DefaultPushAppId() { return ZEVARINTE_PUSH_APP_ID; }

bool AppManager::IsGuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at indexes 8, 13, 18 and 23.
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    // The cast matters: std::isxdigit is undefined for a negative char, which a non-ASCII byte can
    // be.
    if (hyphen ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

AppManager::Reaction AppManager::ReactionTo(ServerStatus status) {
  switch (status) {
    case ServerStatus::Voting1:
    case ServerStatus::Voting2:
    case ServerStatus::Voting4:
      return {Reaction::Kind::OpenVote, votingGroupFor(status).value_or(-1)};
    case ServerStatus::Investigation1:
    case ServerStatus::Investigation2:
      return {Reaction::Kind::InvestigationAlert, -1};
    default:
      return {};
  }
}

void AppManager::OnServerStatusChanged() {
  if (!ServerData) return;
  const ServerStatus status = ServerData->ServerStatus;
  if (status == ServerStatus::Error) return;  // unknown: nothing to do, and nothing forgotten
  // A new show begins: this phone's votes of the last one are no choice made in this one.
  if (status == ServerStatus::NotStarted) VoteMemory::ForgetAll(world());
  // Must be read before lastReaction_ is overwritten. Investigation1 followed by Investigation2
  // alerts twice; Investigation1, Error, Investigation1 alerts once, because Error returned above
  // and left lastReaction_ alone.
  const bool again = status == lastReaction_;
  lastReaction_ = status;
  const Reaction reaction = ReactionTo(status);
  switch (reaction.kind) {
    // A vote reopens after a blip (its modal closed on it), with the phone's own vote as it stands.
    case Reaction::Kind::OpenVote: OpenVote(reaction.voteGroup); break;
    case Reaction::Kind::InvestigationAlert:
      if (!again) ShowInvestigationAlert();
      break;
    case Reaction::Kind::Nothing: break;
  }
}

// The group is ignored: one fixed message serves every vote.
void AppManager::OnVoteUndelivered(std::int32_t) {
  AppDevice::of(world()).alert(UndeliveredVoteTitle, UndeliveredVoteMessage, AlertCaption, nullptr);
}

void AppManager::HandleNotificationOpened(const PushNotification&) {}

// Searches the whole world instead of reading openedVote_, so a voting modal opened by other code
// holds alerts back too.
bool AppManager::VotingModalShown() const {
  for (ModalScreen* modal : world().findObjectsOfType<ModalScreen>()) {
    if (modal->screenType == ModalScreens::VotingModal && !modal->isClosing()) return true;
  }
  return false;
}

// The vote follows the status: a modal of another vote (one that missed its "OK") closes itself
// on this status, and this vote opens above whatever shows.
void AppManager::OpenVote(int groupIndex) {
  // The same group arriving again keeps the open modal. Once that modal is closing or gone, the
  // same group opens a new one.
  if (openedVote_ && !openedVote_->isClosing() && openedVoteGroup_ == groupIndex) return;  // no second one stacked
  auto* screens = ScreenManager::Instance(world());
  if (!screens) return;
  // std::any remembers the exact type, so the modal has to cast the group back to std::int32_t.
  screens->OpenModal(ModalScreens::VotingModal, static_cast<std::int32_t>(groupIndex));
  openedVote_ = screens->currentModal;
  openedVoteGroup_ = groupIndex;
}

void AppManager::ShowInvestigationAlert() {
  AppDevice& device = AppDevice::of(world());
  device.vibrate();
  // The button may be pressed long after this call, so the callback holds a Ref, which tests false
  // once this component is gone, and not a bare this.
  Ref<AppManager> self(this);
  device.alert(AlertTitle, AlertMessage, AlertCaption, [self](const std::string&) {
    if (!self) return;
    if (auto* screens = ScreenManager::Instance(self->world())) screens->ChangeScreen(GameScreens::InvestigationScreen);
  });
}

void AppManager::Start() {
  Ref<AppManager> self(this);
  // Set before push starts, so the condition is in place before the first message can arrive. If
  // this component goes away the condition turns false and waiting alerts are released.
  NativeAlert::of(world()).holdWhile = [self] { return self && self->VotingModalShown(); };
  StartPush();
}

void AppManager::StartPush() {
  if (pushInitialised_) return;
  // Set before the attempt, so a bad identifier or a failed start is not tried again.
  pushInitialised_ = true;
  std::string appId = DefaultPushAppId();
  std::string broker = PushBrokerUrl;
  if (auto* settings = world().service<Settings>()) {
    appId = settings->getString(PushAppIdKey, appId);
    // The precedence is the reverse of the identifier's: a stored identifier replaces the built-in
    // one, but a stored broker only fills in for an empty PushBrokerUrl.
    if (broker.empty()) broker = settings->getString(PushBrokerKey);
  }
  if (!IsGuid(appId)) {
    Log::error("Push notifications off: the application identifier \"" + appId + "\" is not a GUID");
    return;
  }
  try {
    push_ = std::make_unique<PushClient>();
    // Notifications that arrive while the app runs show as the in-app alert (ShowPushNotifications).
    push_->start(appId, broker);
  } catch (const std::exception& failure) {
    Log::error(std::string("Push notifications off: ") + failure.what());
    // Leaves push_ null after a failed start, the same state as never started, which the other
    // methods test for.
    push_.reset();
  }
}

bool AppManager::pushStarted() const { return push_ && push_->isStarted(); }

void AppManager::ShowPushNotifications() {
  if (!push_) return;
  for (const auto& notification : push_->takeMessages()) {
    Log::info("push \"" + logText(notification.title, true) + "\": " + logText(notification.message));
    AppDevice::of(world()).alert(notification.title, notification.message, AlertCaption, nullptr);
  }
}

void AppManager::Update() {
  ShowPushNotifications();
  auto* events = world().service<EventSystem>();
  if (events && events->getKeyDown(Key::Back)) {
    Log::info("back key: the app quits");
    world().requestQuit();
  }
}

void AppManager::OnDestroy() {
  if (push_) push_->stop();
}

}  // namespace zv
