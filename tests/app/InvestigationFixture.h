#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameScreens.h"
#include "app/ScreenManager.h"
#include "app/device/AppDevice.h"
#include "app/screens/InvestigationScreen.h"
#include "app/screens/InvestigationScreenTemplate.h"
#include "app/screens/SceneAssets.h"
#include "engine/AssetStore.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "platform/camera/CameraFeed.h"
#include "platform/camera/ScratchFolder.h"
#include "platform/device/RecordingVibrator.h"
#include "platform/qr/PlacedPicture.h"
#include "platform/qr/QrPicture.h"
#include "shared/GameEvent.h"
#include "shared/GameIntEvent.h"
#include "shared/ServerData.h"
#include "ui/Canvas.h"
#include "ui/EventSystem.h"
#include "ui/RectTransform.h"

namespace zv::test {

inline constexpr double kFrame = 1.0 / 60.0;

// A camera whose pictures, turn and mirroring a test sets by hand.
class HandCameraFeed : public CameraFeed {
 public:
  int rotation = 0;
  bool mirrored = false;

  void play() override { playing_ = true; }
  void stop() override { playing_ = false; }
  bool isPlaying() const override { return playing_; }
  void pump(double) override {}
  std::string description() const override { return "hand"; }
  int rotationAngle() const override { return rotation; }
  bool verticallyMirrored() const override { return mirrored; }

  void show(CameraFrame frame) {
    frame.sequence = ++sequence_;
    setNewestFrame(std::make_shared<const CameraFrame>(std::move(frame)));
  }

 protected:
  void openForPermission() override { answerPermission(CameraPermission::Granted); }

 private:
  bool playing_ = false;
  std::uint64_t sequence_ = 0;
};

// A companion scene reduced to what the investigation screen meets: a UI root, the screen manager
// opening the investigation screen, the scene's show state and channels, and a device whose camera
// reads a folder of pictures (or whatever the test installs) and whose motor is counted.
class InvestigationFixture : public ::testing::Test {
 protected:

  // Camera-like picture (1280 x 720, the card turned a little) of a QR code holding text.
  static void writeCode(const std::filesystem::path& file, const std::string& text) {
    const CameraFrame card = makeQrPicture(text, 6, 4);
    writePng(placePicture(card, 1280, 720, 640, 360, 2.0, 8.0, 6, 3), file);
  }

  // The camera shows a code holding text, and nothing else.
  void showCode(const std::string& text) { writeCode(pictures / "code.png", text); }

  void useCameraSource(const std::string& source) { cameraSource = source; }

  void useCamera(AppDevice::CameraFactory factory) { cameraFactory = std::move(factory); }

  // Installs the device and opens the investigation screen; the screen starts in the next frame.
  void openScreen() {
    AppDevice::install(world, {cameraFactory ? cameraFactory : AppDevice::cameraFromSource(cameraSource),
                               vibrator});
    registerInvestigationScreenTemplate(world.assets());
    state = sceneServerData(world);
    acquired = sceneChannel<GameIntEvent>(world, "OnServerItemAcquired");
    itemsRequest = sceneChannel<GameEvent>(world, "OnServerItemsRequest");
    itemsAnswered = sceneChannel<GameEvent>(world, "OnServerEndLoading");
    World::ConstructionScope scope(world);
    Object& canvas = world.createObject("Canvas");
    canvas.addComponent<Canvas>();
    auto& recorder = canvas.addComponent<GameIntEventListener>();
    recorder.Event = acquired;
    recorder.Response.add([this](std::int32_t clue) { acquiredClues.push_back(clue); });
    auto& counter = canvas.addComponent<GameEventListener>();
    counter.Event = itemsRequest;
    counter.Response.add([this] {
      ++itemsRequests;
      if (answerItemsAtOnce) itemsAnswered->Raise();  // a server that has nothing to tell, at once
    });
    auto& manager = world.createObject("ScreenManager").addComponent<ScreenManager>();
    screenManager = &manager;
    manager.StartScreen = GameScreens::InvestigationScreen;
    manager.canvasRoot = &canvas;
  }

  InvestigationScreen* screen() const { return world.findObjectOfType<InvestigationScreen>(); }

  void run(double seconds) { world.runFor(seconds, kFrame); }
  void frame() { world.advance(kFrame); }

  // Frames until a code has been judged (at most `limit` seconds); false when none was.
  bool runUntilJudged(double limit = 3.0) {
    const std::size_t before = judgments().size();
    for (double t = 0; t < limit; t += kFrame) {
      frame();
      if (judgments().size() > before) return true;
    }
    return false;
  }

  // The `code "TEXT": ...` lines so far, in order.
  std::vector<std::string> judgments() const {
    std::vector<std::string> lines;
    for (const auto& entry : log.sink().entries()) {
      if (entry.level == LogLevel::Info && entry.message.rfind("code \"", 0) == 0) lines.push_back(entry.message);
    }
    return lines;
  }

  // Presses and releases at the centre of the visible object called name, as a finger would.
  void tap(const std::string& name) {
    Object* target = world.find(name);
    ASSERT_NE(target, nullptr) << name;
    auto* rect = target->getComponent<RectTransform>();
    ASSERT_NE(rect, nullptr) << name;
    const auto corners = rect->canvasCorners();
    const float x = (corners[0].x + corners[2].x) / 2;
    const float y = (corners[0].y + corners[2].y) / 2;
    EventSystem::of(world).click(x, 1920.0f - y);
  }

  // The asset folder of the next fixtures made; empty: the project's own.
  static std::filesystem::path& assetRoot() {
    static std::filesystem::path root;
    return root;
  }

  mutable ScopedLogCapture log;
  World world{std::make_shared<VirtualClock>(),
              std::make_shared<AssetStore>(assetRoot().empty() ? AssetStore::defaultRoot() : assetRoot())};
  ScratchFolder pictures{"investigation"};
  std::string cameraSource = "frames:" + pictures.path().string();
  AppDevice::CameraFactory cameraFactory;
  std::shared_ptr<RecordingVibrator> vibrator = std::make_shared<RecordingVibrator>();
  std::shared_ptr<ServerData> state;
  std::shared_ptr<GameIntEvent> acquired;
  std::shared_ptr<GameEvent> itemsRequest;
  std::shared_ptr<GameEvent> itemsAnswered;  // OnServerEndLoading
  bool answerItemsAtOnce = true;
  Ref<ScreenManager> screenManager;
  std::vector<std::int32_t> acquiredClues;
  int itemsRequests = 0;
};

}  // namespace zv::test
