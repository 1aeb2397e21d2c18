/*
 * Builds the inventory screen and the list element it repeats, and registers both. The screen
 * builder connects the request channel and the answer event to InventoryScreen, then gives it the
 * grid's rectangle as the place for new elements. A separate watcher looks at that grid each frame
 * and chooses between the loading hint, the empty hint and neither, so the screen's own code never
 * touches the hints.
 */
#include "app/screens/InventoryScreenTemplate.h"

#include "app/screens/InventoryScreen.h"
#include "app/screens/SceneAssets.h"
#include "app/screens/ScreenStyle.h"
#include "engine/AssetStore.h"
#include "engine/Object.h"
#include "shared/GameEvent.h"
#include "ui/Button.h"
#include "ui/GridLayoutGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/ScrollView.h"

namespace zv {
namespace {

// Two cells and one gap fill the viewport exactly: 470 + 60 + 470 = 1000. Change one of these and
// the viewport's width or the other has to follow.
constexpr float CellSize = 470.0f;
constexpr float CellGap = 60.0f;

// While the list it watches has no element in it: the loading hint until the screen's first
// answer, then the empty-list hint.
class EmptyListHint : public Component {
 public:
  Ref<InventoryScreen> screen;
  Ref<Object> list;
  Ref<Object> hint;
  Ref<Object> loading;

 protected:
  void Update() override {
    if (!list || !hint || !loading || !screen) return;
    bool empty = true;
    // Inactive children count as absent, because DeleteAllClues switches elements off at once but
    // they leave the list only at the frame's end.
    for (Object* child : list->children()) empty = empty && !child->activeSelf();
    // With an empty list exactly one of the two hints shows, chosen by hasAnswer; with a clue
    // listed both are hidden.
    show(*hint, empty && screen->hasAnswer());
    show(*loading, empty && !screen->hasAnswer());
  }

 private:
  static void show(Object& object, bool shown) {
    // Runs every frame, so the state is set only when it changes.
    if (object.activeSelf() != shown) object.setActive(shown);
  }
};

constexpr const char* LoadingText = "<b>Carico le prove raccolte…</b>";

void buildElement(Object& root) {
  auto& rt = root.addComponent<RectTransform>();
  rt.sizeDelta = {CellSize, CellSize};
  root.addComponent<Image>().color = ScreenStyle::panelRaised;
  // Sits on the element's root, where CreateClueElementGO looks for it to add the press handler.
  root.addComponent<Button>();
  // Has to stay the first child: CreateClueElementGO takes child 0 as the holder of the clue's
  // picture.
  auto& picture = ScreenStyle::fill(root, "Picture", 8).addComponent<Image>();
  picture.sprite = ScreenStyle::picture(root, "Textures/App/clue_unknown");
  picture.preserveAspect = true;
  // Lets a press on the picture reach the button behind it.
  picture.raycastTarget = false;
}

void buildScreen(Object& root) {
  World& world = root.world();
  ScreenStyle::screenRoot(root);
  auto& screen = root.addComponent<InventoryScreen>();
  screen.ServerData = sceneServerData(world);
  screen.OnServerItemsRequest = sceneChannel<GameEvent>(world, "OnServerItemsRequest");
  // The same constant registers the element below, so the path the screen instantiates and the
  // registered one cannot drift apart.
  screen.ClueElement = ClueElementTemplatePath;

  callOnSceneEvent(root, "OnServerItemsRequestSuccessful", screen, &InventoryScreen::OnServerRequestSuccessful);

  ScreenStyle::header(root, "Inventario");
  ScreenStyle::label(root, "Intro", "Le prove che il pubblico ha raccolto stasera. Tocca una prova per leggerla.", 60,
                     225, 960, 120, 44, ScreenStyle::muted);

  Object& viewport = ScreenStyle::box(root, "Viewport", 40, 370, 1000, 1510);
  auto& scroll = viewport.addComponent<ScrollView>();
  Object& clues = world.createObject("Clues", &viewport);
  auto& cluesRect = clues.addComponent<RectTransform>();
  // The pivot lies on the edge the list is anchored to, so the height added by fitHeightToContent
  // extends away from that edge as rows are added.
  cluesRect.pivot = {0.5f, 1};
  cluesRect.set({0, 1}, {1, 1}, {0, 0}, {0, 0});
  auto& grid = clues.addComponent<GridLayoutGroup>();
  grid.cellSize = {CellSize, CellSize};
  grid.spacing = {CellGap, CellGap};
  grid.constraintCount = 2;
  grid.centered = false;
  grid.fitHeightToContent = true;
  scroll.content = &cluesRect;
  screen.CluesRoot = &cluesRect;

  Object& hintHolder = ScreenStyle::fill(root, "EmptyList");
  auto& hint = ScreenStyle::label(hintHolder, "EmptyHint",
                                  "<size=60><b>Ancora nessuna prova</b></size>\n\nQuando lo spettacolo apre "
                                  "l'indagine, scegli <b>Indagine</b> dal menu e inquadra i codici QR che trovi in "
                                  "sala.",
                                  100, 700, 880, 500, 46, ScreenStyle::muted, Text::Align::Center);
  auto& loading = ScreenStyle::label(hintHolder, "LoadingHint", LoadingText, 100, 700, 880, 300, 50,
                                     ScreenStyle::muted, Text::Align::Center);
  // Placed on the holder, not on a hint: the watcher switches the two labels on and off, and the
  // holder's own state is left alone.
  auto& watcher = hintHolder.addComponent<EmptyListHint>();
  watcher.screen = &screen;
  watcher.list = &clues;
  watcher.hint = &hint.object();
  watcher.loading = &loading.object();
}

}  // namespace

void registerInventoryScreenTemplate(AssetStore& assets) {
  assets.registerTemplate(ClueElementTemplatePath, buildElement);
  assets.registerTemplate("GameScreens/InventoryScreen", buildScreen);
}

}  // namespace zv
