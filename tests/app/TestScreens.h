#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/GameScreen.h"
#include "app/ModalScreen.h"
#include "engine/World.h"

namespace zv::test {

using Journal = std::vector<std::string>;

// A screen that writes what happens to it into a shared journal and leaves the way the app's
// screens do: transition, then exit.
class JournalScreen : public GameScreen {
 public:
  JournalScreen(GameScreens type, std::shared_ptr<Journal> journal) : type_(type), journal_(std::move(journal)) {
    OnClose = [this] { journal_->push_back("close " + toString(type_)); };
  }
  void EnterScreen() override {
    screenType = type_;
    journal_->push_back("enter " + toString(type_));
  }
  void LeaveScreen(GameScreens newOne) override {
    journal_->push_back("leave " + toString(type_) + " for " + toString(newOne));
    _Transition();
    _Exit();
  }
  // Leaves without being asked, as a screen whose own button closes it would.
  void ExitOnItsOwn() { _Exit(); }

 private:
  GameScreens type_;
  std::shared_ptr<Journal> journal_;
};

// A modal that takes an optional 32-bit number as its data.
class JournalModal : public ModalScreen {
 public:
  explicit JournalModal(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  void EnterScreen() override { journal_->push_back("enter modal " + std::to_string(number)); }
  void LeaveScreen() override { journal_->push_back("leave modal " + std::to_string(number)); }
  void SetObjectData(std::any data) override {
    if (data.has_value()) number = std::any_cast<std::int32_t>(data);
  }
  // Closes the way the app's modals do: leave, then remove its own object.
  void CloseModal() { LeaveAndDestroy(); }
  std::int32_t number = -1;

 private:
  std::shared_ptr<Journal> journal_;
};

inline void registerTestScreens(World& world, const std::shared_ptr<Journal>& journal) {
  for (auto type : {GameScreens::StartScreen, GameScreens::InventoryScreen, GameScreens::InvestigationScreen}) {
    world.assets().registerTemplate("GameScreens/" + toString(type), [type, journal](Object& root) {
      root.addComponent<JournalScreen>(type, journal);
    });
  }
  world.assets().registerTemplate("ModalScreens/VotingModal", [journal](Object& root) {
    root.addComponent<JournalModal>(journal).screenType = ModalScreens::VotingModal;
  });
}

}  // namespace zv::test
