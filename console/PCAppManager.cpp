/*
 * Runs the show: ties the track's position to the status sent out, the branch taken after each
 * vote, and the wait flag around clue jingles. Per-frame work (slider, scores, end-of-track rules)
 * sits in Update(), while two endless routines started by Start() query the server and write the
 * status on a fixed schedule. The status is derived from the position; serverStatus and
 * prevServerStatus hold the last two ticks' values, and their difference reveals the end of a
 * vote. Outgoing changes leave as raised events, while queries go through Server and resume their
 * routine when answered.
 */
#include "console/PCAppManager.h"

#include <cstdio>

#include "console/StatusRules.h"
#include "console/TimelineBuilder.h"
#include "console/VoteDisplay.h"
#include "engine/Log.h"
#include "engine/Waits.h"
#include "engine/World.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioPlayer.h"
#include "server/Globals.h"
#include "server/Protocol.h"
#include "server/VoteCounts.h"
#include "server/ServerManager.h"
#include "ui/Button.h"
#include "ui/Slider.h"

namespace zv {
namespace {

std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", seconds);
  return text;
}

}  // namespace

void PCAppManager::Start() {
  // Copied into a map that jumpTo consults first, so a time changed there after Start() overrides
  // the table.
  for (const auto& branch : kBranchTimes) Branches[branch.branch] = branch.seconds;
  if (Slider) Slider->setValueWithoutNotify(0.0f);
  IsSliderUpdating = true;
  MakeTimelineElements();
  Pause();
  startRoutine(Poll());
  startRoutine(SendServerData());
}

void PCAppManager::Update() {
  transport().refreshButtons(PlayButton.get(), PauseButton.get());
  // While this is false the frame leaves the slider alone, so a value being set on it is not
  // overwritten by the playing position.
  if (IsSliderUpdating) SetSliderBasedOnTime();
  UpdateScoreValues();
  ApplyEndOfTrackRules();
  // audioLost_ latches, so the loss is logged once and not again each frame.
  if (!audioLost_ && ShowAudioPlayer && ShowAudioPlayer->deviceLost()) {
    audioLost_ = true;
    Log::error("The audio device is lost: the show track stands still at " + secondsText(GetClipTime()) + " s");
  }
}

// The initialiser is positional: its values must follow the order of ConsoleView's fields. The
// status is derived afresh from the position, so it can be ahead of serverStatus, which changes
// only on a tick.
ConsoleView PCAppManager::view() const {
  ConsoleView view{Timecodes.get(), ServerStatusBasedOnTime(), currentCue(), GetClipTime(), items_.link(), items_.latest().WAIT,
                   jingle_.sounding(), waitFlag_.sequenceRunning(), items_.clues().size(), audioLost_};
  if (presence_) {
    view.phonesOnline = presence_->phones;
    // Leaves voted empty unless a branching vote is running, which is how the panel knows to omit
    // the count.
    for (const auto& vote : kBranchingVotes) {
      if (view.status == vote.status) view.voted = presence_->votedIn(vote.group);
    }
  }
  return view;
}

// Transport.

ShowTransport PCAppManager::transport() const { return {ShowAudioPlayer.get(), Slider.get(), Timecodes.get()}; }

float PCAppManager::GetClipTime() const { return transport().position(); }
void PCAppManager::SetClipTime(float t) { transport().seek(t); }
void PCAppManager::SetClipPercentage(float p) { transport().seekFraction(p); }
void PCAppManager::SetClipPercentageBasedOnSliderValue() {
  if (Slider) SetClipPercentage(transport().sliderValue());
}
void PCAppManager::SetSliderAndClipTime(float t) { transport().seekWithSlider(t); }
void PCAppManager::SetSliderBasedOnTime() { transport().sliderToPosition(); }
// A negative count skips ahead: at 100 s, -10 leads to 110 s.
void PCAppManager::RewindNSeconds(int s) { SetClipTime(GetClipTime() - static_cast<float>(s)); }
void PCAppManager::SetSliderUpdatingValue(bool v) { IsSliderUpdating = v; }
void PCAppManager::Play() { transport().play(); }
void PCAppManager::Pause() { transport().pause(); }

void PCAppManager::TogglePlayPause() {
  if (transport().isPlaying()) {
    Pause();
  } else {
    Play();
  }
}

// Timeline.

namespace {

TimelineBuilder timelineOf(PCAppManager& manager) {
  // The callback keeps a Ref and tests it, because the blocks that hold it may outlive the
  // manager.
  Ref<PCAppManager> self(manager);
  return {manager.world(), manager.TimelineGO.get(), manager.TimelineElementGO, [self](float seconds) {
            if (self) self->SetSliderAndClipTime(seconds);
          }};
}

}  // namespace

void PCAppManager::MakeTimelineElements() { timelineOf(*this).buildAll(Timecodes.get()); }

void PCAppManager::MakeTimelineElement(const Timecode& tc, float start, float end, const std::string& name) {
  timelineOf(*this).buildOne(tc, start, end, name);
}

// Status and branching.

std::string PCAppManager::ServerStatusBasedOnTime() const {
  return StatusRules::statusAt(Timecodes.get(), [this] { return GetClipTime(); });
}

std::optional<std::size_t> PCAppManager::currentCue() const {
  if (!Timecodes) return std::nullopt;
  return Timecodes->cueAt(GetClipTime());
}

// These three rely on the order of kBranchingVotes: reordering that table would change which vote
// each one reports.
bool PCAppManager::FirstVoteDucaWins() const { return StatusRules::ducaWins(ServerData.get(), kBranchingVotes[0].group); }
bool PCAppManager::SecondVoteDucaWins() const { return StatusRules::ducaWins(ServerData.get(), kBranchingVotes[1].group); }
bool PCAppManager::ThirdVoteDucaWins() const { return StatusRules::ducaWins(ServerData.get(), kBranchingVotes[2].group); }

void PCAppManager::jumpTo(Branch branch, const std::string& why) {
  // The enum value is the index, so kBranchTimes must list the branches in the enum's order.
  const auto& entry = kBranchTimes[static_cast<std::size_t>(branch)];
  const float target = Branches.count(branch) ? Branches.at(branch) : entry.seconds;
  Log::info("Branch jump to " + std::string(entry.name) + " at " + secondsText(target) + " s (" + why + ")");
  SetSliderAndClipTime(target);
}

void PCAppManager::BranchIfVotingEnds() {
  // Compares the last two ticks, so a vote's end is noticed at the first tick after it, not at the
  // exact moment. The decision waits for an answer, hence a routine of its own: the tick goes on
  // without it.
  if (auto vote = StatusRules::voteEnded(prevServerStatus, serverStatus)) startRoutine(DecideVote(*vote));
}

// The vote is taken by value because the routine outlives the call that started it.
Routine PCAppManager::DecideVote(BranchingVote vote) {
  // The counts the poll brought are up to a second old: votes cast in the vote's last second
  // would be left out.
  ServerReply reply;
  if (Server) {
    ServerQuery query = Server->ask(
        Globals::SERVER_URL + "?" + std::string(protocol::kVoteCountsQuery) + std::to_string(vote.group),
        AnswerLimit);
    // The show plays on during this wait, up to the answer limit; the jump starts from wherever
    // the track has got to.
    co_await query.done;
    reply = query.reply();
  }
  std::string source = "counts asked at its end";
  if (reply.ok() && ServerData && vote.group < static_cast<int>(ServerData->VotingGroup.size())) {
    // Read here, by key, as the display reads the polls' answers: the decision needs no round trip.
    auto& group = ServerData->VotingGroup[static_cast<std::size_t>(vote.group)];
    // Stored before ducaWins and countsText run, since both read ServerData and not the reply.
    takeCounts(group, groupCounts(*reply.json, group));
  } else {
    source = "no counts answer within " + secondsText(AnswerLimit) + " s: on the last counts known";
    Log::warning("No counts answer for " + std::string(vote.status) + ": deciding on the last counts known");
  }
  const bool duca = StatusRules::ducaWins(ServerData.get(), vote.group);
  jumpTo(duca ? vote.duca : vote.rigoletto,
         std::string(vote.status) + " ended, " + StatusRules::countsText(ServerData.get(), vote.group) + ", " + source);
  // Set after the jump and before writeStatus(): the position is already in the new branch, and
  // without the hold that branch's status would go out at once in place of "OK". Phones that poll
  // would then have little chance to see the vote close.
  okHeldUntil_ = world().time() + kOkHeldAfterVote * Globals::POLLING_TIME;
  writeStatus();
}

void PCAppManager::ApplyEndOfTrackRules() {
  // Tested each frame, so the target must lie before kEndOfLastSection or the jump would repeat.
  if (GetClipTime() >= kEndOfLastSection) jumpTo(Branch::Tolvane, "end of the last section");
  // Read again because the jump above may just have moved the position.
  const float position = GetClipTime();
  if (position >= kStopWindowStart && position <= kStopWindowEnd) {
    // The window is checked on each frame the position rests in it; asking whether the track plays
    // keeps the log to the actual stop.
    if (transport().isPlaying()) Log::info("Show stopped at " + secondsText(position) + " s");
    // Not rewound: the show stays where it ended instead of restarting from the opening.
    transport().stopHere();
  }
}

// Server sync.

// Once at once, then on a fixed schedule, start + k seconds: a tick that comes a frame late does
// not put off the ones after it.
Routine PCAppManager::SendServerData() {
  const double start = world().time() + (world().clock().isVirtual() ? kVirtualTickPhase : 0.0);
  for (long k = 1;; ++k) {
    statusTick();
    co_await WaitUntilTime{start + static_cast<double>(k) * Globals::POLLING_TIME};
  }
}

void PCAppManager::statusTick() {
  // The old value must be saved before the new one is derived, and both be set before
  // BranchIfVotingEnds() compares them.
  prevServerStatus = serverStatus;
  serverStatus = ServerStatusBasedOnTime();
  BranchIfVotingEnds();
  if (waitFlag_.needsClear(items_.latest().WAIT, world().time())) clearWait();
  writeStatus();
}

// The status at this moment, that is after any jump, unless a vote has just ended.
void PCAppManager::writeStatus() {
  const std::string status =
      world().time() < okHeldUntil_ ? protocol::EnumToString(ServerStatus::Ok) : ServerStatusBasedOnTime();
  raise(OnServerChangeStatus, status);
  Log::info("Status written: " + status);
}

// The items, and the counts during a vote, once a second on a fixed schedule as the status.
Routine PCAppManager::Poll() {
  const double start = world().time();
  for (long k = 1;; ++k) {
    // Each query runs in its own routine, so a slow answer does not delay the next poll and
    // queries may overlap.
    startRoutine(GetRequest(Globals::SERVER_URL + "?" + std::string(protocol::kItemsQuery)));
    startRoutine(AskPresence());
    for (const auto& vote : kBranchingVotes) {
      // Uses the last tick's status, not the present position; the break ends the search, so at
      // most one group is asked for per poll.
      if (serverStatus == vote.status) {
        raise(OnServerVotesRequest, vote.group);
        break;
      }
    }
    co_await WaitUntilTime{start + static_cast<double>(k) * Globals::POLLING_TIME};
  }
}

Routine PCAppManager::GetRequest(std::string uri) {
  if (!Server) {
    Log::error("The console has no server manager: " + uri + " not sent");
    co_return;
  }
  ServerQuery query = Server->ask(std::move(uri), AnswerLimit);
  co_await query.done;
  // take() updates the clue set whatever the status, so a clue that changes outside an
  // investigation is absorbed silently and does not sound later. During one, vanished clues start
  // the jingle as well as new ones.
  for (auto id : items_.take(query.reply(), world().time(), AnswerLimit)) {
    if (StatusRules::isInvestigation(serverStatus)) startJingle(id);
  }
}

Routine PCAppManager::AskPresence() {
  if (!Server) co_return;
  ServerQuery query = Server->ask(Globals::SERVER_URL + "?" + std::string(protocol::kPresenceQuery), AnswerLimit);
  co_await query.done;
  const ServerReply reply = query.reply();
  if (!reply.ok()) co_return;  // unreachable or refused: the items query already tells the operator
  auto presence = AudiencePresence::read(reply.body);
  if (!presence) co_return;
  if (!presence_ || presence_->phones != presence->phones) Log::info("Phones online: " + std::to_string(presence->phones));
  // Reached only with a readable answer; after a failed query the panel goes on showing the last
  // known presence.
  presence_ = std::move(presence);
}

// The clue jingle.

void PCAppManager::startJingle(std::int32_t id) {
  jingle_.player = ShowAudioPlayer.get();
  jingle_.jingle = ClueAcquiredJingle;
  jingle_.assets = &world().assets();
  // The callbacks let the jingle hold and free the phones without knowing the events or the flag's
  // bookkeeping.
  jingle_.holdPhones = [this] {
    waitFlag_.sequenceStarted();
    raise(OnServerStartWaitingForAudio);
  };
  jingle_.freePhones = [this] {
    // The sequence is marked as ended before the flag is cleared, so the panel's sequenceRunning
    // is already false by then.
    waitFlag_.sequenceEnded();
    clearWait();
  };
  startRoutine(jingle_.play(id));
}

// Shared by the jingle's end, the status tick, the operator and the exit, so waitFlag_ learns the
// time of each clear before the event is raised.
void PCAppManager::clearWait() {
  waitFlag_.cleared(world().time());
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

// The vote display.

void PCAppManager::UpdateScoreValues() {
  if (ServerData) updateVoteRows(VotingUIElements, *ServerData);
}

}  // namespace zv
