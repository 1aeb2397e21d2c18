#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/GameScreen.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace zv {

class AspectRatioFitter;
class CameraFeed;
class FadeGroup;
class GameEvent;
class GameIntEvent;
class Image;
class Object;
class RawImage;
class RectTransform;
class RichTextLabel;
class ServerData;
class Texture;

// The camera screen where clues are collected: decodes a QR code from the camera picture while
// scanning is on, judges its number against the show (InvestigationScreenRules.h), reports a new
// clue on OnServerItemAcquired and shows it, or shows a message. Asks for the collected clues
// once a second; while the server's wait flag is set it shows the wait panel and decodes nothing.
class InvestigationScreen : public GameScreen {
 public:
  std::shared_ptr<zv::ServerData> ServerData;
  std::shared_ptr<GameEvent> OnServerItemsRequest;
  std::shared_ptr<GameIntEvent> OnServerItemAcquired;

  Ref<RawImage> CameraImage;
  Ref<RectTransform> CameraImageRT;
  Ref<AspectRatioFitter> CameraImageARF;
  Ref<FadeGroup> MessagePanelCG;
  Ref<RichTextLabel> MessagePanelLabel;
  Ref<Object> WaitPanelGO;
  Ref<RectTransform> ClueFoundRT;
  Ref<Image> ClueFoundImage;
  Ref<FadeGroup> ClueFoundPanelCG;
  Ref<RichTextLabel> ClueFoundPanelLabel;

  static constexpr std::int32_t camWidth = 1920;
  static constexpr std::int32_t camHeight = 1080;

  static constexpr const char* kPermissionMessage =
      "DEVI AUTORIZZARE L'ACCESSO ALLA FOTOCAMERA PER POTER USARE ZEVARINTE";

  InvestigationScreen();
  ~InvestigationScreen() override;

  void EnterScreen() override;
  void LeaveScreen(GameScreens newOne) override;

  void OnClueFound(const std::string& qrCode);
  void ShowMessage(const std::string& message);
  void AdjustCamera();
  void CheckForWaitStatus();
  Routine PollServerForItems();
  void ShowAlertDialog(const std::string& message);
  void OnButtonPressed(const std::string& _buttonPressed);
  // Bound to OnServerEndLoading: a query of the collected clues has finished, answered or not.
  void OnItemsAnswered() { itemsAnswered_ = true; }

  bool scanning() const { return isScanning; }
  const CameraFeed* cameraFeed() const { return wct.get(); }

 protected:
  void Start() override;
  void Update() override;

 private:
  Routine startUp();
  void resetPanels();
  void showNewClue(std::int32_t clue);
  void showCameraPicture();
  // The text of the code in the newest camera picture, if any.
  std::optional<std::string> decodeNewestFrame();

  bool isScanning = false;
  bool itemsAnswered_ = false;
  std::unique_ptr<CameraFeed> wct;
  std::shared_ptr<Texture> cameraTexture_;
  std::uint64_t shownSequence_ = 0;
  // The same picture decodes to the same text: a camera holding still is read once.
  std::optional<std::uint64_t> decodedSequence_;
  std::optional<std::string> decodedText_;
};

}  // namespace zv
