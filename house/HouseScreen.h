#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "house/HouseStage.h"
#include "house/HouseView.h"

namespace zv {

class HousePoll;
class ServerData;

// The projector's picture: shows the panel the stage calls for and fills it from the latest
// answers. Bars and percentages glide to new counts; a clue that joins the latest pops in; while
// no answer has come for kAwaySeconds a small notice says so and everything else stays as it was.
class HouseScreen : public Component {
 public:
  static constexpr double kAwaySeconds = 3.0;
  static constexpr float kBarSeconds = 0.8f;

  HouseView View;
  HousePoll* Poll = nullptr;
  std::shared_ptr<zv::ServerData> ServerData;

  // Called with the panel on show just before it gives way to another, while the picture still
  // shows it as it ended (the final bars, every clue found): the moment to keep a picture of it.
  std::function<void(HouseStage::Panel)> beforePanelChange;

  // After each answer of the poll.
  void OnRead();
  static const char* panelName(HouseStage::Panel panel);

  const HouseStage& stage() const { return stage_; }
  bool serverAway() const;
  // Option 0's share as the bars show it now (0..1), while the tween runs too.
  float shownShare() const { return shownShare_; }

 protected:
  void Start() override;
  void Update() override;

 private:
  void showPanel();
  void announceChange(HouseStage::Panel before);
  void logPanel();
  void fillJoin();
  void fillClues();
  void fillVote();
  void fillReveal();
  void showShares(float share0);

  HouseStage stage_;
  std::vector<std::int32_t> latestShown_;  // clue numbers in the slots, newest first
  std::optional<int> barsGroup_;           // the vote the bars were last set for
  float shownShare_ = 0.5f;
  float targetShare_ = 0.5f;
  bool revealShown_ = false;
  std::string loggedPanel_;
};

}  // namespace zv
