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
  Ref<RichTextLabel> HintLabel;  // over the picture: what to do, or why nothing can be done

  static constexpr std::int32_t camWidth = 1920;
  static constexpr std::int32_t camHeight = 1080;

  static constexpr const char* kPermissionMessage =
      "DEVI AUTORIZZARE L'ACCESSO ALLA FOTOCAMERA PER POTER USARE ZEVARINTE";
  static constexpr const char* kNoCameraMessage =
      "QUESTO TELEFONO NON HA UNA FOTOCAMERA: SEGUI LE PROVE RACCOLTE DALLA SALA NELL'INVENTARIO";
  static constexpr const char* kScanHint = "<b>Inquadra il codice QR</b>\n<size=46>di una prova che trovi in sala</size>";
  static constexpr const char* kOfflineHint =
      "<b>Connessione persa, riprovo…</b>\n<size=46>Continua pure: le prove che trovi partono appena torna la "
      "rete</size>";
  static constexpr const char* kRefusedHint =
      "<b>Fotocamera non autorizzata</b>\n<size=46>Consenti l'accesso nelle impostazioni, poi riapri "
      "l'Indagine</size>";
  static constexpr const char* kNoCameraHint =
      "<b>Nessuna fotocamera</b>\n<size=46>Segui le prove raccolte dalla sala nell'Inventario</size>";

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
  // No camera to scan with: says why, on the picture and in the alert.
  void cameraUnusable(bool noCamera);
  void showHint();
  // The text of the code in the newest camera picture, if any.
  std::optional<std::string> decodeNewestFrame();

  bool isScanning = false;
  bool cameraUsable_ = false;
  bool itemsAnswered_ = false;
  std::unique_ptr<CameraFeed> wct;
  std::shared_ptr<Texture> cameraTexture_;
  std::uint64_t shownSequence_ = 0;
  // The same picture decodes to the same text: a camera holding still is read once.
  std::optional<std::uint64_t> decodedSequence_;
  std::optional<std::string> decodedText_;
};

}  // namespace zv
