/*
 * Builds the object tree of the investigation screen in code. buildScreen adds the
 * InvestigationScreen component first, then passes it to one builder for each layer, and these
 * store in it the parts it will need at run time. Siblings made later lie above earlier ones, so
 * the order of the builder calls is the drawing order. The wait, clue-found and message panels
 * start unseen, through an inactive object or an alpha of zero, and nothing here shows them.
 */
#include "app/screens/InvestigationScreenTemplate.h"

#include <string>

#include "app/screens/InvestigationScreen.h"
#include "app/screens/SceneAssets.h"
#include "app/screens/ScreenStyle.h"
#include "app/screens/WaitPanelText.h"
#include "engine/AssetStore.h"
#include "engine/Object.h"
#include "shared/GameEvent.h"
#include "shared/GameIntEvent.h"
#include "ui/AspectRatioFitter.h"
#include "ui/FadeGroup.h"
#include "ui/Image.h"
#include "ui/RawImage.h"
#include "ui/RectTransform.h"

namespace zv {
namespace {

using S = ScreenStyle;

// The square the user aims the code into, in the middle of the picture below the title bar.
constexpr float WindowSize = 780.0f;
// (1080 - 780) / 2 = 150, so the square spans 150 to 930 across and, with WindowTop, 600 to 1380
// downwards.
constexpr float WindowLeft = (S::Width - WindowSize) / 2;
constexpr float WindowTop = 600.0f;
constexpr float CornerLength = 130.0f;
constexpr float CornerThickness = 16.0f;

// The lowest layer. The fitter keeps the camera's proportions and enlarges the picture until it
// covers the screen, so its edges may lie outside the canvas.
void buildCameraPicture(Object& root, InvestigationScreen& screen) {
  Object& camera = root.world().createObject("CameraImage", &root);
  auto& rt = camera.addComponent<RectTransform>();
  rt.sizeDelta = {S::Width, S::Height};
  auto& fitter = camera.addComponent<AspectRatioFitter>();
  fitter.aspectMode = AspectRatioFitter::Mode::EnvelopeParent;
  // The cast comes before the division, so that whole-number sizes keep their fraction: 16 / 9
  // must give 1.78, not 1.
  fitter.aspectRatio = static_cast<float>(InvestigationScreen::camWidth) / InvestigationScreen::camHeight;
  auto& picture = camera.addComponent<RawImage>();
  picture.raycastTarget = false;
  picture.setEnabled(false);  // drawn once the camera delivers its first picture
  screen.CameraImage = &picture;
  screen.CameraImageRT = &rt;
  screen.CameraImageARF = &fitter;
}

// Draws an L of two bars with its outer point at (x, top). With right or bottom set, the bars run
// back to the left or upwards from that point, which keeps the L inside the square. For the bottom
// right corner at (930, 1380) the flat bar starts at (800, 1364) and the upright one at (914,
// 1250).
void corner(Object& parent, const std::string& name, float x, float top, bool right, bool bottom) {
  const float across = right ? x - CornerLength : x;
  const float down = bottom ? top - CornerLength : top;
  const float barTop = bottom ? top - CornerThickness : top;
  const float barLeft = right ? x - CornerThickness : x;
  S::rect(parent, name + "H", across, barTop, CornerLength, CornerThickness, S::accent)
      .raycastTarget = false;
  S::rect(parent, name + "V", barLeft, down, CornerThickness, CornerLength, S::accent)
      .raycastTarget = false;
}

void buildScanFrame(Object& root, InvestigationScreen& screen) {
  // Corners only, no shade around the square: covering most of the picture again would cost a
  // software renderer as much as the picture itself.
  Object& frame = S::fill(root, "ScanFrame");
  const float windowBottom = WindowTop + WindowSize;
  const float right = WindowLeft + WindowSize;
  corner(frame, "CornerTopLeft", WindowLeft, WindowTop, false, false);
  corner(frame, "CornerTopRight", right, WindowTop, true, false);
  corner(frame, "CornerBottomLeft", WindowLeft, windowBottom, false, true);
  corner(frame, "CornerBottomRight", right, windowBottom, true, true);
  // Ends at 300 + 220 = 520, 80 units above the scan square, so the hint does not overlap it.
  Object& hint = S::rect(frame, "Hint", 90, 300, 900, 220, S::background.withAlpha(0.75f)).object();
  hint.getComponent<Image>()->raycastTarget = false;
  auto& text = S::label(hint, "Text", InvestigationScreen::kScanHint, 20, 0, 860, 220, 64, S::ink, Text::Align::Center);
  text.vertical = Text::Align::Center;
  text.minFontSize = 40;
  screen.HintLabel = &text;
}

// Hidden by deactivating the whole object, unlike the two panels built after it, which stay active
// with an alpha of zero. To show it, activate WaitPanelGO: backdrop, card and spinner come with
// it.
void buildWaitPanel(Object& root, InvestigationScreen& screen) {
  Object& panel = S::fill(root, "WaitPanel");
  panel.addComponent<Image>().color = S::background.withAlpha(0.92f);
  Object& card = S::box(panel, "Card", 90, 560, 900, 820);
  card.addComponent<Image>().color = S::panel;
  S::rect(card, "Rule", 0, 0, 900, 10, S::accent).raycastTarget = false;
  S::label(card, "Title", kWaitPanelTitle, 40, 70, 820, 110, 80, S::accent, Text::Align::Center);
  S::label(card, "Text", kWaitPanelMessage, 60, 220, 780, 300, 58, S::ink, Text::Align::Center);
  S::spinner(card, 340, 540, 220);
  screen.WaitPanelGO = &panel;
  panel.setActive(false);
}

// The fade group sits on the panel, so backdrop and card fade as one. Picture and name start empty
// and have to be filled in for the clue before the alpha is raised.
void buildClueFoundPanel(Object& root, InvestigationScreen& screen) {
  Object& panel = S::fill(root, "ClueFoundPanel");
  panel.addComponent<Image>().color = S::dimmer;
  auto& group = panel.addComponent<FadeGroup>();
  group.alpha = 0;
  // The pivot lands at (90 + 450, 300 + 660) = (540, 960), the middle of the canvas, so the card
  // stays centred while it is scaled.
  Object& card = S::centredBox(panel, "ClueFound", 90, 300, 900, 1320);
  card.addComponent<Image>().color = S::panel;
  S::rect(card, "Rule", 0, 0, 900, 12, S::accent).raycastTarget = false;
  S::label(card, "Caption", "<b>NUOVA PROVA!</b>", 40, 50, 820, 110, 84, S::accent, Text::Align::Center);
  auto& image = S::box(card, "ClueImage", 100, 190, 700, 700).addComponent<Image>();
  image.preserveAspect = true;
  image.raycastTarget = false;
  auto& name = S::label(card, "ClueName", "", 40, 930, 820, 340, 70, S::ink, Text::Align::Center);
  name.fontStyle = FontStyle::Bold;
  name.vertical = Text::Align::Center;
  screen.ClueFoundPanelCG = &group;
  screen.ClueFoundRT = card.getComponent<RectTransform>();
  screen.ClueFoundImage = &image;
  screen.ClueFoundPanelLabel = &name;
}

void buildMessagePanel(Object& root, InvestigationScreen& screen) {
  Object& panel = S::fill(root, "MessagePanel");
  auto& group = panel.addComponent<FadeGroup>();
  group.alpha = 0;
  // The panel fills the screen even while unseen; with this off, presses go through it to what
  // lies below.
  group.blocksRaycasts = false;
  Object& card = S::box(panel, "Card", 70, 790, 940, 400);
  card.addComponent<Image>().color = S::panel.withAlpha(0.96f);
  S::rect(card, "Rule", 0, 0, 940, 10, S::accent).raycastTarget = false;
  auto& text = S::label(card, "Message", "", 50, 40, 840, 330, 68, S::ink, Text::Align::Center);
  text.fontStyle = FontStyle::Bold;
  text.vertical = Text::Align::Center;
  screen.MessagePanelCG = &group;
  screen.MessagePanelLabel = &text;
}

void buildScreen(Object& root) {
  World& world = root.world();
  // No background of its own: the camera picture covers the whole screen, and drawing a full
  // screen twice costs a software renderer several milliseconds a frame.
  root.addComponent<RectTransform>().stretch();
  // Must exist before the builders run, since they write their parts into it.
  auto& screen = root.addComponent<InvestigationScreen>();
  screen.ServerData = sceneServerData(world);
  // Channels are found by name in the asset store, so whoever uses the same name shares the same
  // channel. A misspelt name gives no error, just a separate channel.
  screen.OnServerItemsRequest = sceneChannel<GameEvent>(world, "OnServerItemsRequest");
  screen.OnServerItemAcquired = sceneChannel<GameIntEvent>(world, "OnServerItemAcquired");
  callOnSceneEvent(root, "OnServerEndLoading", screen, &InvestigationScreen::OnItemsAnswered);

  buildCameraPicture(root, screen);
  buildScanFrame(root, screen);
  buildWaitPanel(root, screen);
  buildClueFoundPanel(root, screen);
  buildMessagePanel(root, screen);
  S::header(root, "Indagine");  // last: the menu button stays within reach over every panel
}

}  // namespace

// Records the builder under its path; no object is made yet. The path is the key the template is
// looked up by, so a change here must be matched wherever it is used.
void registerInvestigationScreenTemplate(AssetStore& assets) {
  assets.registerTemplate("GameScreens/InvestigationScreen", buildScreen);
}

}  // namespace zv
