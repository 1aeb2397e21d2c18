/*
 * Runs one vote from opening to closing. The phone's own vote lives in ServerData->OwnVotes, not
 * in the modal: SubmitVote raises the vote event, and Update compares the stored state with the
 * one last shown and changes captions, prompt and results to match. While that state asks for a
 * seat, Update also drives the camera scan and raises what it reads. A separate routine requests
 * the counts at intervals and redraws the bars. A counted vote is kept in VoteMemory, so a later
 * modal for the same group opens on the results.
 */
#include "app/screens/VotingModal.h"

#include <string>

#include "app/VoteMemory.h"
#include "app/device/AppDevice.h"
#include "app/screens/ModalMotion.h"
#include "app/screens/SeatScanner.h"
#include "app/screens/VotePercentages.h"
#include "engine/AssetStore.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Waits.h"
#include "engine/World.h"
#include "platform/sdl/Texture.h"
#include "server/Globals.h"
#include "server/SeatTicket.h"
#include "shared/GameIntEvent.h"
#include "shared/GameStringEvent.h"
#include "shared/ServerData.h"
#include "tween/Tweens.h"
#include "ui/Button.h"
#include "ui/FadeGroup.h"
#include "ui/Image.h"
#include "ui/RawImage.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

namespace zv {

VotingModal::VotingModal() = default;
VotingModal::~VotingModal() = default;

// The data must hold exactly a std::int32_t; another type, even a plain long, makes any_cast
// throw.
void VotingModal::SetObjectData(std::any data) { votingId = std::any_cast<std::int32_t>(data); }

// The guard for indexing VotingGroup and its first two options. The loops over VoteElements index
// the options too, so they rely on there being no more than two slots.
bool VotingModal::hasGroup() const {
  return ServerData && votingId >= 0 && static_cast<std::size_t>(votingId) < ServerData->VotingGroup.size() &&
         ServerData->VotingGroup[static_cast<std::size_t>(votingId)].Element.size() >= 2;
}

void VotingModal::EnterScreen() {
  if (!hasGroup()) {
    Log::error("VotingModal: the voting data has no vote group " + std::to_string(votingId) +
               " with two options; closing the vote");
    // Leaves without the shrinking motion, since the card has not popped in yet.
    LeaveAndDestroy();
    return;
  }
  if (SelectTextCG) SelectTextCG->alpha = 1.0f;
  if (VotingPanelCG) VotingPanelCG->alpha = 0.0f;
  popIn(VoteModalRT.get());
  // A vote cast before: still on its way (kept across a restart), or counted (remembered).
  if (!ownVote()) {
    if (auto option = VoteMemory::Recalled(world(), votingId)) ShowVoteCast(*option);
  }
  startRoutine(PollServerForVotes());
  AppDevice::of(world()).vibrate();
  showOwnVote();
}

bool VotingModal::isOpenVote() const {
  return ServerData && !isClosing() && votingStatusFor(votingId) == ServerData->ServerStatus;
}

// Points into OwnVotes, or is null when this phone has no vote in the group. Look it up again
// after raising an event, as listeners may have changed the entry.
const OwnVote* VotingModal::ownVote() const {
  if (!ServerData) return nullptr;
  const auto at = ServerData->OwnVotes.find(votingId);
  return at == ServerData->OwnVotes.end() ? nullptr : &at->second;
}

void VotingModal::Update() {
  showOwnVote();
  // A closing modal lives on while its card shrinks, so the camera is released here already and
  // not at destruction.
  if (waitsForSeat() && !isClosing()) {
    scanForSeat();
  } else {
    stopSeatScan();
  }
}

bool VotingModal::waitsForSeat() const {
  const OwnVote* vote = ownVote();
  return vote && (vote->State == OwnVote::Delivery::SeatNeeded || vote->State == OwnVote::Delivery::SeatRefused);
}

void VotingModal::scanForSeat() {
  if (!seatScanner_) seatScanner_ = std::make_unique<SeatScanner>();
  const auto text = seatScanner_->update(world(), SeatCameraImage.get());
  // Asked after update, because it is the first update that opens the camera.
  if (seatScanner_->cameraRefused()) {
    if (PromptLabel) PromptLabel->text = NoSeatCameraText;
    return;
  }
  // The same code held before the camera is judged once; a refused one is not sent again.
  if (!text || *text == lastSeatRead_) return;
  // Stored before the check, so a wrong code held still is reported once. Just the latest text is
  // kept: seat codes read as A, A, B, A are raised as A, B, A. stopSeatScan leaves it alone, so a
  // refused code is still known when scanning starts again.
  lastSeatRead_ = *text;
  if (!SeatTicket::IsSeatCode(*text)) {
    Log::info("seat scan: not a seat code");
    if (PromptLabel) PromptLabel->text = NotASeatText;
    return;
  }
  Log::info("seat scan: code of seat " + SeatTicket::SeatOf(*text) + " read");
  if (OnSeatScanned) OnSeatScanned->Raise(*text);
}

void VotingModal::stopSeatScan() {
  if (!seatScanner_) return;
  // Destroying the scanner stops the camera; the picture is switched off too, or its last frame
  // would stay on show.
  seatScanner_.reset();
  if (SeatCameraImage) SeatCameraImage->setEnabled(false);
}

void VotingModal::showOwnVote() {
  const OwnVote* vote = ownVote();
  if (!vote || !hasGroup()) return;
  const int state = static_cast<int>(vote->State);
  const bool offline = ServerData->ServerUnreachable;
  // Called every frame, so it goes on only when the state or the connection has changed. This also
  // lets the prompts set by scanForSeat stay until the next change.
  if (state == shownState_ && offline == shownOffline_) return;
  shownState_ = state;
  shownOffline_ = offline;
  const auto& options = ServerData->VotingGroup[static_cast<std::size_t>(votingId)].Element;
  for (std::size_t i = 0; i < VoteElements.size(); ++i) {
    VoteElement& slot = VoteElements[i];
    if (slot.Button) slot.Button->interactable = false;
    if (!slot.ButtonCaption || options[i].VotableDBField != vote->Key) continue;
    switch (vote->State) {
      case OwnVote::Delivery::Sending: slot.ButtonCaption->text = SendingCaption; break;
      case OwnVote::Delivery::Counted: slot.ButtonCaption->text = VotedCaption; break;
      case OwnVote::Delivery::Undelivered: slot.ButtonCaption->text = UndeliveredCaption; break;
      case OwnVote::Delivery::SeatNeeded:
      case OwnVote::Delivery::SeatRefused: slot.ButtonCaption->text = SeatCaption; break;
    }
  }
  switch (vote->State) {
    case OwnVote::Delivery::Sending:
      if (PromptLabel) PromptLabel->text = offline ? SendingOfflineText : SendingText;
      break;
    case OwnVote::Delivery::Counted:
      rememberCounted(vote->Key);
      revealResults();
      break;
    case OwnVote::Delivery::Undelivered:
      if (PromptLabel) PromptLabel->text = UndeliveredText;
      break;
    case OwnVote::Delivery::SeatNeeded:
      Log::info("seat scan: asking for the seat's code");
      if (PromptLabel) PromptLabel->text = SeatPromptText;
      break;
    case OwnVote::Delivery::SeatRefused:
      Log::info("seat scan: the seat's code was refused; asking again");
      if (PromptLabel) PromptLabel->text = SeatRefusedText;
      break;
  }
}

// Only a counted vote is remembered across a restart: one that never arrived is not a choice made.
void VotingModal::rememberCounted(const std::string& key) {
  // VoteMemory keeps the option's index, not its key, so the key is looked up here and
  // ShowVoteCast turns the index back into a key. A key that matches no option is not remembered.
  const auto& options = ServerData->VotingGroup[static_cast<std::size_t>(votingId)].Element;
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (options[i].VotableDBField == key) VoteMemory::Remember(world(), votingId, static_cast<std::int32_t>(i));
  }
}

void VotingModal::revealResults() {
  if (resultsShown_ || !SelectTextCG) return;
  // Set before the fades start, so a second Counted update does not restart them. The prompt fades
  // out for 0.5 s, then the results fade in for 0.5 s; the callback holds a Ref because the modal
  // may be gone by then.
  resultsShown_ = true;
  Ref<zv::FadeGroup> results = VotingPanelCG;
  Tweens::fade(*SelectTextCG, 0.0f, 0.5f).onComplete([results] {
    if (results) Tweens::fade(*results, 1.0f, 0.5f);
  });
}

Routine VotingModal::PollServerForVotes() {
  if (OnServerVotesRequest) OnServerVotesRequest->Raise(votingId);
  AssignVotingData();
  co_await WaitForSeconds{Globals::POLLING_TIME};
  // Each round starts the next one as a new routine. Labels are filled right after the request, so
  // counts that arrive later are shown one round on.
  startRoutine(PollServerForVotes());
}

void VotingModal::AssignVotingData() {
  if (!hasGroup()) return;
  const VotingGroup& group = ServerData->VotingGroup[static_cast<std::size_t>(votingId)];
  if (VoteQuestionLabel) VoteQuestionLabel->text = group.Question;
  for (std::size_t i = 0; i < VoteElements.size(); ++i) {
    const VotingElement& option = group.Element[i];
    VoteElement& slot = VoteElements[i];
    if (slot.Name) slot.Name->text = option.VotableName;
    if (slot.VoteBarName) slot.VoteBarName->text = option.VotableName;
    if (slot.Sprite && !option.VotableSprite.empty()) {
      // A picture that cannot be loaded leaves the present one in place.
      if (auto picture = world().assets().load<Texture>(option.VotableSprite)) slot.Sprite->sprite = picture;
    }
  }
  CalculatePercentages(group.Element[0].Result, group.Element[1].Result);
}

void VotingModal::CalculatePercentages(std::int64_t a, std::int64_t b) {
  // With counts 0 and 6, one is added to each: 1 of 8 is 12.5 and 7 of 8 is 87.5, shown as 12% and
  // 88%. The numbers change at once, the bars over 0.1 s.
  const VoteShares shares = voteShares(a, b);
  const float fills[] = {shares.share0, shares.share1};
  const std::int64_t percents[] = {shares.percent0, shares.percent1};
  for (std::size_t i = 0; i < VoteElements.size(); ++i) {
    VoteElement& slot = VoteElements[i];
    if (slot.VoteBarImage) Tweens::fillAmount(*slot.VoteBarImage, fills[i], 0.1f);
    if (slot.VotePercentageLabel) slot.VotePercentageLabel->text = std::to_string(percents[i]) + "%";
  }
}

// The checks run in order: a valid option, a vote still open, no earlier vote by this phone. The
// buttons are locked before the event is raised, so a second press cannot send another vote.
void VotingModal::SubmitVote(std::int32_t id) {
  if (!hasGroup() || id < 0 || id > 1) {
    Log::error("VotingModal: no option " + std::to_string(id) + " to vote for in group " + std::to_string(votingId));
    return;
  }
  const std::string& key = ServerData->VotingGroup[static_cast<std::size_t>(votingId)]
                               .Element[static_cast<std::size_t>(id)]
                               .VotableDBField;
  if (!isOpenVote()) {
    Log::info("vote " + key + " not sent: the vote is closed");
    return;
  }
  if (ownVote()) return;  // this phone has voted in this group already
  Log::info("vote " + key);
  for (VoteElement& slot : VoteElements) {
    if (slot.Button) slot.Button->interactable = false;
  }
  if (OnServerVoteForName) OnServerVoteForName->Raise(key);
  // Looked up again because a listener may have recorded the vote during Raise; its entry must not
  // be overwritten with Sending.
  if (!ownVote() && ServerData) {
    // No server manager took it on (a scene without one): shown as sent, since it was.
    ServerData->OwnVotes[votingId] = {key, OwnVote::Delivery::Sending};
  }
  showOwnVote();
}

// The caller must have checked hasGroup, as ServerData and the group are used here untested.
// Buttons and captions are left to the showOwnVote call at the end of EnterScreen, which finds the
// Counted entry made here.
void VotingModal::ShowVoteCast(std::int32_t option) {
  if (option < 0 || static_cast<std::size_t>(option) >= VoteElements.size()) return;
  const std::string& key =
      ServerData->VotingGroup[static_cast<std::size_t>(votingId)].Element[static_cast<std::size_t>(option)].VotableDBField;
  Log::info("vote " + key + " cast before, not sent again");
  ServerData->OwnVotes[votingId] = {key, OwnVote::Delivery::Counted};  // remembered only once counted
  resultsShown_ = true;  // at once, not faded in: it was cast before this modal opened
  if (SelectTextCG) SelectTextCG->alpha = 0.0f;
  if (VotingPanelCG) VotingPanelCG->alpha = 1.0f;
}

void VotingModal::OnServerStatusChanged() {
  // Whatever comes next (the end of the vote, another vote, an investigation), this vote is over.
  if (ServerData && votingStatusFor(votingId) != ServerData->ServerStatus) CloseModal();
}

void VotingModal::CloseModal() {
  // A status change can arrive while the card is already shrinking; a second call must not start
  // the motion again.
  if (isClosing()) return;
  shrinkAndClose(*this, VoteModalRT.get());
}

}  // namespace zv
