/*
 * Plays a fixed script through the companion app, with no server and no window, and saves a
 * numbered PNG at each stop. render builds a world with an offscreen canvas and the real screens,
 * then moves on by pressing buttons by name and by writing into the shared ServerData what a
 * server would have sent. Frames run only inside Shots::take and the runFor calls, so a press or a
 * changed value shows in the next picture. The steps depend on each other: each one starts from
 * the screen that the one before left open.
 */
#include "AppScreens.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/AppManager.h"
#include "app/ScreenManager.h"
#include "app/alert/NativeAlert.h"
#include "app/screens/CompanionTemplates.h"
#include "app/screens/ConnectionIndicator.h"
#include "app/screens/SceneAssets.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/Texture.h"
#include "shared/ClueType.h"
#include "shared/GameEvent.h"
#include "shared/ServerData.h"
#include "shared/VotingFile.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/FadeGroup.h"
#include "ui/Image.h"
#include "ui/UiRenderer.h"

namespace zv {
namespace {

// Holds references only, so the world and the renderer must outlive it.
class Shots {
 public:
  Shots(World& world, UiRenderer& renderer, std::filesystem::path dir)
      : world_(world), renderer_(renderer), dir_(std::move(dir)) {}

  // Runs the app's frames for `seconds`, then writes the picture.
  bool take(const std::string& name, double seconds) {
    world_.runFor(seconds);
    const auto file = dir_ / (name + ".png");
    // False stops the pictures that follow, since render joins the calls with &&. The path is
    // printed only once the file is written.
    if (!renderer_.saveScreenshot(file)) return false;
    std::printf("%s\n", file.string().c_str());
    return true;
  }

  // Presses the visible button of that name, as a finger would from the program.
  void press(const std::string& name) {
    Object* found = world_.find(name);
    Button* button = found ? found->getComponent<Button>() : nullptr;
    // A button that is missing or refuses the press is logged and the script goes on. The exit
    // code therefore speaks for the pictures alone.
    if (!button || !button->press()) Log::error("app-screens: cannot press " + name);
  }

 private:
  World& world_;
  UiRenderer& renderer_;
  std::filesystem::path dir_;
};

// Registers the show's state as an asset and returns the same object, so that render can change it
// while the screens are up.
std::shared_ptr<ServerData> showState(World& world) {
  auto data = std::make_shared<ServerData>(loadVotingFile(defaultVotingFile()));
  world.assets().add(ServerDataPath, data);
  return data;
}

// Returns 0 when the pictures asked for were written and 1 when there is no canvas or a picture
// failed. After a failure the later takes are skipped together with their frames, while the
// presses are still tried.
int render(const std::filesystem::path& dir) {
  std::error_code error;
  // Errors are not looked at here: a folder that cannot be made shows up when the first picture
  // cannot be saved.
  std::filesystem::create_directories(dir, error);
  const auto settingsFile = dir / "settings.json";  // a fresh device: the tutorial shows
  // Has to come before Settings is given this path, or a second run into the same folder could
  // start from the settings of the first.
  std::filesystem::remove(settingsFile, error);

  World world;
  auto settings = std::make_shared<Settings>(settingsFile);
  world.installService(settings);
  auto data = showState(world);
  registerCompanionTemplates(world.assets());

  auto canvasSurface = SdlCanvas::offscreen(1080, 1920);
  if (!canvasSurface) return 1;
  auto& renderer = UiRenderer::install(world, std::move(canvasSurface));
  // Static state belongs to the process and not to this World, so it is cleared before a manager
  // is created.
  ScreenManager::ResetStaticState();
  ScreenManager* manager = nullptr;
  {
    // The braces close the scope before the indicator is built and the first frame runs. The
    // manager gets its start screen and canvas while the scope is still open.
    World::ConstructionScope scope(world);
    Object& canvas = world.createObject("Canvas");
    canvas.addComponent<Canvas>();
    manager = &world.createObject("ScreenManager").addComponent<ScreenManager>();
    manager->StartScreen = GameScreens::StartScreen;
    manager->canvasRoot = &canvas;
  }
  ConnectionIndicator::build(world, data);
  Shots shots(world, renderer, dir);
  bool ok = shots.take("01-splash", 1.0);
  ok = ok && shots.take("02-tutorial", 2.5);
  shots.press("TutorialSwipe");
  ok = ok && shots.take("03-tutorial-without-swipe", 0.6);
  shots.press("TutorialClose");
  ok = ok && shots.take("04-start", 0.6);
  shots.press("MenuButton");
  ok = ok && shots.take("05-menu", 0.4);
  shots.press("MenuInventory");
  // Filled in before the event is raised, so that listeners find the new list. The script presses
  // "Clue 12" next, so 12 has to stay among the numbers.
  data->InvestigationItems = {3, 12, 20};
  sceneChannel<GameEvent>(world, "OnServerItemsRequestSuccessful")->Raise();
  ok = ok && shots.take("06-inventory", 0.4);
  shots.press("Clue 12");
  ok = ok && shots.take("07-clue-card", 0.7);
  shots.press("ClueClose");
  // Gives the card time to close before another opens, as both are closed through a button named
  // "ClueClose".
  world.runFor(0.4);
  // The longest description there is, to see that it fits its card.
  if (auto longest = world.assets().load<ClueType>(ClueType::AssetPath(5))) {
    manager->OpenModal(ModalScreens::ClueModal, longest);
    ok = ok && shots.take("07b-clue-card-long", 0.7);
    shots.press("ClueClose");
    world.runFor(0.4);
  }
  if (auto clue = world.assets().load<ClueType>(ClueType::AssetPath(20))) {
    // Put on the canvas directly and not through OpenModal, so it is also destroyed here once its
    // picture is taken.
    Object* acquired = world.instantiate("ModalScreens/ClueAcquiredModal", manager->canvasRoot.get());
    if (auto* modal = acquired ? acquired->getComponent<ModalScreen>() : nullptr) {
      modal->SetObjectData(clue);
      ok = ok && shots.take("08-clue-acquired", 0.1);
      world.destroy(*acquired);
    }
  }
  data->ServerStatus = ServerStatus::Voting1;
  manager->OpenModal(ModalScreens::VotingModal, std::int32_t{0});
  ok = ok && shots.take("09-vote", 0.8);
  shots.press("VoteOption1");
  ok = ok && shots.take("09b-vote-sending", 0.3);
  data->ServerUnreachable = true;  // the phone lost the server: the strip, and the vote says it waits
  ok = ok && shots.take("09c-vote-sending-offline", 0.6);
  data->ServerUnreachable = false;
  // No server will answer the vote, so the script plays its part: the vote is marked as counted
  // and the two results are set, 118 against 173 of 291 votes. Index 0 is also what OpenModal was
  // given above.
  data->OwnVotes[0].State = OwnVote::Delivery::Counted;
  data->VotingGroup[0].Element[0].Result = 118;
  data->VotingGroup[0].Element[1].Result = 173;
  ok = ok && shots.take("10-vote-after", 2.2);
  data->ServerStatus = ServerStatus::Ok;
  sceneChannel<GameEvent>(world, "OnServerStatusChanged")->Raise();
  world.runFor(0.4);
  NativeAlert::Show(world, AppManager::UndeliveredVoteTitle, AppManager::UndeliveredVoteMessage,
                    AppManager::AlertCaption, nullptr);
  ok = ok && shots.take("10b-vote-not-counted", 0.2);
  NativeAlert::of(world).Press();
  // Sample text, with a title too long for one line and a long message with accented letters, to
  // show how the alert copes.
  NativeAlert::Show(world, "UN AVVISO DAL TEATRO CON UN TITOLO LUNGHISSIMO CHE NON STA IN UNA RIGA",
                    std::string("Il secondo atto comincia tra pochi minuti: tornate ai vostri posti, "
                    "spegnete le suonerie e tenete il telefono a portata di mano, perché tra poco si vota di nuovo e "
                    "ogni voto conta. Chi arriva tardi entra dalla porta laterale, senza disturbare chi è già seduto. "
                    "Il bar resta aperto fino alla fine dello spettacolo, e il guardaroba anche. Grazie a tutti per la "
                    "pazienza di questa sera: la rete del teatro è lenta, ma le vostre prove e i vostri voti arrivano."),
                    AppManager::AlertCaption, nullptr);
  ok = ok && shots.take("10c-alert-long", 0.2);
  NativeAlert::of(world).Press();
  world.runFor(0.2);
  shots.press("MenuButton");
  // Lets the menu open before one of its entries is pressed; earlier the picture "05-menu" gave it
  // that time.
  world.runFor(0.3);
  shots.press("MenuInvestigation");
  ok = ok && shots.take("11-investigation", 0.5);
  return ok ? 0 : 1;
}

}  // namespace

// The first "--out" with a word after it wins, and other arguments are ignored. Writing the test
// as i + 1 < size() keeps it right for an empty list, and a lone "--out" falls through to the
// usage text and 2.
int runAppScreens(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--out") return render(args[i + 1]);
  }
  std::fprintf(stderr, "usage: zevarinte app-screens --out DIR\n");
  return 2;
}

}  // namespace zv
