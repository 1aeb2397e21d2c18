/*
 * Drives an investigation screen frame by frame and checks what it does with the codes its camera
 * sees: which are judged, what is shown and for how long, and what reaches the server. Tests set
 * the camera first, open the screen, then change the shared state's status, wait flag or item list
 * and run frames until a judgment or a given offset. The basic fixture takes server answers from
 * that state and counts requests; a derived fixture puts a server manager on a scripted transport,
 * so the same channels become URLs that can be counted. Parameterized suites cover camera trouble,
 * camera poses and the first server answer.
 */
#include <gtest/gtest.h>

#include <array>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "InvestigationFixture.h"
#include "app/screens/InvestigationScreenRules.h"
#include "platform/camera/PictureFile.h"
#include "platform/http/HttpClient.h"
#include "platform/http/ScriptedTransport.h"
#include "server/Globals.h"
#include "server/ServerManager.h"
#include "tween/Ease.h"
#include "tween/Tween.h"
#include "ui/AspectRatioFitter.h"
#include "ui/FadeGroup.h"
#include "ui/Image.h"
#include "ui/RawImage.h"
#include "ui/Text.h"

namespace zv::test {
namespace {

using namespace clue_messages;
namespace fs = std::filesystem;

// Tolerance for eased alphas and scales. It is small, so the sampled offsets must fall on frame
// times: a frame late on a 0.2 s fade would already show.
constexpr float kEpsilon = 1e-3f;

float eased(Ease ease, float t) { return evaluate(ease, t); }
// Reads the default curve from Tween, so the expected values follow a change of that default.
float byDefault(float t) { return evaluate(Tween::defaultEase, t); }

// A 640 x 480 camera picture of a code holding text, or of nothing.
CameraFrame cameraPicture(const std::optional<std::string>& text) {
  // No text gives an even grey picture of 640 x 480 x 4 = 1,228,800 bytes: a valid frame with no
  // code in it, which lets the screen scan without judging anything.
  if (!text) {
    CameraFrame blank;
    blank.width = 640;
    blank.height = 480;
    blank.rgba.assign(640u * 480u * 4u, 200);
    return blank;
  }
  // 320, 240 is the middle of the 640 x 480 picture.
  return placePicture(makeQrPicture(*text, 5, 4), 640, 480, 320, 240, 2.0, 0.0);
}

// Adds timing helpers and a hand-held camera to the shared fixture. runUntil stops at the first
// frame at or after the offset, with 1e-6 for rounding. Tests measure each offset from one start
// time instead of adding up short runs, so errors do not pile up.
class InvestigationScreenTest : public InvestigationFixture {
 protected:
  // Frames until `offset` seconds after `from` (a frame time).
  void runUntil(double from, double offset) {
    while (world.time() < from + offset - 1e-6) frame();
  }

  // Frames until the next code is judged; the app time it happened at.
  double nextJudgmentTime(double limit = 6.0) {
    // EXPECT and not ASSERT, because ASSERT returns without a value and this method returns a
    // double. On a timeout the failure is recorded and the current time still comes back, so the
    // caller's own checks run on.
    EXPECT_TRUE(runUntilJudged(limit));
    return world.time();
  }

  // The screen's camera, held by the test so that it can show pictures by hand.
  HandCameraFeed& handCamera() {
    auto feed = std::make_unique<HandCameraFeed>();
    hand = feed.get();
    // The unique_ptr sits inside a shared_ptr so that the lambda can be copied, which capturing
    // the unique_ptr itself would prevent. The first call of the factory moves the feed out; a
    // second call would return null.
    auto shared = std::make_shared<std::unique_ptr<HandCameraFeed>>(std::move(feed));
    useCamera([shared](int, int) -> std::unique_ptr<CameraFeed> { return std::move(*shared); });
    return *hand;
  }

  bool waitPanelShown() const { return screen()->WaitPanelGO->activeSelf(); }

  // Not owned: the feed belongs to the factory and then to whoever called it. Null until
  // handCamera() runs, and usable only while that owner keeps the feed.
  HandCameraFeed* hand = nullptr;
};

// Times are counted from the judgment: fade in until 0.2 s, full until 3.0 s, faded out at 3.2 s,
// next judgment from 3.5 s. The code stays in front of the camera throughout, so the pause alone
// keeps it from being judged again.
TEST_F(InvestigationScreenTest, AMessageShowsForThreeSecondsAndNoCodeIsJudgedForThreeAndAHalf) {
  showCode("25");
  openScreen();
  state->ServerStatus = ServerStatus::Investigation1;
  const double shown = nextJudgmentTime();
  FadeGroup& panel = *screen()->MessagePanelCG;
  EXPECT_EQ(screen()->MessagePanelLabel->text, kNotWanted);

  runUntil(shown, 0.1);
  // 0.1 s is half of the 0.2 s fade, hence the curve at 0.5.
  EXPECT_NEAR(panel.alpha, byDefault(0.5f), kEpsilon);
  runUntil(shown, 0.2);
  EXPECT_NEAR(panel.alpha, 1.0f, kEpsilon);
  runUntil(shown, 3.0);
  EXPECT_NEAR(panel.alpha, 1.0f, kEpsilon);
  runUntil(shown, 3.1);
  // The way out runs the same curve from 1 down to 0, so halfway is 1 - curve(0.5). Playing the
  // fade in backwards would give curve(1 - t), which differs for a curve that is not symmetric.
  EXPECT_NEAR(panel.alpha, 1.0f - byDefault(0.5f), kEpsilon);
  runUntil(shown, 3.2);
  EXPECT_NEAR(panel.alpha, 0.0f, kEpsilon);
  // The panel is already invisible here, yet scanning stays off for another 0.3 s.
  EXPECT_FALSE(screen()->scanning());
  EXPECT_EQ(judgments().size(), 1u);

  const double again = nextJudgmentTime();
  EXPECT_GE(again - shown, 3.5 - 1e-6);
  // Two frames of slack, for the frame that resumes scanning and the one that judges the picture.
  EXPECT_LE(again - shown, 3.5 + 2 * kFrame + 1e-6);
  EXPECT_EQ(judgments().size(), 2u);
  // One vibration for each judgment, a refused code included.
  EXPECT_EQ(vibrator->count(), 2);
}

// The card and its panel move on separate curves: the card scales up with a bounce over 0.5 s
// while the panel fades in with the default curve over the same time. Both leave together between
// 2.0 and 2.2 s, and scanning is back at 2.5 s, a second sooner than after a message.
TEST_F(InvestigationScreenTest, ANewClueBouncesInFadesOutAtTwoSecondsAndScanningResumesAtTwoAndAHalf) {
  showCode("7");
  openScreen();
  state->ServerStatus = ServerStatus::Investigation1;
  const double found = nextJudgmentTime();
  ASSERT_EQ(acquiredClues, std::vector<std::int32_t>{7});
  RectTransform& card = *screen()->ClueFoundRT;
  FadeGroup& panel = *screen()->ClueFoundPanelCG;
  // The next items answer lists the clue.
  state->InvestigationItems = {7};

  runUntil(found, 0.25);
  EXPECT_NEAR(card.localScale.x, eased(Ease::OutBounce, 0.5f), kEpsilon);
  EXPECT_NEAR(card.localScale.y, eased(Ease::OutBounce, 0.5f), kEpsilon);
  // Only x and y are scaled; z stays at 1 through both animations.
  EXPECT_NEAR(card.localScale.z, 1.0f, kEpsilon);
  EXPECT_NEAR(panel.alpha, byDefault(0.5f), kEpsilon);
  runUntil(found, 0.5);
  EXPECT_NEAR(card.localScale.x, 1.0f, kEpsilon);
  EXPECT_NEAR(panel.alpha, 1.0f, kEpsilon);
  runUntil(found, 2.0);
  EXPECT_NEAR(card.localScale.x, 1.0f, kEpsilon);
  EXPECT_NEAR(panel.alpha, 1.0f, kEpsilon);
  runUntil(found, 2.1);
  // The card shrinks on the default curve, not on the bounce it came in with.
  EXPECT_NEAR(card.localScale.x, 1.0f - byDefault(0.5f), kEpsilon);
  EXPECT_NEAR(panel.alpha, 1.0f - byDefault(0.5f), kEpsilon);
  runUntil(found, 2.2);
  EXPECT_NEAR(card.localScale.x, 0.0f, kEpsilon);
  EXPECT_NEAR(card.localScale.z, 1.0f, kEpsilon);
  EXPECT_NEAR(panel.alpha, 0.0f, kEpsilon);
  EXPECT_EQ(judgments().size(), 1u);

  const double again = nextJudgmentTime();
  EXPECT_GE(again - found, 2.5 - 1e-6);
  EXPECT_LE(again - found, 2.5 + 2 * kFrame + 1e-6);
  EXPECT_EQ(judgments().back(), std::string("code \"7\": ") + kAlreadyCollected);
  // Still one entry: a repeated code is judged again but not raised as acquired again.
  EXPECT_EQ(acquiredClues, std::vector<std::int32_t>{7});
}

TEST_F(InvestigationScreenTest, WhileTheWaitFlagIsSetNothingIsDecodedAndTheWaitPanelShowsWithinASecond) {
  HandCameraFeed& camera = handCamera();
  openScreen();
  state->ServerStatus = ServerStatus::Investigation1;
  // A blank picture keeps the screen scanning with nothing to judge, so the wait flag is set in
  // the middle of live scanning.
  camera.show(cameraPicture(std::nullopt));
  run(1.3);
  ASSERT_TRUE(screen()->scanning());
  EXPECT_FALSE(waitPanelShown());

  state->Wait = true;
  // The panel may lag the flag by up to a second, so the loop looks at each frame and gives up at
  // 2 s, where the check below then fails.
  const double flagged = world.time();
  while (!waitPanelShown() && world.time() < flagged + 2.0) frame();
  EXPECT_TRUE(waitPanelShown());
  EXPECT_LE(world.time() - flagged, 1.0 + 1e-6);

  camera.show(cameraPicture("7"));
  // Five seconds is longer than either pause after a judgment, so an empty list shows that the
  // flag holds the scan and not a pause.
  run(5.0);
  EXPECT_TRUE(judgments().empty());
  EXPECT_TRUE(acquiredClues.empty());
  EXPECT_EQ(vibrator->count(), 0);
  EXPECT_TRUE(waitPanelShown());

  state->Wait = false;
  const double cleared = world.time();
  const double judged = nextJudgmentTime(1.0);
  // Scanning resumes within two frames of the flag clearing and does not wait for the panel, which
  // may stay up to a second more. The picture shown during the wait is still the current one and
  // is judged now.
  EXPECT_LE(judged - cleared, 2 * kFrame + 1e-6);
  EXPECT_EQ(acquiredClues, std::vector<std::int32_t>{7});
  while (waitPanelShown() && world.time() < cleared + 2.0) frame();
  EXPECT_FALSE(waitPanelShown());
  EXPECT_LE(world.time() - cleared, 1.0 + 1e-6);
}

// The status is one in which code 7 would count, so the refused camera alone explains the empty
// results. Polling hangs on the camera too: four seconds pass without one items request.
TEST_F(InvestigationScreenTest, ARefusedCameraShowsTheAlertAndNothingIsEverDecoded) {
  showCode("7");
  useCameraSource("denied");
  openScreen();
  state->ServerStatus = ServerStatus::Investigation1;
  run(4.0);
  EXPECT_TRUE(log->contains(LogLevel::Info, std::string("alert \"ATTENZIONE\": ") +
                                                 InvestigationScreen::kPermissionMessage));
  EXPECT_TRUE(judgments().empty());
  EXPECT_EQ(vibrator->count(), 0);
  EXPECT_EQ(itemsRequests, 0) << "no polling without the camera";
  EXPECT_FALSE(screen()->scanning());
  EXPECT_FALSE(screen()->CameraImage->enabled());

  tap("AlertButton");
  frame();
  EXPECT_TRUE(log->contains(LogLevel::Info, "Button pressed: OK"));
  // Dismissing the alert must not start the scan by another way.
  run(2.0);
  EXPECT_TRUE(judgments().empty());
}

// A refused camera and no camera at all are different troubles: the user can allow the first,
// not the second; and neither leaves "aim at the code" over a black picture.
class CameraTroubleTest : public InvestigationScreenTest,
                          public ::testing::WithParamInterface<std::array<const char*, 3>> {};

// The parameters are the camera source, the alert's message and the hint over the picture. The
// hint has to outlast the alert.
TEST_P(CameraTroubleTest, IsToldInTheAlertAndOverThePicture) {
  const auto [source, message, hint] = GetParam();
  useCameraSource(source);
  openScreen();
  run(1.0);
  EXPECT_TRUE(log->contains(LogLevel::Info, std::string("alert \"ATTENZIONE\": ") + message));
  EXPECT_EQ(screen()->HintLabel->text, hint);
  tap("AlertButton");
  // With a working camera this flag swaps the hint for the offline one. Here the camera hint has
  // to win, since the offline text speaks of scanning that goes on.
  state->ServerUnreachable = true;
  run(0.5);
  EXPECT_EQ(screen()->HintLabel->text, hint) << "no scanning to report about";
}

INSTANTIATE_TEST_SUITE_P(
    RefusedOrNone, CameraTroubleTest,
    ::testing::Values(std::array<const char*, 3>{"denied", InvestigationScreen::kPermissionMessage,
                                                 InvestigationScreen::kRefusedHint},
                      std::array<const char*, 3>{"none", InvestigationScreen::kNoCameraMessage,
                                                 InvestigationScreen::kNoCameraHint}));

// Offline the camera goes on scanning (found clues wait to be sent) and the screen says so.
TEST_F(InvestigationScreenTest, OfflineTheScreenSaysScanningGoesOnAndCluesGoWhenTheNetworkIsBack) {
  handCamera();
  openScreen();
  run(1.5);
  EXPECT_EQ(screen()->HintLabel->text, InvestigationScreen::kScanHint);
  state->ServerUnreachable = true;
  // One frame is enough: the hint follows the flag at once in both directions, without waiting for
  // the next poll.
  frame();
  EXPECT_EQ(screen()->HintLabel->text, InvestigationScreen::kOfflineHint);
  EXPECT_TRUE(screen()->scanning());
  state->ServerUnreachable = false;
  frame();
  EXPECT_EQ(screen()->HintLabel->text, InvestigationScreen::kScanHint);
}

TEST_F(InvestigationScreenTest, TheCollectedCluesAreAskedForOnceASecond) {
  handCamera();
  openScreen();
  frame();
  EXPECT_EQ(itemsRequests, 1);
  // Requests fall at about 0, 1, 2 and 3 s from the first. Stopping half a frame before the fourth
  // keeps rounding from deciding whether it is counted: three here, and four after one more frame.
  run(3.0 - kFrame / 2);
  EXPECT_EQ(itemsRequests, 3);
  run(kFrame);
  EXPECT_EQ(itemsRequests, 4);
}

// The first three fields are what the camera reports, with the height fixed at 480; angle and uv
// are what the screen must make of them.
struct CameraPose {
  int width;
  int rotation;
  bool mirrored;
  float angle;
  Rect uv;
};

class CameraAdjustment : public InvestigationScreenTest, public ::testing::WithParamInterface<CameraPose> {};

TEST_P(CameraAdjustment, ThePictureFollowsTheCamerasTurnMirroringAndShape) {
  const CameraPose& pose = GetParam();
  HandCameraFeed& camera = handCamera();
  openScreen();
  // The screen opens its camera first; the pose changes afterwards, so the picture has to follow a
  // camera that is already running.
  run(0.1);
  camera.rotation = pose.rotation;
  camera.mirrored = pose.mirrored;
  CameraFrame picture;
  picture.width = pose.width;
  picture.height = 480;
  picture.rgba.assign(static_cast<std::size_t>(pose.width) * 480 * 4, 90);
  camera.show(picture);
  frame();
  InvestigationScreen& s = *screen();
  // Compared as set, without folding into one turn: -270 is expected, and 90 would fail although
  // it looks the same.
  EXPECT_FLOAT_EQ(s.CameraImageRT->localEulerAngles.z, pose.angle);
  EXPECT_FLOAT_EQ(s.CameraImage->uvRect.x, pose.uv.x);
  EXPECT_FLOAT_EQ(s.CameraImage->uvRect.width, pose.uv.width);
  EXPECT_FLOAT_EQ(s.CameraImage->uvRect.height, pose.uv.height);
  // A picture wider than 100 sets its own shape: 640 / 480 = 1.33, 1920 / 480 = 4. At 100 the
  // ratio stays at 1920 / 1080 = 1.78.
  const float expectedAspect = pose.width > 100 ? pose.width / 480.0f : 1920.0f / 1080.0f;
  EXPECT_FLOAT_EQ(s.CameraImageARF->aspectRatio, expectedAspect);
  EXPECT_TRUE(s.CameraImage->enabled());
  EXPECT_TRUE(s.CameraImage->texture);
}

// In the first three poses the angle is minus the camera's rotation, plus 180 when mirrored: -90 +
// 180 = 90, then -270, then 0 + 180 = 180. Mirroring also makes the picture read from x = 1 with
// width -1, which flips it sideways.
INSTANTIATE_TEST_SUITE_P(Poses, CameraAdjustment,
                         ::testing::Values(CameraPose{640, 90, true, 90.0f, {1, 0, -1, 1}},
                                           CameraPose{640, 270, false, -270.0f, {0, 0, 1, 1}},
                                           CameraPose{1920, 0, true, 180.0f, {1, 0, -1, 1}},
                                           // 100 pixels or fewer: left as it was.
                                           CameraPose{100, 90, true, 0.0f, {0, 0, 1, 1}}));

TEST_F(InvestigationScreenTest, ADecoderFailureIsAWarningAndScanningGoesOnWithTheNextPicture) {
  HandCameraFeed& camera = handCamera();
  openScreen();
  // Under this status code 30 is a new clue, so the good picture at the end has something to find.
  state->ServerStatus = ServerStatus::Investigation2;
  run(0.1);
  CameraFrame broken;
  broken.width = 640;
  broken.height = 480;
  broken.rgba.assign(100, 0);  // far fewer bytes than the size says
  camera.show(broken);
  frame();
  EXPECT_GE(log->count(LogLevel::Warning), 1u);
  // The bad frame costs no pause: scanning is still on in the next check, and the good picture is
  // judged within 0.2 s.
  EXPECT_TRUE(screen()->scanning());
  camera.show(cameraPicture("30"));
  ASSERT_TRUE(runUntilJudged(0.2));
  EXPECT_EQ(acquiredClues, std::vector<std::int32_t>{30});
}

TEST_F(InvestigationScreenTest, LeavingWhileAClueShowsEndsThePollAndTheAnimations) {
  // ChangeScreen needs a target to build. Plain is the least that will do: it names its type on
  // entering and finishes its own leaving at once.
  world.assets().registerTemplate("GameScreens/StartScreen", [](Object& root) {
    struct Plain : GameScreen {
      void EnterScreen() override { screenType = GameScreens::StartScreen; }
      void LeaveScreen(GameScreens) override {
        _Transition();
        _Exit();
      }
    };
    root.addComponent<RectTransform>().stretch();
    root.addComponent<Plain>();
  });
  showCode("7");
  openScreen();
  state->ServerStatus = ServerStatus::Investigation1;
  ASSERT_TRUE(runUntilJudged());
  // At 0.3 s the card's 0.5 s bounce is still running, so the screen goes away in the middle of an
  // animation.
  run(0.3);
  screenManager->ChangeScreen(GameScreens::StartScreen);
  frame();
  EXPECT_EQ(screen(), nullptr);
  const int asked = itemsRequests;
  // Four seconds cover several one-second polls and the end of the 2.5 s pause. A poll or a scan
  // that outlived the screen would raise one of the two counts.
  run(4.0);
  EXPECT_EQ(itemsRequests, asked);
  EXPECT_EQ(judgments().size(), 1u);
}

// Assets holding clue 7 only.
class InvestigationWithoutClueAssets : public InvestigationScreenTest {
 protected:
  // gtest runs this once, before it builds the first fixture of the suite, so the root is already
  // changed when a fixture is constructed. The folders come first because copy_file does not
  // create them.
  static void SetUpTestSuite() {
    folder = std::make_unique<ScratchFolder>("investigation-assets");
    const fs::path source = AssetStore::defaultRoot();
    fs::create_directories(folder->path() / "Clues");
    fs::create_directories(folder->path() / "Textures/Clues");
    fs::copy_file(source / "Clues/7.json", folder->path() / "Clues/7.json");
    fs::copy_file(source / "Textures/Clues/7.png", folder->path() / "Textures/Clues/7.png");
    assetRoot() = folder->path();
  }
  static void TearDownTestSuite() {
    // The root is reset before the folder object goes, so it does not go on naming that folder for
    // later suites.
    assetRoot().clear();
    folder.reset();
  }
  // Static because the suite-wide functions have no fixture object; inline lets it be defined
  // inside the class.
  static inline std::unique_ptr<ScratchFolder> folder;
};

TEST_F(InvestigationWithoutClueAssets, AClueWithoutDescriptionIsStillReportedAndShowsThePanelAsItWas) {
  HandCameraFeed& camera = handCamera();
  openScreen();
  state->ServerStatus = ServerStatus::Investigation1;
  // Clue 7 has its files and fills the panel, which gives a known name and picture to compare
  // with.
  camera.show(cameraPicture("7"));
  ASSERT_TRUE(runUntilJudged());
  const std::string name = screen()->ClueFoundPanelLabel->text;
  const auto picture = screen()->ClueFoundImage->sprite;
  ASSERT_FALSE(name.empty());
  ASSERT_TRUE(picture);

  // Clue 8 has no files under this root. It must still be judged new and raised, with 7's name and
  // picture left in place.
  camera.show(cameraPicture("8"));
  ASSERT_TRUE(runUntilJudged());
  EXPECT_EQ(judgments().back(), "code \"8\": new clue 8");
  EXPECT_EQ(acquiredClues, (std::vector<std::int32_t>{7, 8}));
  EXPECT_EQ(screen()->ClueFoundPanelLabel->text, name);
  EXPECT_EQ(screen()->ClueFoundImage->sprite, picture);
  run(0.5);
  EXPECT_NEAR(screen()->ClueFoundPanelCG->alpha, 1.0f, kEpsilon) << "the panel plays as for any clue";
}

// The channels the screen raises, carried out by a server manager on a scripted transport.
class InvestigationServerLinkTest : public InvestigationScreenTest {
 protected:
  // SERVER_URL is global and outlives the fixture, so TearDown puts the default back for the tests
  // that follow.
  void SetUp() override { Globals::SERVER_URL = kUrl; }
  void TearDown() override { Globals::SERVER_URL = std::string(Globals::kDefaultServerUrl); }

  // Call after openScreen(), as the tests do. It links the screen's two request channels to the
  // manager, and the manager's end-of-loading event to the channel the screen hears answers on.
  void addServerManager() {
    HttpClient::install(world, transport);
    // The responder reads itemsAnswer at each request, so a test changes the server's next answer
    // by assigning that string.
    transport->setResponder([this](const std::string& url) -> std::optional<HttpResponse> {
      if (url.find("get_value_hash&key=ITEMS_COLLECTED") != std::string::npos) {
        return HttpResponse::answer(200, itemsAnswer);
      }
      return HttpResponse::answer(200, R"({"STATUS":"OK"})");
    });
    World::ConstructionScope scope(world);
    Object& host = world.createObject("ServerManager");
    auto& manager = host.addComponent<ServerManager>();
    manager.ServerData = state;
    manager.PollOnStart = false;
    manager.OnServerEndLoading = itemsAnswered;
    // The answer now comes from the manager, so the fixture must not give one of its own as well.
    answerItemsAtOnce = false;
    // The listeners hold this Ref by copy and test it before use, because an event may arrive
    // after the manager is gone.
    Ref<ServerManager> link(manager);
    auto& items = host.addComponent<GameEventListener>();
    items.Event = itemsRequest;
    items.Response.add([link] {
      if (link) link->OnServerItemsRequest();
    });
    auto& clue = host.addComponent<GameIntEventListener>();
    clue.Event = acquired;
    clue.Response.add([link](std::int32_t n) {
      if (link) link->OnServerItemAcquired(n);
    });
  }

  // Compares whole URLs, so a request with one more parameter or another order is not counted.
  std::size_t sent(const std::string& query) const {
    const auto& urls = transport->sentUrls();
    return static_cast<std::size_t>(
        std::count(urls.begin(), urls.end(), std::string(kUrl) + "?" + query));
  }

  static constexpr const char* kUrl = "http://show.test/server/index.php";
  std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
  std::string itemsAnswer = R"({"STATUS":"OK","ITEMS":[],"WAIT":"NO"})";
};

TEST_F(InvestigationServerLinkTest, ANewClueIsSentOnceThenReportedAsCollectedAndTheWaitFlagStopsScanning) {
  showCode("7");
  openScreen();
  addServerManager();
  state->ServerStatus = ServerStatus::Investigation1;
  ASSERT_TRUE(runUntilJudged());
  EXPECT_EQ(judgments().back(), "code \"7\": new clue 7");
  // The next poll brings 7 into the state, which turns the second judgment into already collected.
  itemsAnswer = R"({"STATUS":"OK","ITEMS":[7],"WAIT":"NO"})";
  frame();
  EXPECT_EQ(sent("add_to_set&value=7"), 1u);

  ASSERT_TRUE(runUntilJudged());
  EXPECT_EQ(judgments().back(), std::string("code \"7\": ") + kAlreadyCollected);
  EXPECT_EQ(state->InvestigationItems, std::vector<std::int32_t>{7});
  EXPECT_EQ(sent("add_to_set&value=7"), 1u);
  // The second judgment comes at least 2.5 s after the first, so polls at about 0, 1 and 2 s have
  // gone out by then.
  EXPECT_GE(sent("get_value_hash&key=ITEMS_COLLECTED"), 3u);

  itemsAnswer = R"({"STATUS":"OK","ITEMS":[7],"WAIT":"YES"})";
  run(2.0);
  EXPECT_TRUE(state->Wait);
  EXPECT_TRUE(waitPanelShown());
  // Counted only once the flag is known to be in, since these two seconds are not where judgments
  // are forbidden. The six seconds that follow exceed the 3.5 s pause, so a scan that was not held
  // would add one.
  const std::size_t judged = judgments().size();
  run(6.0);
  EXPECT_EQ(judgments().size(), judged);
  EXPECT_EQ(sent("add_to_set&value=7"), 1u);
}

// On entering, the first code waits for the first answer about the collected clues: a clue the
// audience already has must not show as new, and a wait flag already set must hold the scan.
struct FirstAnswerCase {
  const char* answer;  // null: the server never answers
  std::optional<std::string> firstJudgment;  // none: the wait flag holds the scan
  // Lets gtest print the case by its answer. The null check matters, because streaming a null char
  // pointer is undefined.
  friend std::ostream& operator<<(std::ostream& out, const FirstAnswerCase& c) {
    return out << (c.answer ? c.answer : "no answer");
  }
};

class InvestigationFirstAnswerTest : public InvestigationServerLinkTest,
                                     public ::testing::WithParamInterface<FirstAnswerCase> {};

TEST_P(InvestigationFirstAnswerTest, TheFirstCodeIsJudgedOnlyOnceTheFirstCollectedCluesAnswerIsIn) {
  const FirstAnswerCase& c = GetParam();
  showCode("7");
  openScreen();
  addServerManager();
  bool holdItems = true;
  // Replaces the responder set by addServerManager(). While holdItems is set, an items request
  // gets no answer and stays in the waiting list; other requests are answered as usual.
  transport->setResponder([&](const std::string& url) -> std::optional<HttpResponse> {
    if (url.find("ITEMS_COLLECTED") == std::string::npos) return HttpResponse::answer(200, R"({"STATUS":"OK"})");
    if (holdItems) return std::nullopt;
    return HttpResponse::answer(200, c.answer);
  });
  state->ServerStatus = ServerStatus::Investigation1;
  run(0.3);  // the camera shows the code all along; the server has not answered yet
  // gtest evaluates the streamed part only on failure, so front() is not called on an empty list.
  ASSERT_TRUE(judgments().empty()) << judgments().front();
  if (!c.answer) {
    // Then the screen scans with what it knows, a poll interval after it began to ask.
    ASSERT_TRUE(runUntilJudged(1.0));
    // No answer came, so the judgment must not fall before second 1 of world time.
    EXPECT_GE(world.time(), 1.0);
    EXPECT_EQ(judgments().front(), *c.firstJudgment);
    return;
  }
  // Cleared before the waiting requests are answered, so that later polls get their answer
  // directly.
  holdItems = false;
  while (!transport->waiting().empty()) transport->answerOk(0, c.answer);
  if (c.firstJudgment) {
    // Within a few frames of the answer, not a poll interval after the screen began to ask.
    const double answered = world.time();
    ASSERT_TRUE(runUntilJudged(0.1)) << "not judged within 0.1 s of the answer";
    EXPECT_LT(world.time() - answered, 0.1);
    EXPECT_EQ(judgments().front(), *c.firstJudgment);
  } else {
    run(1.0);
    EXPECT_TRUE(judgments().empty());
    EXPECT_TRUE(waitPanelShown()) << "within a second of the answer";
  }
  // A clue already held, or one seen under the wait flag, must not be sent. The case without an
  // answer returned earlier, because there 7 does count as new.
  EXPECT_EQ(sent("add_to_set&value=7"), 0u);
}

// Three answers, three outcomes: 7 is listed and so already collected; the wait flag is set and so
// nothing is judged; no answer at all, and 7 is taken as new.
INSTANTIATE_TEST_SUITE_P(
    Answers, InvestigationFirstAnswerTest,
    ::testing::Values(FirstAnswerCase{R"({"STATUS":"OK","ITEMS":[7],"WAIT":"NO"})",
                                      std::string("code \"7\": ") + kAlreadyCollected},
                      FirstAnswerCase{R"({"STATUS":"OK","ITEMS":[],"WAIT":"YES"})", std::nullopt},
                      FirstAnswerCase{nullptr, std::string("code \"7\": new clue 7")}));

}  // namespace
}  // namespace zv::test
