/*
 * Runs the camera from permission to decoded clue. Start launches a routine that opens the feed,
 * waits for consent, starts the polling and then turns scanning on; from there Update pumps the
 * feed, draws its newest picture and decodes it. A decoded text goes to OnClueFound, which turns
 * scanning off and leads to the clue panel or to a message, and the timed sequence of either turns
 * it on again. isScanning is thus the gate between the two halves: a path that clears it must also
 * see to its return.
 */
#include "app/screens/InvestigationScreen.h"

#include <exception>
#include <vector>

#include "engine/LogText.h"
#include "app/device/AppDevice.h"
#include "app/screens/InvestigationScreenRules.h"
#include "engine/AssetStore.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Waits.h"
#include "engine/World.h"
#include "platform/camera/CameraFeed.h"
#include "platform/qr/QrDecoder.h"
#include "platform/sdl/Texture.h"
#include "server/Globals.h"
#include "shared/ClueType.h"
#include "shared/GameEvent.h"
#include "shared/GameIntEvent.h"
#include "shared/ServerData.h"
#include "tween/Tweens.h"
#include "ui/AspectRatioFitter.h"
#include "ui/FadeGroup.h"
#include "ui/Image.h"
#include "ui/RawImage.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

namespace zv {
namespace {

constexpr int kMinimumAdjustableWidth = 100;

}  // namespace

// Defined here because the header only forward declares CameraFeed, and the unique_ptr that owns
// it needs the full type to be destroyed.
InvestigationScreen::InvestigationScreen() = default;
InvestigationScreen::~InvestigationScreen() = default;

void InvestigationScreen::EnterScreen() { screenType = GameScreens::InvestigationScreen; }

void InvestigationScreen::LeaveScreen(GameScreens) {
  _Transition();
  _Exit();
}

void InvestigationScreen::Start() { startRoutine(startUp()); }

Routine InvestigationScreen::startUp() {
  resetPanels();
  try {
    wct = AppDevice::of(world()).openCamera(camWidth, camHeight);
  } catch (const std::exception& failure) {
    Log::error(std::string("The camera cannot be opened: ") + failure.what());
  }
  // A throw while opening leaves wct empty, so both kinds of failure meet in this test.
  if (!wct) {
    cameraUnusable(true);
    co_return;
  }
  auto request = wct->requestPermission();
  co_await request;
  if (!request->granted()) {
    // Only Unavailable is told as a missing camera; another answer that is not a grant gets the
    // text about permission.
    cameraUnusable(request->answer() == CameraPermission::Unavailable);
    co_return;
  }
  cameraUsable_ = true;
  showHint();
  showCameraPicture();
  wct->play();
  // Cleared before the first poll, not after it: an answer that arrives while the request is being
  // raised would otherwise be wiped, and the wait below would run its full length.
  itemsAnswered_ = false;
  const double asked = world().time();
  startRoutine(PollServerForItems());
  // The first code is judged against the collected clues and the wait flag as the server has them
  // now, not as this phone last heard (nothing, after a start): a clue the audience already has
  // would show as new. No answer within a poll interval: scan with what is known.
  if (!itemsAnswered_) {
    // Asked at 12.0 with an interval of 1 second, scanning starts on the answer or from 13.0 on,
    // whichever comes first.
    co_await WaitUntil{[this, asked] { return itemsAnswered_ || world().time() >= asked + Globals::POLLING_TIME; }};
  }
  isScanning = true;
}

void InvestigationScreen::cameraUnusable(bool noCamera) {
  if (HintLabel) HintLabel->text = noCamera ? kNoCameraHint : kRefusedHint;
  ShowAlertDialog(noCamera ? kNoCameraMessage : kPermissionMessage);
}

// Offline, scanning goes on (found clues wait to be sent), and the screen says so.
void InvestigationScreen::showHint() {
  // Update calls this every frame; without the cameraUsable_ test it would write the scan hint
  // over the reason cameraUnusable has just put there.
  if (!HintLabel || !cameraUsable_) return;
  const char* hint = ServerData && ServerData->ServerUnreachable ? kOfflineHint : kScanHint;
  if (HintLabel->text != hint) HintLabel->text = hint;
}

void InvestigationScreen::resetPanels() {
  if (ClueFoundRT) ClueFoundRT->localScale = {0, 0, 1};
  if (ClueFoundImage) ClueFoundImage->sprite = nullptr;
  if (ClueFoundPanelCG) ClueFoundPanelCG->alpha = 0;
  if (ClueFoundPanelLabel) ClueFoundPanelLabel->text = "";
  if (MessagePanelCG) MessagePanelCG->alpha = 0;
  if (MessagePanelLabel) MessagePanelLabel->text = "";
}

void InvestigationScreen::Update() {
  showHint();
  if (!wct) return;
  // Pumped before the picture is drawn and decoded, so both work from the newest frame. Drawing
  // comes ahead of the scanning test, which keeps the picture moving while a panel is up or the
  // show has set the wait flag.
  wct->pump(world().time());
  showCameraPicture();
  if (wct->width() > kMinimumAdjustableWidth) AdjustCamera();
  if (!isScanning || (ServerData && ServerData->Wait)) return;
  try {
    if (auto text = decodeNewestFrame()) OnClueFound(*text);
  } catch (const std::exception& failure) {
    Log::warning(failure.what());
  }
}

std::optional<std::string> InvestigationScreen::decodeNewestFrame() {
  auto frame = wct->newestFrame();
  if (!frame) return std::nullopt;
  // An unchanged sequence number returns the remembered text, including "no code", without
  // decoding. The same text can therefore come back frame after frame; it is isScanning that keeps
  // it from being reported each time.
  if (decodedSequence_ != frame->sequence) {
    decodedText_ = QrDecoder().decode(*frame);
    decodedSequence_ = frame->sequence;
  }
  return decodedText_;
}

// The camera's newest picture into the texture CameraImage shows, once per picture.
void InvestigationScreen::showCameraPicture() {
  if (!CameraImage || !wct || !wct->isPlaying()) return;
  auto frame = wct->newestFrame();
  if (!frame || frame->width <= 0 || frame->height <= 0) return;
  if (cameraTexture_ && frame->sequence == shownSequence_) return;
  // The texture reads from a bare pointer, so the buffer must hold exactly width x height x 4
  // bytes: 1920 x 1080 needs 8,294,400. A frame of another size is skipped and the last picture
  // stays.
  if (frame->rgba.size() != static_cast<std::size_t>(frame->width) * frame->height * 4) return;
  // The texture is reused while the size holds, and replaced when the feed changes its dimensions.
  if (!cameraTexture_ || cameraTexture_->width() != frame->width || cameraTexture_->height() != frame->height) {
    cameraTexture_ = Texture::fromPixels(frame->width, frame->height, frame->rgba.data());
  } else {
    cameraTexture_->setPixels(frame->rgba.data());
  }
  shownSequence_ = frame->sequence;
  CameraImage->texture = cameraTexture_;
  CameraImage->setEnabled(true);
}

void InvestigationScreen::AdjustCamera() {
  const bool mirrored = wct->verticallyMirrored();
  // A feed rotated by 90 is turned by -90 to stand upright; if it is also mirrored the result is
  // 180 - 90 = 90.
  const int angle = (mirrored ? 180 : 0) - wct->rotationAngle();
  if (CameraImageRT) CameraImageRT->localEulerAngles = {0, 0, static_cast<float>(angle)};
  // The height test keeps the division below from dividing by zero; 1920 x 1080 gives about 1.78.
  if (CameraImageARF && wct->height() > 0) {
    CameraImageARF->aspectRatio = static_cast<float>(wct->width()) / static_cast<float>(wct->height());
  }
  // When mirrored, the horizontal range starts at 1 and runs back by 1, so the picture is sampled
  // from the opposite side.
  if (CameraImage) CameraImage->uvRect = mirrored ? Rect{1, 0, -1, 1} : Rect{0, 0, 1, 1};
}

void InvestigationScreen::OnClueFound(const std::string& qrCode) {
  // Cleared first, since the next frames will probably show the same code and would each be judged
  // again.
  isScanning = false;
  AppDevice::of(world()).vibrate();
  // Without ServerData the code is judged as if the show had not started and nothing had been
  // collected.
  const ServerStatus status = ServerData ? ServerData->ServerStatus : ServerStatus::NotStarted;
  const std::vector<std::int32_t> collected = ServerData ? ServerData->InvestigationItems : std::vector<std::int32_t>{};
  const ClueVerdict verdict = judgeClueCode(qrCode, status, collected);
  if (verdict.newClue) {
    Log::info("code \"" + logText(qrCode, true) + "\": new clue " + std::to_string(*verdict.newClue));
    try {
      showNewClue(*verdict.newClue);
    } catch (const std::exception& failure) {
      Log::warning("Clue " + std::to_string(*verdict.newClue) + " could not be shown: " + failure.what());
      // Gives the user an answer when showing fails, and its sequence also brings scanning back,
      // which the interrupted showNewClue may not have arranged.
      ShowMessage(clue_messages::kNotWanted);
    }
    return;
  }
  Log::info("code \"" + logText(qrCode, true) + "\": " + verdict.message);
  ShowMessage(verdict.message);
}

void InvestigationScreen::showNewClue(std::int32_t clue) {
  // Raised before anything is loaded, so a clue whose record or picture is missing is still
  // reported.
  if (OnServerItemAcquired) OnServerItemAcquired->Raise(clue);
  if (auto description = world().assets().load<ClueType>(ClueType::AssetPath(clue))) {
    if (ClueFoundImage) {
      auto picture = description->Image.empty() ? nullptr : world().assets().load<Texture>(description->Image);
      ClueFoundImage->sprite = picture;
      ClueFoundImage->setEnabled(picture != nullptr);  // no picture: no blank square either
    }
    if (ClueFoundPanelLabel) ClueFoundPanelLabel->text = description->Name;
  }
  if (!ClueFoundRT || !ClueFoundPanelCG) {
    isScanning = true;  // nothing to show: carry on scanning at once rather than never again
    return;
  }
  // Back to zero scale before growing, and rid of earlier tweens that would pull on the same
  // values.
  ClueFoundRT->localScale = {0, 0, 1};
  Tweens::kill(*ClueFoundRT);
  Tweens::kill(*ClueFoundPanelCG);
  Ref<InvestigationScreen> self(this);
  auto& sequence = Tweens::sequence(world());
  sequence.setTarget(this);
  // The panel is in by 0.5, stands until 2.0 and is gone by 2.2; scanning returns at 2.5, once the
  // panel has left the picture.
  sequence.insert(0.0f, Tweens::scale(*ClueFoundRT, {1, 1, 1}, 0.5f).setEase(Ease::OutBounce))
      .insert(0.0f, Tweens::fade(*ClueFoundPanelCG, 1.0f, 0.5f))
      .insert(2.0f, Tweens::scale(*ClueFoundRT, {0, 0, 1}, 0.2f))
      .insert(2.0f, Tweens::fade(*ClueFoundPanelCG, 0.0f, 0.2f))
      .insertCallback(2.5f, [self] {
        if (self) self->isScanning = true;
      });
}

void InvestigationScreen::ShowMessage(const std::string& message) {
  if (MessagePanelLabel) MessagePanelLabel->text = message;
  // Repeated here for callers other than OnClueFound, which has already cleared it.
  isScanning = false;
  Ref<InvestigationScreen> self(this);
  auto& sequence = Tweens::sequence(world());
  sequence.setTarget(this);
  if (MessagePanelCG) {
    Tweens::kill(*MessagePanelCG);
    MessagePanelCG->alpha = 0;
    sequence.insert(0.0f, Tweens::fade(*MessagePanelCG, 1.0f, 0.2f))
        .insert(3.0f, Tweens::fade(*MessagePanelCG, 0.0f, 0.2f));
  }
  // Outside the panel test on purpose of order: without a message panel the sequence still holds
  // this callback, so scanning returns after 3.5 seconds either way. With one, the text is full at
  // 0.2, starts to fade at 3.0 and is gone at 3.2.
  sequence.insertCallback(3.5f, [self] {
    if (self) self->isScanning = true;
  });
}

void InvestigationScreen::CheckForWaitStatus() {
  // Refreshed once per poll, while Update tests the flag each frame: decoding stops at once, but
  // the panel may follow up to one interval later.
  if (WaitPanelGO) WaitPanelGO->setActive(ServerData && ServerData->Wait);
}

Routine InvestigationScreen::PollServerForItems() {
  if (OnServerItemsRequest) OnServerItemsRequest->Raise();
  CheckForWaitStatus();
  co_await WaitForSeconds{Globals::POLLING_TIME};
  // Each run asks once and starts the next, so requests keep their pace whether or not the last
  // was answered.
  startRoutine(PollServerForItems());
}

void InvestigationScreen::ShowAlertDialog(const std::string& message) {
  // The dialog's answer may come when the screen is gone; the Ref is tested before the call.
  Ref<InvestigationScreen> self(this);
  AppDevice::of(world()).alert("ATTENZIONE", message, "OK", [self](const std::string& caption) {
    if (self) self->OnButtonPressed(caption);
  });
}

void InvestigationScreen::OnButtonPressed(const std::string& _buttonPressed) {
  Log::info("Button pressed: " + _buttonPressed);
}

}  // namespace zv
