/*
 * Lays out the start screen in up to three layers: the content, the tutorial overlay and the
 * splash. They are built in that order because later children are drawn above earlier ones. The
 * content is fixed text, three step cards and a button that opens the menu; the two upper layers
 * are handed to animation components through their FadeGroup and RectTransform fields, which this
 * code fills in. SwipeArea lets one click handler serve both a tap and a swipe.
 */
#include "app/screens/StartScreenLayout.h"

#include <cmath>
#include <string>

#include "app/animations/NewIntroAnimation.h"
#include "app/animations/ScaleAnimation.h"
#include "app/animations/TutorialAnimation.h"
#include "app/screens/DefaultScreen.h"
#include "app/screens/ScreenStyle.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "ui/Button.h"
#include "ui/FadeGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

namespace zv {
namespace {

// The swipe hint answers a tap, and a swipe across it too (a drag sideways, wherever it ends).
class SwipeArea : public Button {
 public:
  static constexpr float MinimumSwipe = 120.0f;  // canvas units

  void onPointerDown(Vector2 point) override {
    Button::onPointerDown(point);
    // Kept as the start of the drag, which onPointerUp measures from.
    from_ = point;
  }
  void onPointerUp(Vector2 point, bool inside) override {
    // Taken before Button handles the release, since that call may change the pressed state. Each
    // axis is measured by itself: 130 across and 10 down is a swipe, 100 across and 100 down is
    // not.
    const bool swiped =
        isPressed() && (std::abs(point.x - from_.x) >= MinimumSwipe || std::abs(point.y - from_.y) >= MinimumSwipe);
    // A swipe is reported to Button as ending outside, so that a drag that stays within the area
    // does not click twice, once there and once through press() below.
    Button::onPointerUp(point, inside && !swiped);
    if (swiped) press();
  }

 private:
  Vector2 from_;
};

// The wording of one card; the number on its badge comes from its place in the table.
struct Step {
  const char* title;
  const char* text;
};

constexpr Step steps[] = {
    {"Raccogli le prove",
     "Quando si apre l'indagine, scegli <b>Indagine</b> dal menu e inquadra i codici QR in sala."},
    {"Vota", "Quando si apre un voto il telefono vibra: tocca <b>Vota</b> sotto la tua scelta."},
    {"Rileggi", "Nell'<b>Inventario</b> trovi le prove raccolte dal pubblico, da leggere con calma."},
};

// index counts from 0 and must lie within steps, as it is not checked; the name and badge show
// index + 1, so index 0 gives "Step1".
void addStep(Object& root, int index, float top) {
  Object& card = ScreenStyle::rect(root, "Step" + std::to_string(index + 1), 60, top, 960, 310, ScreenStyle::panel)
                     .object();
  ScreenStyle::rect(card, "Badge", 36, 40, 110, 110, ScreenStyle::accent).raycastTarget = false;
  auto& number = ScreenStyle::label(card, "Number", "<b>" + std::to_string(index + 1) + "</b>", 36, 40, 110, 110, 68,
                                    ScreenStyle::accentInk, Text::Align::Center);
  number.vertical = Text::Align::Center;
  ScreenStyle::label(card, "Title", std::string("<b>") + steps[index].title + "</b>", 180, 36, 750, 76, 58,
                     ScreenStyle::accent);
  ScreenStyle::label(card, "Text", steps[index].text, 180, 112, 750, 190, 42, ScreenStyle::ink);
}

void buildContent(Object& root) {
  ScreenStyle::header(root, "Zevarinte");
  ScreenStyle::label(root, "Welcome", "<b>Benvenuti a teatro</b>", 60, 240, 960, 100, 80, ScreenStyle::ink);
  ScreenStyle::label(root, "Lead", "Stasera la storia la decidete voi: indagate e votate dal vostro posto.", 60, 350,
                     960, 140, 48, ScreenStyle::muted);
  // The count must match the length of steps. The cards are 310 high with tops at 520, 860 and
  // 1200, so the last one ends at 1510.
  for (int i = 0; i < 3; ++i) addStep(root, i, 520 + i * 340.0f);

  Button& call = ScreenStyle::button(root, "OpenMenuCall", "Apri il menu", 0, 0, 640, 160, ScreenStyle::accent,
                                     ScreenStyle::accentInk, 60);
  auto& rt = *call.getComponent<RectTransform>();
  // Replaces the placement from the top left with one centred 280 above the bottom edge. On a 1920
  // high canvas the button then spans 1560 to 1720, between the last card and the footer at 1790.
  rt.place({0.5f, 0}, {0, 280}, {640, 160});
  rt.pivot = {0.5f, 0.5f};  // the pulse grows from the middle
  auto& action = call.object().addComponent<DefaultScreen>();
  Ref<DefaultScreen> target(action);
  call.onClick.add([target] {
    if (target) target->OpenMenu();
  });
  call.object().addComponent<ScaleAnimation>();
  ScreenStyle::label(root, "Footer", "Luminosità al minimo e suoneria spenta, per favore. Buono spettacolo!", 60, 1790,
                     960, 110, 38, ScreenStyle::muted, Text::Align::Center);
}

void buildTutorial(Object& root) {
  Object& overlay = ScreenStyle::fill(root, "Tutorial");
  // Still a raycast target, unlike the decorations, so taps beside the card do not reach the start
  // screen beneath.
  overlay.addComponent<Image>().color = Color::rgb(0, 0, 0, 0.86f);
  auto& tutorial = overlay.addComponent<TutorialAnimation>();
  tutorial.FadeGroup = &overlay.addComponent<FadeGroup>();
  Ref<TutorialAnimation> target(tutorial);

  Object& card = ScreenStyle::rect(overlay, "Card", 60, 330, 960, 1200, ScreenStyle::panel).object();
  ScreenStyle::rect(card, "Rule", 0, 0, 960, 10, ScreenStyle::accent).raycastTarget = false;
  ScreenStyle::label(card, "Title", "<b>Prima di cominciare</b>", 50, 60, 860, 90, 68, ScreenStyle::accent);
  ScreenStyle::label(card, "Text",
                     "Il pulsante <b><color=#E8BE5C>☰</color></b> in alto a sinistra apre il menu: da lì passi "
                     "all'<b>Inventario</b> e all'<b>Indagine</b>.\n\nQuando il telefono vibra, guarda lo schermo: "
                     "è il momento di votare o di cercare le prove.",
                     50, 180, 860, 520, 48, ScreenStyle::ink);

  Object& swipe = ScreenStyle::rect(card, "TutorialSwipe", 80, 720, 800, 240, ScreenStyle::panelRaised).object();
  // A group of its own beside the overlay's, so that the hint can fade while the card stays.
  tutorial.SwipeIndicatorCG = &swipe.addComponent<FadeGroup>();
  swipe.addComponent<SwipeArea>().onClick.add([target] {
    if (target) target->HideSwipeIndicator();
  });
  // The picture's finger moves left; turned a quarter clockwise it moves up, as the inventory scrolls.
  Object& handBox = ScreenStyle::centredBox(swipe, "Hand", 46, 50, 224, 140);
  // The turn swaps the sides: the 224 x 140 box, centred at (158, 120), then covers x 88 to 228
  // and y 8 to 232. That fits the 240 high area and stays left of the hint text at 310.
  handBox.getComponent<RectTransform>()->localEulerAngles = {0, 0, -90};
  auto& hand = handBox.addComponent<Image>();
  hand.sprite = ScreenStyle::picture(swipe, "Textures/App/swipe");
  hand.color = ScreenStyle::accent;
  hand.preserveAspect = true;
  hand.raycastTarget = false;
  ScreenStyle::label(swipe, "Hint", "Nell'inventario scorri verso l'alto per vedere tutte le prove", 310, 30, 460, 180, 40,
                     ScreenStyle::ink)
      .vertical = Text::Align::Center;

  // Centred on the card: 230 on either side of 500 makes 960.
  ScreenStyle::button(card, "TutorialClose", "Ho capito", 230, 1010, 500, 150, ScreenStyle::accent,
                      ScreenStyle::accentInk, 58)
      .onClick.add([target] {
        if (target) target->CloseModal();
      });
}

void buildSplash(Object& root) {
  Object& splash = ScreenStyle::fill(root, "Splash");
  splash.addComponent<Image>().color = ScreenStyle::background;  // opaque: it also holds back early taps
  auto& intro = splash.addComponent<NewIntroAnimation>();
  intro.FadeGroup = &splash.addComponent<FadeGroup>();
  // Centred pivot, so that a scale applied through SplashRT works about the middle of the picture.
  Object& picture = ScreenStyle::centredBox(splash, "SplashPicture", 0, 0, ScreenStyle::Width, ScreenStyle::Height);
  auto& image = picture.addComponent<Image>();
  image.sprite = ScreenStyle::picture(root, "Textures/App/splash");
  image.preserveAspect = true;
  image.raycastTarget = false;
  // The animation gets the picture's transform and not that of the splash, so the background can
  // keep covering the screen while the picture moves.
  intro.SplashRT = picture.getComponent<RectTransform>();
}

}  // namespace

void buildStartScreenLayout(Object& root) {
  buildContent(root);
  buildTutorial(root);
  // Only the first start screen of a run, built before the first frame; the menu's "Inizio" later
  // shows the screen without it.
  if (root.world().frameCount() == 0) buildSplash(root);
}

}  // namespace zv
