/*
 * Shows the panel that stage_ decides on and fills it from ServerData and the poll's presence. The
 * stage moves in two ways: Update ticks it with the world's time, and OnRead feeds it each applied
 * answer. Both compare the panel before and after, announce a change while the old picture is
 * still up, and then call showPanel, which switches the roots and runs one fill method. The fill
 * methods run again and again with the same data, so they remember what they last showed and start
 * an animation only for something new.
 */
#include "house/HouseScreen.h"

#include <algorithm>
#include <cmath>

#include "app/screens/ClueCard.h"
#include "app/screens/ScreenStyle.h"
#include "app/screens/VotePercentages.h"
#include "engine/AssetStore.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "house/HousePoll.h"
#include "house/HouseTexts.h"
#include "platform/sdl/Texture.h"
#include "shared/ClueType.h"
#include "shared/ServerData.h"
#include "tween/Ease.h"
#include "tween/Tweens.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

namespace zv {
namespace {

// Indexed by option, in the same order as the colours of the vote cards.
constexpr Color kSideColors[] = {ScreenStyle::duca, ScreenStyle::rigoletto};

// Returns null unless the index is in range and the group has at least two options, so callers may
// read Element[0] and Element[1] without a further test. With three groups, -1 and 3 both give
// null.
const VotingGroup* groupOf(const ServerData* state, std::optional<int> group) {
  if (!state || !group || *group < 0 || static_cast<std::size_t>(*group) >= state->VotingGroup.size()) return nullptr;
  const auto& found = state->VotingGroup[static_cast<std::size_t>(*group)];
  return found.Element.size() >= 2 ? &found : nullptr;
}

// Tolerates a part the view lacks and writes only on a change, so a repeated fill leaves the
// object alone; setText below works the same way.
void setActive(Object* object, bool active) {
  if (object && object->activeSelf() != active) object->setActive(active);
}

void setText(Text* label, const std::string& text) {
  if (label && label->text != text) label->text = text;
}

// An empty path and a failed load end the same way, with the picture for an unknown option.
void showPicture(World& world, Image* image, const std::string& path) {
  if (!image) return;
  image->sprite = path.empty() ? nullptr : world.assets().load<Texture>(path);
  if (!image->sprite) image->sprite = world.assets().load<Texture>("Textures/App/option_unknown");
}

}  // namespace

void HouseScreen::Start() { showPanel(); }

// Only the poll's state read reports to the link, so presence answers do not count here. Without a
// poll the server never counts as away.
bool HouseScreen::serverAway() const {
  // Counted from the latest answer (from the start before the first), so one lost read shows nothing.
  return Poll && world().time() - Poll->link().lastAnswer > kAwaySeconds;
}

void HouseScreen::Update() {
  const auto before = stage_.panel();
  stage_.tick(world().time());
  if (stage_.panel() != before) {
    announceChange(before);
    showPanel();
  }
  const bool away = serverAway();
  // Compared before the notice is switched, as the notice's own state serves as the memory of what
  // was last logged.
  if (View.awayNotice && View.awayNotice->activeSelf() != away) {
    Log::info(away ? "House screen: server away, the picture stays" : "House screen: server back");
  }
  setActive(View.awayNotice, away);
}

// Runs after state and presence answers alike. The panel is refilled even when the stage stays
// put, because counts, clues or phones may have changed within it.
void HouseScreen::OnRead() {
  if (!ServerData) return;
  const auto before = stage_.panel();
  stage_.follow(ServerData->ServerStatus, *ServerData, world().time());
  if (stage_.panel() != before) announceChange(before);
  showPanel();
}

void HouseScreen::announceChange(HouseStage::Panel before) {
  if (beforePanelChange) beforePanelChange(before);
}

const char* HouseScreen::panelName(HouseStage::Panel panel) {
  switch (panel) {
    case HouseStage::Panel::Join: return "join";
    case HouseStage::Panel::Clues: return "clues";
    case HouseStage::Panel::Vote: return "vote";
    case HouseStage::Panel::Reveal: return "reveal";
  }
  // Reached only by a value outside the enum.
  return "panel";
}

// Called on every showPanel, but writes only when the text differs from the last one. The group
// number is part of the text, so a second vote straight after a first is logged although the panel
// is the same.
void HouseScreen::logPanel() {
  using Panel = HouseStage::Panel;
  std::string line;
  switch (stage_.panel()) {
    case Panel::Join:
    case Panel::Clues: line = std::string(panelName(stage_.panel())) + " panel"; break;
    case Panel::Vote: line = "vote panel, vote group " + std::to_string(stage_.group().value_or(-1)); break;
    case Panel::Reveal: {
      // The stage must hold an outcome whenever its panel is Reveal, since it is read directly
      // here.
      const auto& outcome = *stage_.outcome();
      const VotingGroup* group = groupOf(ServerData.get(), outcome.group);
      line = "reveal: vote group " + std::to_string(outcome.group) + " goes to option " + std::to_string(outcome.winner) +
             (group ? " (" + group->Element[static_cast<std::size_t>(outcome.winner)].VotableName + ")" : "") +
             (outcome.tie ? ", a tie" : "");
      break;
    }
  }
  if (line == loggedPanel_) return;
  loggedPanel_ = line;
  Log::info("House screen: " + line);
}

void HouseScreen::showPanel() {
  using Panel = HouseStage::Panel;
  logPanel();
  setActive(View.join.root, stage_.panel() == Panel::Join);
  setActive(View.clues.root, stage_.panel() == Panel::Clues);
  setActive(View.vote.root, stage_.panel() == Panel::Vote);
  setActive(View.reveal.root, stage_.panel() == Panel::Reveal);
  // Leaving the reveal rearms it, so that the next one is filled and animated anew.
  if (stage_.panel() != Panel::Reveal) revealShown_ = false;
  switch (stage_.panel()) {
    case Panel::Join: return fillJoin();
    case Panel::Clues: return fillClues();
    case Panel::Vote: return fillVote();
    case Panel::Reveal: return fillReveal();
  }
}

void HouseScreen::fillJoin() {
  setText(View.join.title, stage_.beforeTheShow() ? HouseTexts::kBeforeTheShow : HouseTexts::kBetweenPhases);
  // Without a poll this is an empty optional, and the phones label is cleared.
  const auto& presence = Poll ? Poll->presence() : std::nullopt;
  setText(View.join.phones, presence ? HouseTexts::phonesOnline(presence->phones) : "");
}

void HouseScreen::fillClues() {
  const auto& items = ServerData ? ServerData->InvestigationItems : std::vector<std::int32_t>{};
  setText(View.clues.count, std::to_string(items.size()));
  setText(View.clues.caption, HouseTexts::cluesFound(static_cast<std::int64_t>(items.size())));
  // Set, like the count, before the early return below: the wait flag can change while the clues
  // stay the same.
  setActive(View.clues.wait, ServerData && ServerData->Wait);

  std::vector<std::int32_t> latest;
  // New clues are at the end of the list, so it is read backwards: 4, 7, 9 gives 9, 7, 4, cut at
  // kLatestClues.
  for (auto it = items.rbegin(); it != items.rend() && latest.size() < HouseView::kLatestClues; ++it) latest.push_back(*it);
  if (latest == latestShown_) return;
  for (std::size_t i = 0; i < View.clues.latest.size(); ++i) {
    auto& slot = View.clues.latest[i];
    setActive(slot.root, i < latest.size());
    if (i >= latest.size()) continue;
    auto clue = world().assets().load<ClueType>(ClueType::AssetPath(latest[i]));
    setText(slot.title, clue ? clue->Name : "Prova " + std::to_string(latest[i]));
    if (slot.picture) {
      // The placeholder goes in first and remains when the clue itself cannot be loaded.
      slot.picture->sprite = world().assets().load<Texture>("Textures/App/clue_unknown");
      if (clue) showCluePicture(world(), *clue, *slot.picture);
    }
    // A clue that was not on show before arrives with a small bounce.
    const bool arrived = std::find(latestShown_.begin(), latestShown_.end(), latest[i]) == latestShown_.end();
    // With 7, 4 on show and 9 arriving, only 9 bounces; the others just move along. On the first
    // fill nothing bounces, so clues found before the screen started appear quietly.
    if (arrived && slot.rect && !latestShown_.empty()) {
      Tweens::kill(*slot.rect);
      slot.rect->localScale = {0.6f, 0.6f, 1.0f};
      Tweens::scale(*slot.rect, {1, 1, 1}, 0.6f).setEase(Ease::OutBounce);
    }
  }
  // Stored only after the loop, which needs the old list to tell arrivals from clues that moved.
  latestShown_ = std::move(latest);
}

// Draws one step of the bars and keeps the share for the next tween to start from. Each side is
// rounded by itself, so 0.625 reads 63% and 38% in passing; fillVote writes the final figures when
// the tween ends.
void HouseScreen::showShares(float share0) {
  shownShare_ = share0;
  for (std::size_t i = 0; i < View.vote.options.size(); ++i) {
    const float share = i == 0 ? share0 : 1.0f - share0;
    if (View.vote.options[i].bar) View.vote.options[i].bar->fillAmount = share;
    setText(View.vote.options[i].percent, std::to_string(std::lround(share * 100.0f)) + "%");
  }
}

void HouseScreen::fillVote() {
  const auto groupIndex = stage_.group();
  const VotingGroup* group = groupOf(ServerData.get(), groupIndex);
  if (!group) return;
  setText(View.vote.question, group->Question);
  // Names and pictures are set once per group. The bars then return to the middle, and the old
  // tween is killed first, or it would go on writing the previous group's share.
  if (barsGroup_ != groupIndex) {
    barsGroup_ = groupIndex;
    for (std::size_t i = 0; i < View.vote.options.size(); ++i) {
      setText(View.vote.options[i].name, group->Element[i].VotableName);
      showPicture(world(), View.vote.options[i].picture, group->Element[i].VotableSprite);
    }
    Tweens::kill(*this);
    targetShare_ = 0.5f;
    showShares(0.5f);
  }
  const auto count0 = group->Element[0].Result, count1 = group->Element[1].Result;
  const VoteShares shares = voteShares(count0, count1);
  const auto& presence = Poll ? Poll->presence() : std::nullopt;
  // -1 stands for an unknown number of voters.
  const std::int64_t voted = presence && groupIndex ? presence->votedIn(*groupIndex) : -1;
  setText(View.vote.counts,
          HouseTexts::votesSoFar(std::max<std::int64_t>(0, count0) + std::max<std::int64_t>(0, count1), voted));
  // An unchanged target leaves a running tween alone; otherwise each answer would start it over.
  if (shares.share0 == targetShare_) return;
  targetShare_ = shares.share0;
  Tweens::kill(*this);
  // Starts from the share on show, not from the old target: a bar at 0.55 on its way to 0.6 turns
  // towards 0.7 without a jump.
  Tweens::value(
      world(), [this] { return shownShare_; }, [this](const float& value) { showShares(value); }, shares.share0,
      kBarSeconds, this)
      .onComplete([this, shares] {
        // The end as the phones show it, rounding included.
        setText(View.vote.options[0].percent, std::to_string(shares.percent0) + "%");
        setText(View.vote.options[1].percent, std::to_string(shares.percent1) + "%");
      });
}

void HouseScreen::fillReveal() {
  const auto& outcome = stage_.outcome();
  const VotingGroup* group = groupOf(ServerData.get(), stage_.group());
  // While the group or outcome is missing, revealShown_ stays false and a later call tries again.
  if (!outcome || !group || revealShown_) return;  // decided once, on the counts the vote ended with
  revealShown_ = true;
  const auto& winner = group->Element[static_cast<std::size_t>(outcome->winner)];
  setText(View.reveal.kicker, outcome->tie ? HouseTexts::kTieKicker : HouseTexts::kRevealKicker);
  setText(View.reveal.name, winner.VotableName);
  if (View.reveal.frame) View.reveal.frame->color = kSideColors[outcome->winner];
  showPicture(world(), View.reveal.picture, winner.VotableSprite);
  const VoteShares shares = voteShares(group->Element[0].Result, group->Element[1].Result);
  // The winner's percentage goes first in the line: 40 and 60 with option 1 winning is passed as
  // 60, 40.
  const auto winnerPercent = outcome->winner == 0 ? shares.percent0 : shares.percent1;
  const auto otherPercent = outcome->winner == 0 ? shares.percent1 : shares.percent0;
  setText(View.reveal.line, outcome->tie ? HouseTexts::kTieLine : HouseTexts::sharesLine(winnerPercent, otherPercent));
  if (View.reveal.card) {
    // An earlier tween on the card would write the same scale, so it is stopped before the card is
    // shrunk.
    Tweens::kill(*View.reveal.card);
    View.reveal.card->localScale = {0.3f, 0.3f, 1.0f};
    Tweens::scale(*View.reveal.card, {1, 1, 1}, 0.9f).setEase(Ease::OutBounce);
  }
}

}  // namespace zv
