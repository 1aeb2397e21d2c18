/*
 * Watches early in the frame for a vote or an alert and answers with a tap after a random delay.
 * Both watchers work alike: a new sighting sets a due time, later frames try the tap once that
 * time has come, and a successful tap clears it. What was last seen is kept separately, so the
 * same vote or alert is not answered twice.
 */
#include "app/input/SimulatedAudience.h"

#include <memory>

#include "app/alert/NativeAlert.h"
#include "app/input/Taps.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "ui/EventSystem.h"

namespace zv {
namespace {

constexpr const char* kVotingModalClone = "VotingModal(Clone)";

bool due(const std::optional<double>& at, double now) { return at && *at <= now + 1e-6; }

}  // namespace

std::optional<SimulatedAudience::Voter> SimulatedAudience::parseVoter(const std::string& text) {
  if (text == "first") return Voter::First;
  if (text == "second") return Voter::Second;
  if (text == "random") return Voter::Random;
  if (text == "none") return Voter::None;
  return std::nullopt;
}

void SimulatedAudience::install(World& world, EventSystem& events, Options options) {
  auto audience = std::make_shared<SimulatedAudience>(world, events, options);
  world.setService(audience);
  world.addFrameHook(FrameStage::Early, [audience] { audience->onFrame(); });
}

SimulatedAudience::SimulatedAudience(World& world, EventSystem& events, Options options)
    : world_(world), events_(events), options_(options), random_(options.seed) {}

double SimulatedAudience::pause(double from, double to) {
  return std::uniform_real_distribution<double>(from, to)(random_);
}

bool SimulatedAudience::tap(const std::string& name) {
  auto centre = visibleCentre(world_, name);
  if (!centre) return false;
  // A person waits while something covers the button (an alert over the vote, say) rather than
  // tapping the cover.
  Object* onTop = events_.objectAt(centre->x, centre->y);
  bool reachable = false;
  // The topmost hit may be a child of the button, such as a label, so its ancestors are searched
  // for the name too.
  for (Object* at = onTop; at && !reachable; at = at->parent()) reachable = at->name() == name;
  if (!reachable) return false;
  Log::info("tap " + name);
  tapAt(events_, centre->x, centre->y);
  return true;
}

void SimulatedAudience::onFrame() {
  if (options_.voter != Voter::None) watchVote();
  if (options_.ackAlerts) watchAlert();
}

void SimulatedAudience::watchVote() {
  Object* modal = world_.find(kVotingModalClone);
  // A modal on its way out counts as closed, which drops a pending tap.
  if (modal && modal->destroyPending()) modal = nullptr;
  if (modal && seenVote_.get() != modal) {
    seenVote_ = modal;
    voteAt_ = world_.time() + pause(1.0, 5.0);
    int option = options_.voter == Voter::Second ? 1 : 0;
    // Drawn after the pause from the same generator; swapping the two draws would change what a
    // seed produces.
    if (options_.voter == Voter::Random) option = std::uniform_int_distribution<int>(0, 1)(random_);
    voteTarget_ = "VoteOption" + std::to_string(option);
  }
  if (!modal) voteAt_.reset();
  // Not yet pressable (still coming in): try again next frame.
  if (due(voteAt_, world_.time()) && tap(voteTarget_)) voteAt_.reset();
}

void SimulatedAudience::watchAlert() {
  NativeAlert* alert = NativeAlert::find(world_);
  if (!alert || !alert->isShowing()) {
    ackAt_.reset();
    return;
  }
  // The count tells a new alert from the last one even when no frame saw a gap between them.
  if (alert->shownCount() != seenAlert_) {
    seenAlert_ = alert->shownCount();
    ackAt_ = world_.time() + pause(1.0, 3.0);
  }
  // If due at 12.0 but covered until 14.0, the button is tapped at about 14.0, since the time
  // stays set until a tap succeeds.
  if (due(ackAt_, world_.time()) && tap(NativeAlert::ButtonName)) ackAt_.reset();
}

}  // namespace zv
