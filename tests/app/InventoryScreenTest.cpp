/*
 * Drives the inventory screen and the clue cards through a ScreenManager on a virtual clock, with
 * the server's answers scripted. A test enters the screen, checks the request it sent, answers it
 * with a list of clue numbers, and then reads the list's elements by object name. Taps on those
 * elements lead on to the cards, whose text, picture and animation are checked. Sent URLs are
 * consumed as they are read, so each check sees only what followed the previous one.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "CompanionScreensFixture.h"
#include "app/screens/ClueAcquiredModal.h"
#include "app/screens/ClueModal.h"
#include "app/screens/InventoryScreen.h"
#include "platform/sdl/Texture.h"
#include "shared/ClueType.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

namespace zv {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class InventoryScreenTest : public test::CompanionScreensFixture {
 protected:
  // Four seconds on the start screen pass before each test body, so a test's change to the
  // inventory happens in a scene that is already running.
  InventoryScreenTest() : manager(start(GameScreens::StartScreen)) { world.runFor(4.0); }

  // Enters the inventory and lets the server answer with these clues.
  InventoryScreen& enterWith(const std::string& items) {
    // Drops the URLs of earlier steps, so the comparison below holds just what the screen change
    // sent.
    takeSent();
    manager.ChangeScreen(GameScreens::InventoryScreen);
    EXPECT_EQ(takeSent(), std::vector<std::string>{url("get_value_hash&key=ITEMS_COLLECTED")});
    answerAll(R"({"STATUS":"OK","ITEMS":)" + items + R"(,"WAIT":"NO"})");
    // A further frame after the one in which answerAll delivers the answer, before the screen is
    // read.
    world.advance(kFrame);
    auto* screen = dynamic_cast<InventoryScreen*>(manager.currentScreen.get());
    EXPECT_NE(screen, nullptr);
    return *screen;
  }

  std::vector<std::string> elementNames(InventoryScreen& screen) const {
    std::vector<std::string> names;
    for (Object* child : screen.CluesRoot->object().children()) names.push_back(child->name());
    return names;
  }

  // The picture an element shows.
  const Texture* elementPicture(const std::string& name) const {
    Object* element = world.find(name);
    // The picture sits on the element's first child, not on the element itself. An unknown name
    // gives null.
    return element ? element->child(0)->getComponent<Image>()->sprite.get() : nullptr;
  }

  std::shared_ptr<Texture> texture(const std::string& path) { return world.assets().load<Texture>(path); }

  // Puts a clue record in the asset store under the path for its number, where a lookup of that
  // number finds it. Call it before entering the inventory with that number.
  void addClue(int number, const std::string& image) {
    auto clue = std::make_shared<ClueType>();
    clue->Name = "Prova di prova " + std::to_string(number);
    clue->Description = "Una descrizione breve.";
    clue->Image = image;
    world.assets().add(ClueType::AssetPath(number), clue);
  }

  ClueModal* clueModal() const { return dynamic_cast<ClueModal*>(manager.currentModal.get()); }

  ScreenManager& manager;
};

// The numbers in the answer become elements named "Clue N" in the same order, and a tap on one
// opens the card for that clue.
TEST_F(InventoryScreenTest, ListsTheCollectedCluesInTheServersOrderEachWithItsPicture) {
  InventoryScreen& screen = enterWith("[3,12,20]");
  EXPECT_EQ(elementNames(screen), (std::vector<std::string>{"Clue 3", "Clue 12", "Clue 20"}));
  for (int number : {3, 12, 20}) {
    SCOPED_TRACE(number);
    auto clue = world.assets().load<ClueType>(ClueType::AssetPath(number));
    ASSERT_TRUE(clue);
    // Pointers are compared, so this relies on the store handing out the same Texture for the same
    // path.
    EXPECT_EQ(elementPicture("Clue " + std::to_string(number)), texture(clue->Image).get());
  }
  tap("Clue 12");
  EXPECT_EQ(vibrator->count(), 1);
  ClueModal* modal = clueModal();
  ASSERT_NE(modal, nullptr);
  auto clue = world.assets().load<ClueType>(ClueType::AssetPath(12));
  EXPECT_EQ(modal->ClueText->text, "<size=80>" + clue->Name + "\n<size=60>" + clue->Description);
  EXPECT_EQ(modal->ClueImage->sprite, texture(clue->Image));
}

TEST_F(InventoryScreenTest, NoCluesGiveAnEmptyListAndARefreshRebuildsTheList) {
  InventoryScreen& empty = enterWith("[]");
  EXPECT_TRUE(elementNames(empty).empty());
  EXPECT_TRUE(visible("EmptyHint"));

  // A trip to another screen and back, so that enterWith makes a real screen change and the
  // request goes out again.
  manager.ChangeScreen(GameScreens::StartScreen);
  world.advance(kFrame);
  InventoryScreen& again = enterWith("[7,5]");
  EXPECT_EQ(elementNames(again), (std::vector<std::string>{"Clue 7", "Clue 5"}));
  EXPECT_FALSE(visible("EmptyHint"));
  takeSent();
  // RefreshData sends its own request. Going from [7,5] to [5] shows that the old elements are
  // cleared: a list only added to would still hold Clue 7.
  again.RefreshData();
  EXPECT_EQ(takeSent(), std::vector<std::string>{url("get_value_hash&key=ITEMS_COLLECTED")});
  answerAll(R"({"STATUS":"OK","ITEMS":[5],"WAIT":"NO"})");
  world.advance(kFrame);
  EXPECT_EQ(elementNames(again), std::vector<std::string>{"Clue 5"}) << "rebuilt, not added to";
  EXPECT_FALSE(visible("EmptyHint"));
}

// Offline or slow, the inventory says it is loading, not that nobody found anything, and asks
// again until an answer comes.
TEST_F(InventoryScreenTest, UntilItsFirstAnswerTheListSaysItIsLoadingAndAsksAgain) {
  takeSent();
  manager.ChangeScreen(GameScreens::InventoryScreen);
  world.advance(kFrame);
  while (!transport->waiting().empty()) transport->fail(0);
  world.runFor(1.0);
  EXPECT_TRUE(visible("LoadingHint"));
  EXPECT_FALSE(visible("EmptyHint"));
  takeSent();
  // One full interval must hold exactly one request, wherever in the interval the second above has
  // left the screen's timer.
  world.runFor(InventoryScreen::kAskAgainAfter);
  EXPECT_EQ(takeSent(), std::vector<std::string>{url("get_value_hash&key=ITEMS_COLLECTED")}) << "asked again";
  answerAll(R"({"STATUS":"OK","ITEMS":[],"WAIT":"NO"})");
  world.advance(kFrame);
  EXPECT_FALSE(visible("LoadingHint"));
  EXPECT_TRUE(visible("EmptyHint"));
  // Three intervals, so that a timer still running after the answer would show up as further
  // requests.
  world.runFor(3 * InventoryScreen::kAskAgainAfter);
  EXPECT_TRUE(takeSent().empty()) << "answered: it asks no more";
}

// The investigation screen's last poll can still be on its way when the menu opens the inventory:
// its answer and the inventory's own both announce success while the inventory is shown.
TEST_F(InventoryScreenTest, AnAnswerArrivingAfterAnotherAddsOnlyTheCluesNotListedYet) {
  serverManager->OnServerItemsRequest();  // the investigation's last poll, not answered yet
  takeSent();
  manager.ChangeScreen(GameScreens::InventoryScreen);
  EXPECT_EQ(takeSent(), std::vector<std::string>{url("get_value_hash&key=ITEMS_COLLECTED")});
  // Two requests are waiting here, and both get [3,12]. Success is therefore announced twice, and
  // without a check for clues already listed there would be four elements.
  answerAll(R"({"STATUS":"OK","ITEMS":[3,12],"WAIT":"NO"})");
  world.advance(kFrame);
  auto* screen = dynamic_cast<InventoryScreen*>(manager.currentScreen.get());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(elementNames(*screen), (std::vector<std::string>{"Clue 3", "Clue 12"})) << "each clue once";

  serverManager->OnServerItemsRequest();
  // No refresh comes first, so Clue 3 and Clue 12 stay where they are and only 20 is new.
  answerAll(R"({"STATUS":"OK","ITEMS":[3,12,20],"WAIT":"NO"})");
  world.advance(kFrame);
  EXPECT_EQ(elementNames(*screen), (std::vector<std::string>{"Clue 3", "Clue 12", "Clue 20"}))
      << "a later answer adds its new clue";
}

// Three ways to lack a picture: 90 has an empty image path, 91 names a picture that does not
// exist, and 95 has no record. All three are still listed.
TEST_F(InventoryScreenTest, AClueWithoutAPictureOrWithoutADescriptionKeepsTheTemplatesPicture) {
  addClue(90, "");
  addClue(91, "Textures/Clues/no-such-picture");
  InventoryScreen& screen = enterWith("[90,91,95]");
  EXPECT_EQ(elementNames(screen), (std::vector<std::string>{"Clue 90", "Clue 91", "Clue 95"}));
  const Texture* standIn = texture("Textures/App/clue_unknown").get();
  for (const char* name : {"Clue 90", "Clue 91", "Clue 95"}) EXPECT_EQ(elementPicture(name), standIn) << name;

  tap("Clue 90");
  ASSERT_NE(clueModal(), nullptr);
  EXPECT_EQ(clueModal()->ClueImage->sprite.get(), standIn);
  EXPECT_EQ(clueModal()->ClueText->text, "<size=80>Prova di prova 90\n<size=60>Una descrizione breve.");
  // The Ref turns false when the card is destroyed, so the test can ask about it after the close
  // without touching a dead object.
  Ref<ModalScreen> card = manager.currentModal;
  world.runFor(0.5);  // the card has grown in: its close control is on the screen
  tap("ClueClose");
  // Longer than the 0.2 s the card takes to shrink, so it must be gone afterwards.
  world.runFor(0.3);
  EXPECT_FALSE(card);

  tap("Clue 91");
  ASSERT_NE(clueModal(), nullptr);
  EXPECT_EQ(clueModal()->ClueImage->sprite.get(), standIn) << "its picture is missing";
  card = manager.currentModal;
  world.runFor(0.5);
  tap("ClueClose");
  world.runFor(0.3);
  EXPECT_FALSE(card);

  tap("Clue 95");  // no description at all: a buzz, and nothing opens
  // The taps on tiles 90, 91 and 95 make three. The two taps on the close control add none.
  EXPECT_EQ(vibrator->count(), 3);
  EXPECT_FALSE(manager.currentModal);
  world.runFor(0.5);
  EXPECT_TRUE(world.findObjectsOfType<ClueModal>().empty());
}

// A double tap on a tile: the second tap lands on the backdrop of the card it just opened, which
// stays; once the card is in, a tap on the backdrop closes it.
TEST_F(InventoryScreenTest, ADoubleTapOnATileOpensTheCardAndLeavesItOpen) {
  enterWith("[12]");
  Object* tile = world.find("Clue 12");
  ASSERT_NE(tile, nullptr);
  // Taken before the first tap, because the card then opens over the tile and both taps must land
  // on the same point.
  const auto where = visibleCentre(world, "Clue 12");
  ASSERT_TRUE(where);
  tapAt(events, where->x, where->y);
  world.runFor(0.08);  // a quick double tap: the card has only begun to grow
  tapAt(events, where->x, where->y);
  Ref<ModalScreen> card = manager.currentModal;
  ASSERT_TRUE(card);
  // Long enough for a shrink set off by the second tap to finish, so a card that was already
  // closing would be caught here.
  world.runFor(1.0);
  EXPECT_TRUE(card) << "still open";
  tapAt(events, 20, 20);  // the backdrop, well outside the card
  world.runFor(0.3);
  EXPECT_FALSE(card);
}

// Follows the card's scale from 0 up to exactly 1, then closes it twice, 0.1 s apart. The second
// close must stop the first shrink and run its own full 0.2 s from the scale reached.
TEST_F(InventoryScreenTest, TheCardBouncesInAndAQuickSecondCloseRestartsTheShrinkFromWhereItStands) {
  enterWith("[12]");
  tap("Clue 12");
  Ref<ModalScreen> card = manager.currentModal;
  auto& rect = *clueModal()->ModalRT;
  EXPECT_EQ(rect.localScale.x, 0.0f);
  world.runFor(0.5);
  EXPECT_EQ(rect.localScale.x, 1.0f) << "in after 0.5 s";

  tap("ClueClose");
  const double firstClose = world.time();
  world.runFor(0.1);
  const float halfway = rect.localScale.x;
  EXPECT_GT(halfway, 0.0f);
  EXPECT_LT(halfway, 1.0f);
  tap("ClueClose");
  const double secondClose = world.time();
  world.advance(kFrame);
  EXPECT_LE(rect.localScale.x, halfway) << "shrinks on from where the first one stopped";
  while (world.time() - firstClose < 0.25) world.advance(kFrame);
  // At 0.25 s after the first close, only about 0.15 s have passed since the second.
  EXPECT_TRUE(card) << "the first shrink would be over by now, but it was stopped";
  while (world.time() - secondClose < 0.2 - kFrame - 1e-9) world.advance(kFrame);
  // The loop stops one frame short of 0.2 s, with 1e-9 to absorb rounding in the summed frame
  // times. The card must still be here and go in the very next frame.
  EXPECT_TRUE(card);
  world.advance(kFrame);
  EXPECT_FALSE(card) << "removed when the second shrink completes";
}

TEST_F(InventoryScreenTest, TheClueModalsTakeOnlyAClueRecord) {
  // A number, its text and an empty any: none of them holds a clue record, so no card may be left
  // after a frame.
  for (std::any wrong : {std::any(std::int32_t{12}), std::any(std::string("12")), std::any()}) {
    manager.OpenModal(ModalScreens::ClueModal, wrong);
    world.advance(kFrame);
    EXPECT_TRUE(world.findObjectsOfType<ClueModal>().empty());
  }
  EXPECT_TRUE(log->contains(LogLevel::Error, "Cannot open ClueModal"));
}

TEST_F(InventoryScreenTest, TheClueAcquiredCardShowsPictureAndNameAndClosesAtOnce) {
  // Made straight from its template, not through the manager, so closing has to work for a card
  // that was never opened as the current modal.
  Object* card = world.instantiate("ModalScreens/ClueAcquiredModal", canvas);
  ASSERT_NE(card, nullptr);
  auto* modal = card->getComponent<ClueAcquiredModal>();
  auto clue = world.assets().load<ClueType>(ClueType::AssetPath(20));
  modal->SetObjectData(clue);
  EXPECT_EQ(modal->ClueText->text, "<size=60>" + clue->Name);
  EXPECT_EQ(modal->ClueImage->sprite, texture(clue->Image));
  // Called directly, a wrong type comes out as an exception. In the test above, OpenModal lets
  // none escape and logs an error.
  EXPECT_THROW(modal->SetObjectData(std::any(20)), std::bad_any_cast);
  Ref<Object> alive(card);
  tap("ClueAcquiredClose");
  EXPECT_TRUE(alive) << "removed at the end of the frame";
  world.advance(kFrame);
  EXPECT_FALSE(alive) << "no animation";
}

}  // namespace
}  // namespace zv
