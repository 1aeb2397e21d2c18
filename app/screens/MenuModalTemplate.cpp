/*
 * Builds the side menu's object tree: a backdrop that closes the menu when pressed and, above it,
 * a panel with a row for each record in the entries table. Presses reach the MenuModal component
 * through Ref handles that are tested first, so a press that comes after its destruction does
 * nothing. The row of the screen shown now is marked while building and is not updated later.
 */
#include "app/screens/MenuModalTemplate.h"

#include "app/ScreenManager.h"
#include "app/screens/MenuModal.h"
#include "app/screens/ScreenStyle.h"
#include "engine/AssetStore.h"
#include "engine/Object.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

namespace zv {
namespace {

// Has to match MenuModal::HiddenX (-700). The panel's pivot is on its left edge, so at x = -700
// its right edge just meets the left edge of the screen; a wider panel would leave a strip in
// view.
constexpr float PanelWidth = 700.0f;

// One row of the menu. A press calls open, while screen merely decides whether the row is marked,
// so both must name the same destination.
struct Entry {
  const char* name;
  const char* caption;
  const char* hint;
  GameScreens screen;
  void (MenuModal::*open)();
};

constexpr Entry entries[] = {
    {"MenuStart", "Inizio", "come si gioca stasera", GameScreens::StartScreen, &MenuModal::OpenScript},
    {"MenuInventory", "Inventario", "le prove raccolte", GameScreens::InventoryScreen, &MenuModal::OpenInventory},
    {"MenuInvestigation", "Indagine", "inquadra i codici", GameScreens::InvestigationScreen,
     &MenuModal::OpenInvestigation},
};

// The screen shown now, when there is one: its entry is marked.
const GameScreen* shownScreen(World& world) {
  // Instance is asked for only once a manager is known to exist, so the menu can also be built in
  // a world without one; no row is marked then.
  auto* manager = ScreenManager::IsInstanced(world) ? ScreenManager::Instance(world) : nullptr;
  return manager ? manager->currentScreen.get() : nullptr;
}

void addEntry(Object& panel, MenuModal& menu, const Entry& entry, float top, bool current) {
  Button& button = ScreenStyle::button(panel, entry.name, "", 0, top, PanelWidth, 200,
                                       current ? ScreenStyle::panelRaised : ScreenStyle::panel);
  Object& o = button.object();
  if (current) ScreenStyle::rect(o, "Marker", 0, 0, 14, 200, ScreenStyle::accent).raycastTarget = false;
  ScreenStyle::label(o, "Caption", std::string("<b>") + entry.caption + "</b>", 70, 40, PanelWidth - 100, 80, 64,
                     current ? ScreenStyle::accent : ScreenStyle::ink);
  ScreenStyle::label(o, "Hint", entry.hint, 70, 122, PanelWidth - 100, 50, 38, ScreenStyle::muted);
  Ref<MenuModal> target(menu);
  auto open = entry.open;
  button.onClick.add([target, open] {
    if (target) (target.get()->*open)();
  });
}

void build(Object& root) {
  root.addComponent<RectTransform>().stretch();
  auto& menu = root.addComponent<MenuModal>();
  menu.screenType = ModalScreens::MenuModal;
  Ref<MenuModal> target(menu);
  auto close = [target] {
    if (target) target->CloseModal();
  };

  Object& backdrop = ScreenStyle::fill(root, "Backdrop");
  backdrop.addComponent<Image>().color = ScreenStyle::dimmer;
  backdrop.addComponent<Button>().onClick.add(close);

  Object& panel = root.world().createObject("Panel", &root);
  auto& rt = panel.addComponent<RectTransform>();
  rt.pivot = {0, 0.5f};
  rt.set({0, 0}, {0, 1}, {0, 0}, {PanelWidth, 0});
  panel.addComponent<Image>().color = ScreenStyle::background;
  menu.RT = &rt;
  ScreenStyle::rect(panel, "Edge", PanelWidth - 6, 0, 6, ScreenStyle::Height, ScreenStyle::accent.withAlpha(0.8f));

  ScreenStyle::label(panel, "Title", "<b>Zevarinte</b>", 60, 50, 480, 90, 72, ScreenStyle::accent);
  ScreenStyle::label(panel, "Subtitle", "menu", 60, 138, 480, 50, 40, ScreenStyle::muted);
  ScreenStyle::button(panel, "MenuClose", "✕", PanelWidth - 170, 40, 140, 140, ScreenStyle::panelRaised,
                      ScreenStyle::ink, 64)
      .onClick.add(close);

  const GameScreen* shown = shownScreen(root.world());
  // Rows are 200 high and 220 apart, which leaves gaps of 20: their tops are at 300, 520 and 740.
  float top = 300;
  for (const Entry& entry : entries) {
    addEntry(panel, menu, entry, top, shown && shown->screenType == entry.screen);
    top += 220;
  }
  ScreenStyle::label(panel, "Footer",
                     "Tieni il telefono al minimo della luminosità e in silenzioso: grazie!", 60, 1640, 580, 200, 36,
                     ScreenStyle::muted);
}

}  // namespace

void registerMenuModalTemplate(AssetStore& assets) { assets.registerTemplate("ModalScreens/MenuModal", build); }

}  // namespace zv
