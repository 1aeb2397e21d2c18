#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/GameScreen.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace zv {

class GameEvent;
class RectTransform;
class ServerData;

// The collected clues as a grid of picture buttons, rebuilt from the server each time the screen
// is entered; a press opens the clue's card. Until the first answer it says it is loading (not
// that there are no clues) and asks again every two seconds, so a phone offline on entering gets
// its list once the connection is back.
class InventoryScreen : public GameScreen {
 public:
  std::shared_ptr<zv::ServerData> ServerData;
  std::shared_ptr<GameEvent> OnServerItemsRequest;
  // Template path of one list element: a button whose first child carries an image.
  std::string ClueElement;
  Ref<RectTransform> CluesRoot;

  void EnterScreen() override;
  void LeaveScreen(GameScreens newOne) override;

  // Empties the list and asks for the collected clues.
  void RefreshData();
  // The items answer has been stored in ServerData: one element per clue, in list order. A clue
  // already listed (an earlier answer reached the screen too) is not listed twice.
  void OnServerRequestSuccessful();
  void OpenClueModal(std::int32_t id);

  void CreateClueElementGO(std::int32_t clueId);
  void DeleteAllClues();

  // "Clue 12": the name of clue 12's element, for scripted taps.
  static std::string ElementName(std::int32_t clueId);
  static constexpr double kAskAgainAfter = 2.0;

  // An items answer has come since the screen was entered (or refreshed).
  bool hasAnswer() const { return answered_; }

 private:
  bool isListed(std::int32_t clueId) const;
  Routine askUntilAnswered();

  bool answered_ = false;
};

}  // namespace zv
