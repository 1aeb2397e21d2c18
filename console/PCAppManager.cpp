#include "console/PCAppManager.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Waits.h"
#include "engine/World.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/http/HttpClient.h"
#include "server/Globals.h"
#include "server/Protocol.h"
#include "server/ServerManager.h"
#include "ui/Button.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"
#include "ui/Text.h"

namespace zv {
namespace {

void raise(const std::shared_ptr<GameEvent>& channel) {
  if (channel) channel->Raise();
}

bool isInvestigation(const std::optional<std::string>& status) {
  return status == "INVESTIGATION1" || status == "INVESTIGATION2";
}

std::string secondsText(float seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", seconds);
  return text;
}

}  // namespace

void PCAppManager::Awake() { Instance = this; }

void PCAppManager::Start() {
  for (const auto& branch : kBranchTimes) Branches[branch.branch] = branch.seconds;
  if (Slider) Slider->setValueWithoutNotify(0.0f);
  isPlayingClueAcquiredSound = false;
  IsSliderUpdating = true;
  MakeTimelineElements();
  if (ShowAudioPlayer) ShowAudioPlayer->pause();
  startRoutine(Poll());
  startRoutine(SendServerData());
}

void PCAppManager::Update() {
  const bool playing = ShowAudioPlayer && ShowAudioPlayer->isPlaying();
  if (PlayButton) {
    PlayButton->interactable = !playing;
    PlayButton->refreshTint();
  }
  if (PauseButton) {
    PauseButton->interactable = playing;
    PauseButton->refreshTint();
  }
  if (IsSliderUpdating) SetSliderBasedOnTime();
  UpdateScoreValues();
  ApplyEndOfTrackRules();
  if (!audioLost_ && ShowAudioPlayer && ShowAudioPlayer->deviceLost()) {
    audioLost_ = true;
    Log::error("The audio device is lost: the show track stands still at " + secondsText(GetClipTime()) + " s");
  }
}

// Transport.

float PCAppManager::GetClipTime() const {
  return ShowAudioPlayer ? static_cast<float>(ShowAudioPlayer->position()) : 0.0f;
}

void PCAppManager::SetClipTime(float t) {
  if (ShowAudioPlayer) ShowAudioPlayer->setPosition(t);
}

void PCAppManager::SetClipPercentage(float p) {
  if (Timecodes) SetClipTime(static_cast<float>(Timecodes->Duration()) * p);
}

void PCAppManager::SetClipPercentageBasedOnSliderValue() {
  if (Slider) SetClipPercentage(Slider->value());
}

void PCAppManager::SetSliderAndClipTime(float t) {
  if (Slider && Timecodes && Timecodes->Duration() > 0) {
    Slider->setValueWithoutNotify(t / static_cast<float>(Timecodes->Duration()));
  }
  SetClipTime(t);
}

void PCAppManager::SetSliderBasedOnTime() {
  if (Slider && Timecodes && Timecodes->Duration() > 0) {
    Slider->setValueWithoutNotify(GetClipTime() / static_cast<float>(Timecodes->Duration()));
  }
}

void PCAppManager::RewindNSeconds(int s) { SetClipTime(GetClipTime() - static_cast<float>(s)); }

void PCAppManager::SetSliderUpdatingValue(bool v) { IsSliderUpdating = v; }

void PCAppManager::Play() {
  if (ShowAudioPlayer) ShowAudioPlayer->play();
}

void PCAppManager::Pause() {
  if (ShowAudioPlayer) ShowAudioPlayer->pause();
}

void PCAppManager::TogglePlayPause() {
  if (ShowAudioPlayer && ShowAudioPlayer->isPlaying()) {
    Pause();
  } else {
    Play();
  }
}

// Timeline.

void PCAppManager::MakeTimelineElements() {
  if (!Timecodes || Timecodes->Duration() <= 0) {
    Log::error("The console has no usable cue sheet: no timeline");
    return;
  }
  const auto duration = static_cast<float>(Timecodes->Duration());
  const auto& cues = Timecodes->Timecode;
  for (std::size_t i = 0; i + 1 < cues.size(); ++i) {
    const float start = static_cast<float>(Timecodes::ToSeconds(cues[i])) / duration;
    const float end = static_cast<float>(Timecodes::ToSeconds(cues[i + 1])) / duration;
    MakeTimelineElement(cues[i], start, end, cues[i].MarkerName);
  }
}

void PCAppManager::MakeTimelineElement(const Timecode& tc, float start, float end, const std::string& name) {
  if (!TimelineGO) return;
  Object* block = world().instantiate(TimelineElementGO, TimelineGO.get());
  if (!block) return;
  if (auto* rect = block->getComponent<RectTransform>()) {
    rect->anchorMin = {start, 0.0f};
    rect->anchorMax = {end, 1.0f};
  }
  if (block->childCount() > 0) {
    if (auto* label = block->child(0)->getComponent<Text>()) label->text = name;
  }
  block->setAsFirstSibling();
  if (auto* button = block->getComponent<Button>()) {
    const auto seconds = static_cast<float>(Timecodes::ToSeconds(tc));
    Ref<PCAppManager> self(this);
    button->onClick.add([self, seconds] {
      if (self) self->SetSliderAndClipTime(seconds);
    });
  }
}

// Status and branching.

std::string PCAppManager::ServerStatusBasedOnTime() const {
  if (!Timecodes) return "OK";
  auto cue = Timecodes->cueAt([this] { return GetClipTime(); });
  return cue ? Timecodes->Timecode[*cue].ServerStatus : "OK";
}

std::optional<std::size_t> PCAppManager::currentCue() const {
  if (!Timecodes) return std::nullopt;
  return Timecodes->cueAt(GetClipTime());
}

bool PCAppManager::ducaWins(int group) const {
  // A missing group or option counts as no votes: the tie goes to Rigoletto.
  if (!ServerData || group >= static_cast<int>(ServerData->VotingGroup.size())) return false;
  const auto& options = ServerData->VotingGroup[static_cast<std::size_t>(group)].Element;
  return options.size() >= 2 && options[0].Result > options[1].Result;
}

bool PCAppManager::FirstVoteDucaWins() const { return ducaWins(kBranchingVotes[0].group); }
bool PCAppManager::SecondVoteDucaWins() const { return ducaWins(kBranchingVotes[1].group); }
bool PCAppManager::ThirdVoteDucaWins() const { return ducaWins(kBranchingVotes[2].group); }

void PCAppManager::jumpTo(Branch branch, const std::string& why) {
  const float target = Branches.count(branch) ? Branches.at(branch) : kBranchTimes[static_cast<std::size_t>(branch)].seconds;
  Log::info("Branch jump to " + std::string(kBranchTimes[static_cast<std::size_t>(branch)].name) + " at " +
            secondsText(target) + " s (" + why + ")");
  SetSliderAndClipTime(target);
}

std::string PCAppManager::countsText(int group) const {
  if (ServerData && group < static_cast<int>(ServerData->VotingGroup.size())) {
    const auto& options = ServerData->VotingGroup[static_cast<std::size_t>(group)].Element;
    if (options.size() >= 2) {
      return "Duca " + std::to_string(options[0].Result) + ", Rigoletto " + std::to_string(options[1].Result);
    }
  }
  return "no counts";
}

void PCAppManager::BranchIfVotingEnds() {
  if (serverStatus != "OK") return;
  for (const auto& vote : kBranchingVotes) {
    if (prevServerStatus == vote.status) startRoutine(DecideVote(vote));
  }
}

Routine PCAppManager::DecideVote(BranchingVote vote) {
  // The counts the poll brought are up to a second old: votes cast in the vote's last second
  // would be left out.
  auto* client = world().service<HttpClient>();
  std::shared_ptr<HttpRequest> request;
  if (client && Server) {
    request = client->get(Globals::SERVER_URL + "?" + std::string(protocol::kVoteCountsQuery) +
                          std::to_string(vote.group));
    const double deadline = world().time() + kVoteCountsLimit;
    // Named, not a temporary: g++ 12 destroys a temporary awaitable holding a std::function twice.
    WaitUntil answered{[&] { return request->isDone() || world().time() >= deadline; }};
    co_await answered;
  }
  std::optional<JsonResponse> answer;
  if (request && request->isDone() && !request->transportError()) {
    try {
      answer = JsonResponse::decode(request->text());
    } catch (const JsonResponse::DecodeError&) {
    }
  }
  std::string source = "counts asked at its end";
  if (answer && answer->STATUS == protocol::kOk) {
    Server->ProcessResponseData(RequestType::GetVotes, request->text());
  } else {
    source = "no counts answer within " + secondsText(static_cast<float>(kVoteCountsLimit)) +
             " s: on the last counts known";
    Log::warning("No counts answer for " + std::string(vote.status) + ": deciding on the last counts known");
  }
  const bool duca = ducaWins(vote.group);
  jumpTo(duca ? vote.duca : vote.rigoletto,
         std::string(vote.status) + " ended, " + countsText(vote.group) + ", " + source);
  writeStatus();
}

void PCAppManager::ApplyEndOfTrackRules() {
  if (GetClipTime() >= kEndOfLastSection) jumpTo(Branch::Tolvane, "end of the last section");
  const float position = GetClipTime();
  if (position >= kStopWindowStart && position <= kStopWindowEnd && ShowAudioPlayer) {
    if (ShowAudioPlayer->isPlaying()) Log::info("Show stopped at " + secondsText(position) + " s");
    ShowAudioPlayer->stop();
    // A stop rewinds the player; the show stays where it ended instead of restarting from the
    // opening at the next Play.
    ShowAudioPlayer->setPosition(position);
  }
}

// Server sync.

Routine PCAppManager::SendServerData() {
  prevServerStatus = serverStatus;
  serverStatus = ServerStatusBasedOnTime();
  BranchIfVotingEnds();
  // Only a jingle sequence holds the phones. A flag still set without one (its clear was lost, or
  // the console left during a jingle) would stop every phone scanning: clear it again.
  // Once a second at most (ticks come a second apart, give or take a frame): an answer sent
  // before the last clear arrived may still say YES.
  const bool clearedLately = lastClear_ && world().time() - *lastClear_ < 0.9 * Globals::POLLING_TIME;
  if (json.WAIT == protocol::kWaitYes && !clueSequenceRunning_ && !clearedLately) clearWait();
  writeStatus();
  double phase = 0.0;
  if (!tickPhased_) {
    tickPhased_ = true;
    if (world().clock().isVirtual()) phase = kVirtualTickPhase;
  }
  co_await WaitForSeconds{Globals::POLLING_TIME + phase};
  startRoutine(SendServerData());
}

// The status at this moment, that is after any jump.
void PCAppManager::writeStatus() {
  const std::string status = ServerStatusBasedOnTime();
  if (OnServerChangeStatus) OnServerChangeStatus->Raise(status);
  Log::info("Status written: " + status);
}

Routine PCAppManager::Poll() {
  startRoutine(GetRequest(Globals::SERVER_URL + "?" + std::string(protocol::kItemsQuery)));
  for (const auto& vote : kBranchingVotes) {
    if (serverStatus == vote.status) {
      if (OnServerVotesRequest) OnServerVotesRequest->Raise(vote.group);
      break;
    }
  }
  co_await WaitForSeconds{Globals::POLLING_TIME};
  startRoutine(Poll());
}

void PCAppManager::noteServerLink(bool reachable) {
  if (!serverLink_.everAnswered || serverLink_.reachable != reachable) serverLink_.lastChange = world().time();
  serverLink_.everAnswered = true;
  serverLink_.reachable = reachable;
  if (reachable) serverLink_.lastAnswer = world().time();
}

Routine PCAppManager::GetRequest(std::string uri) {
  auto* client = world().service<HttpClient>();
  if (!client) {
    Log::error("The console has no HTTP client; " + uri + " not sent");
    co_return;
  }
  auto request = client->get(std::move(uri));
  const double deadline = world().time() + kRequestLimit;
  // Named, not a temporary: g++ 12 destroys a temporary awaitable holding a std::function twice.
  WaitUntil answered{[&] { return request->isDone() || world().time() >= deadline; }};
  co_await answered;
  if (!request->isDone()) {
    Log::warning("Request Error: no answer within " + secondsText(static_cast<float>(kRequestLimit)) + " s");
    noteServerLink(false);
    co_return;
  }
  if (request->transportError()) {
    Log::warning("Request Error");
    noteServerLink(false);
    co_return;
  }
  noteServerLink(true);
  json = JsonResponse{};
  std::optional<JsonResponse> decoded;
  try {
    decoded = JsonResponse::decode(request->text());
  } catch (const JsonResponse::DecodeError& e) {
    Log::warning(std::string("Items answer cannot be read: ") + e.what());
    co_return;
  }
  if (!decoded) co_return;
  json = std::move(*decoded);
  if (json.STATUS != protocol::kOk) co_return;
  // An "OK" answer without a list (or with null for one) says nothing about the clues: the set
  // stays as it was rather than reading as "every clue vanished".
  const auto body = nlohmann::json::parse(request->text(), nullptr, false);
  if (!body.is_object() || !body.contains("ITEMS") || body["ITEMS"].is_null()) {
    Log::warning("Items answer without ITEMS ignored");
    co_return;
  }
  takeItems(json);
}

void PCAppManager::takeItems(const JsonResponse& answer) {
  const auto previous = InvestigationItems;
  InvestigationItems = std::set<std::int32_t>(answer.ITEMS.begin(), answer.ITEMS.end());
  std::vector<std::int32_t> changed;
  std::set_symmetric_difference(previous.begin(), previous.end(), InvestigationItems.begin(),
                                InvestigationItems.end(), std::back_inserter(changed));
  for (auto id : changed) {
    if (isInvestigation(serverStatus)) startRoutine(PlaySoundClueAcquired(id));
  }
}

Routine PCAppManager::PlaySoundClueAcquired(std::int32_t id) {
  if (isPlayingClueAcquiredSound) co_return;
  const std::string clue = "clue " + std::to_string(id);
  isPlayingClueAcquiredSound = true;
  clueSequenceRunning_ = true;
  raise(OnServerStartWaitingForAudio);
  co_await WaitForSeconds{0.5};
  if (ClueAcquiredJingle && ShowAudioPlayer) ShowAudioPlayer->playOneShot(*ClueAcquiredJingle, 1.0f);
  Log::info("Jingle start for " + clue);
  co_await WaitForSeconds{3.0};
  auto audio = world().assets().load<AudioClip>("CluesAudio/" + std::to_string(id));
  if (audio) {
    if (ShowAudioPlayer) ShowAudioPlayer->playOneShot(*audio, 2.0f);
    co_await WaitForSeconds{audio->length()};
  }
  isPlayingClueAcquiredSound = false;
  co_await WaitForSeconds{0.5};
  clueSequenceRunning_ = false;
  clearWait();
  Log::info("Jingle end for " + clue);
}

void PCAppManager::clearWait() {
  lastClear_ = world().time();
  raise(OnServerStopWaitingForAudio);
}

void PCAppManager::ClearWaitFlag() {
  Log::info("Wait flag cleared by the operator");
  clearWait();
}

void PCAppManager::ClearWaitFlagOnExit() {
  Log::info("Wait flag cleared: the console is closing");
  clearWait();
}

void PCAppManager::UpdateScoreValues() {
  if (!ServerData) return;
  // Row i shows the vote of entry i of the table.
  for (std::size_t row = 0; row < kBranchingVotes.size() && row < VotingUIElements.size(); ++row) {
    const auto group = static_cast<std::size_t>(kBranchingVotes[row].group);
    if (group >= ServerData->VotingGroup.size()) continue;
    const auto& options = ServerData->VotingGroup[group].Element;
    const auto& labels = VotingUIElements[row].Element;
    for (std::size_t k = 0; k < 2 && k < labels.size() && k < options.size(); ++k) {
      if (labels[k]) labels[k]->text = std::to_string(options[k].Result);
    }
  }
}

}  // namespace zv
