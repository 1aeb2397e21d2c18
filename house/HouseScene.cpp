/*
 * Builds the house screen's object tree once, with positions worked out from the fixed canvas
 * size, and wires it to the poll that feeds it. The build functions put objects under the canvas
 * and leave raw pointers to the changing parts in HouseScreen's View; the tree owns those objects,
 * the view only points at them. The panels, the wait banner and the away notice start inactive,
 * and HouseScreen turns them on later. Screen, server manager and poll share one ServerData, and
 * the poll's onRead tells the screen when to read it again.
 */
#include "house/HouseScene.h"

#include <algorithm>

#include "app/screens/ScreenStyle.h"
#include "app/screens/WaitPanelText.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/World.h"
#include "house/HousePoll.h"
#include "house/HouseScreen.h"
#include "house/HouseTexts.h"
#include "house/JoinCode.h"
#include "server/ServerManager.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

namespace zv {
namespace {

using S = ScreenStyle;

// The panels' layout, in top-left coordinates of the 1920 x 1080 canvas.
constexpr float kMargin = 120.0f;
// 1920 less a margin of 120 on both sides: 1680.
constexpr float kContentWidth = kHouseWidth - 2 * kMargin;
// Indexed by option number, in the same order as the table in HouseScreen.cpp, so that the
// winner's frame has the colour its bar had in the vote.
constexpr Color kSideColors[] = {S::duca, S::rigoletto};

// Starts inactive, so no panel is on show until HouseScreen::showPanel picks one by the stage.
Object& panelRoot(Object& canvas, const std::string& name) {
  Object& root = S::fill(canvas, name);
  root.setActive(false);
  return root;
}

RichTextLabel& bold(RichTextLabel& label) {
  label.fontStyle = FontStyle::Bold;
  return label;
}

RichTextLabel& centred(RichTextLabel& label) {
  label.vertical = Text::Align::Center;
  return label;
}

// Keeps the sprite's proportions inside the given box, so pictures of other shapes are not
// stretched, and takes no part in pointer hits.
Image& picture(Object& parent, const std::string& name, float x, float top, float w, float h) {
  auto& image = S::box(parent, name, x, top, w, h).addComponent<Image>();
  image.preserveAspect = true;
  image.raycastTarget = false;
  return image;
}

// As large as the address allows: the path goes on a line of its own, and the type steps down
// until the longer line keeps to the column (a word is never broken, so it must fit whole). Bold
// DejaVu is a little over 0.6 of its size wide a character.
constexpr float kCharWidth = 0.63f;
constexpr int kLargestAddress = 76, kSmallestAddress = 28;

// Splits at the first slash only, and the slash opens the second line: "example.org/a/b" becomes
// "example.org" and "/a/b". With no slash, or one at the very start, there is nothing to put on
// the first line and the text stays whole.
std::string addressLines(const std::string& address) {
  const auto slash = address.find('/');
  if (slash == std::string::npos || slash == 0) return address;
  return address.substr(0, slash) + "\n" + address.substr(slash);
}

// Gives the largest type size at which the longest line should fit the width, by the estimate of
// kCharWidth per character. In the join panel's 770 wide column a line of 16 characters gives 76
// and one of 40 gives 30.
int addressSize(const std::string& lines, float width) {
  std::size_t longest = 0, start = 0;
  for (std::size_t end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1) longest = std::max(longest, end - start);
  // The last line has no newline after it, so the loop leaves it out and it is measured here; for
  // a single line this is the only measurement.
  longest = std::max(longest, lines.size() - start);
  // An empty address counts as one character, which avoids dividing by zero. The cast rounds down,
  // so the size errs on the narrow side.
  const int fitting = static_cast<int>(width / (kCharWidth * static_cast<float>(std::max<std::size_t>(longest, 1))));
  // From 44 characters on, the 770 wide column would ask for less than 28; the lower bound then
  // wins over the fit.
  return std::clamp(fitting, kSmallestAddress, kLargestAddress);
}

void buildJoin(Object& canvas, HouseView::JoinPanel& view, const std::string& joinUrl) {
  view.root = &panelRoot(canvas, "JoinPanel");
  Object& root = *view.root;
  // The code on a white card, as large as the screen's height allows: the back of the stalls
  // scans it from the projection.
  constexpr float kCode = 820.0f, kCodeTop = (kHouseHeight - kCode) / 2 + 20;
  // The card reaches 10 beyond the code on each side, which leaves a white border; the picture is
  // therefore placed at 10, 10 inside it.
  Image& card = S::rect(root, "CodeCard", kMargin - 10, kCodeTop - 10, kCode + 20, kCode + 20, Color::rgb(255, 255, 255));
  card.raycastTarget = false;
  view.code = &picture(card.object(), "JoinCode", 10, 10, kCode, kCode);
  view.code->sprite = joinCodePicture(joinUrl);
  // An address too long for a code: no empty white card, the address alone says where to go.
  if (!view.code->sprite) card.object().setActive(false);

  // The text column starts at 120 + 820 + 90 = 1030 and is 770 wide, ending at the right margin.
  constexpr float kTextX = kMargin + kCode + 90, kTextWidth = kHouseWidth - kMargin - kTextX;
  bold(S::label(root, "Kicker", HouseTexts::kJoinKicker, kTextX, 150, kTextWidth, 70, 44, S::accent));
  view.title = &centred(bold(S::label(root, "Title", HouseTexts::kBeforeTheShow, kTextX, 225, kTextWidth, 270, 70)));
  S::label(root, "Hint", HouseTexts::kJoinHint, kTextX, 505, kTextWidth, 110, 42, S::muted);
  // The size below is worked out from the split text, so the split has to come first; measured
  // whole, the address would get smaller type than it needs.
  const std::string address = addressLines(HouseTexts::typedAddress(joinUrl));
  view.address = &centred(bold(
      S::label(root, "Address", address, kTextX, 615, kTextWidth, 190, addressSize(address, kTextWidth), S::accent)));
  S::rect(root, "Rule", kTextX, 820, kTextWidth, 4, S::panelRaised).raycastTarget = false;
  // Empty until a presence answer brings a count; HouseScreen::fillJoin writes it and clears it
  // again when there is none.
  view.phones = &centred(bold(S::label(root, "Phones", "", kTextX, 850, kTextWidth, 110, 64)));
}

// Makes a card w wide and w + 150 high: a square picture inset by 20, then the title, which starts
// 10 below it. The box is centred because HouseScreen scales slot.rect when a clue arrives, and
// the card should grow from its middle.
void buildClueSlot(Object& parent, HouseView::ClueSlot& slot, std::size_t index, float x, float top, float w) {
  Object& card = S::centredBox(parent, "Clue" + std::to_string(index), x, top, w, w + 150);
  card.addComponent<Image>().color = S::panel;
  slot.root = &card;
  slot.rect = card.getComponent<RectTransform>();
  slot.picture = &picture(card, "Picture", 20, 20, w - 40, w - 40);
  slot.title = &centred(bold(S::label(card, "Title", "", 20, w - 10, w - 40, 150, 36, S::ink, Text::Align::Center)));
  card.setActive(false);
}

// A child of the clues panel, so it disappears with that panel whatever its own flag says. The
// nearly opaque backdrop fills the panel, and HouseScreen::fillClues switches the whole banner by
// the show's Wait flag.
void buildWaitBanner(Object& panel, HouseView::CluesPanel& view) {
  Object& wait = S::fill(panel, "WaitPanel");
  wait.addComponent<Image>().color = S::background.withAlpha(0.92f);
  Object& card = S::box(wait, "Card", 360, 250, 1200, 580);
  card.addComponent<Image>().color = S::panel;
  S::rect(card, "Rule", 0, 0, 1200, 12, S::accent).raycastTarget = false;
  S::label(card, "Title", kWaitPanelTitle, 40, 70, 1120, 130, 110, S::accent, Text::Align::Center);
  S::label(card, "Text", kWaitPanelMessage, 60, 250, 1080, 260, 64, S::ink, Text::Align::Center);
  view.wait = &wait;
  wait.setActive(false);
}

void buildClues(Object& canvas, HouseView::CluesPanel& view) {
  view.root = &panelRoot(canvas, "CluesPanel");
  Object& root = *view.root;
  bold(S::label(root, "Kicker", HouseTexts::kCluesKicker, kMargin, 90, kContentWidth, 70, 44, S::accent));
  // Aligned to its right edge at 500, so more digits grow to the left and the gap of 40 to the
  // caption at 540 stays the same.
  view.count = &centred(bold(S::label(root, "Count", "0", kMargin, 150, 380, 250, 220, S::accent, Text::Align::End)));
  view.caption =
      &centred(bold(S::label(root, "Caption", HouseTexts::cluesFound(0), kMargin + 420, 170, 1260, 110, 80)));
  S::label(root, "Hint", HouseTexts::kCluesHint, kMargin + 420, 290, 1260, 110, 44, S::muted);

  constexpr float kGap = 40.0f;
  // n slots and the n - 1 gaps between them fill the content width exactly, so a change of
  // kLatestClues resizes the cards and keeps the margins.
  constexpr float kSlot = (kContentWidth - (HouseView::kLatestClues - 1) * kGap) / HouseView::kLatestClues;
  for (std::size_t i = 0; i < view.latest.size(); ++i) {
    buildClueSlot(root, view.latest[i], i, kMargin + static_cast<float>(i) * (kSlot + kGap), 450, kSlot);
  }
  // Built after the slots, since it has to cover them.
  buildWaitBanner(root, view);
}

// Index must be 0 or 1: the side colours and the two-column layout go no further. Card 0 starts at
// 120 and card 1 at 120 + 800 + 80 = 1000, ending at 1800, the right margin.
void buildOptionCard(Object& parent, HouseView::OptionCard& card, std::size_t index) {
  constexpr float kCardWidth = 800.0f, kGap = kContentWidth - 2 * kCardWidth;
  const float x = kMargin + static_cast<float>(index) * (kCardWidth + kGap);
  const std::string n = std::to_string(index);
  S::rect(parent, "Frame" + n, x, 320, kCardWidth, 430, kSideColors[index]).raycastTarget = false;
  // Inset by 8 on each side of the frame, so that the frame shows as a coloured border.
  S::rect(parent, "Card" + n, x + 8, 328, kCardWidth - 16, 414, S::panel).raycastTarget = false;
  card.picture = &picture(parent, "Picture" + n, x + 24, 355, 360, 360);
  card.name = &centred(bold(S::label(parent, "Name" + n, "", x + 400, 345, kCardWidth - 420, 380, 56, S::ink,
                                     Text::Align::Center)));
  S::rect(parent, "Track" + n, x, 790, kCardWidth, 130, S::panelRaised).raycastTarget = false;
  card.bar = &S::rect(parent, "Bar" + n, x, 790, kCardWidth, 130, kSideColors[index]);
  // A filled image is cut by fillAmount, so HouseScreen moves the bar without resizing it. The
  // start at one half agrees with the "50%" label and with the reset for a new vote group.
  card.bar->type = Image::Type::Filled;
  card.bar->fillAmount = 0.5f;
  card.bar->raycastTarget = false;
  card.percent =
      &centred(bold(S::label(parent, "Percentage" + n, "50%", x + 20, 790, kCardWidth - 40, 130, 96, S::ink,
                             Text::Align::End)));
}

void buildVote(Object& canvas, HouseView::VotePanel& view) {
  view.root = &panelRoot(canvas, "VotePanel");
  Object& root = *view.root;
  bold(S::label(root, "Kicker", HouseTexts::kVoteKicker, kMargin, 45, kContentWidth, 60, 44, S::accent,
                Text::Align::Center));
  // Room for a question of two lines above the cards.
  view.question = &centred(bold(S::label(root, "Question", "", kMargin, 110, kContentWidth, 195, 64, S::ink,
                                         Text::Align::Center)));
  for (std::size_t i = 0; i < view.options.size(); ++i) buildOptionCard(root, view.options[i], i);
  view.counts = &centred(S::label(root, "Counts", "", kMargin, 950, kContentWidth, 90, 52, S::muted, Text::Align::Center));
}

void buildReveal(Object& canvas, HouseView::RevealPanel& view) {
  view.root = &panelRoot(canvas, "RevealPanel");
  Object& root = *view.root;
  view.kicker = &bold(S::label(root, "Kicker", HouseTexts::kRevealKicker, kMargin, 60, kContentWidth, 90, 72, S::accent,
                               Text::Align::Center));
  constexpr float kCard = 560.0f, kCardX = (kHouseWidth - kCard) / 2;
  // Centred for the same reason as the clue cards: the reveal scales it up from its middle.
  Object& card = S::centredBox(root, "Winner", kCardX, 180, kCard, kCard);
  view.card = card.getComponent<RectTransform>();
  // No colour is set here, because it depends on the winner; HouseScreen::fillReveal gives it.
  view.frame = &card.addComponent<Image>();
  view.frame->raycastTarget = false;
  S::rect(card, "Card", 12, 12, kCard - 24, kCard - 24, S::panel).raycastTarget = false;
  view.picture = &picture(card, "Picture", 30, 30, kCard - 60, kCard - 60);
  view.name = &centred(bold(S::label(root, "Name", "", kMargin, 770, kContentWidth, 130, 100, S::ink, Text::Align::Center)));
  view.line = &centred(S::label(root, "Line", "", kMargin, 910, kContentWidth, 100, 60, S::muted, Text::Align::Center));
}

// Small and in a corner: the last picture stays readable for the hall.
void buildAwayNotice(Object& canvas, HouseView& view) {
  // Hangs on the canvas and not on a panel, so it can appear whichever panel is up.
  Object& notice = S::box(canvas, "AwayNotice", kHouseWidth - 620, kHouseHeight - 74, 590, 50);
  notice.addComponent<Image>().color = S::panel.withAlpha(0.85f);
  S::rect(notice, "Light", 18, 17, 16, 16, Color::rgb(222, 160, 60)).raycastTarget = false;
  S::label(notice, "Text", HouseTexts::kServerAway, 48, 0, 530, 50, 28, S::muted).vertical = Text::Align::Center;
  view.awayNotice = &notice;
  notice.setActive(false);
}

// Also outside the panels, so the rule and the name stay in place when the panel changes.
void buildBrand(Object& canvas) {
  S::rect(canvas, "Rule", 0, 0, kHouseWidth, 10, S::accent).raycastTarget = false;
  S::label(canvas, "Brand", "<b>ZEVARINTE</b>", 30, kHouseHeight - 66, 400, 44, 28, S::muted).vertical =
      Text::Align::Center;
}

// Puts server manager and poll on one object, so the poll's raw Server pointer refers to a
// neighbour with the same lifetime. The fields are set right after the components are added, in
// time for Start, which runs in a frame.
HousePoll& buildPoll(World& world, const HouseSceneSetup& setup) {
  Object& host = world.createObject("ServerManager");
  auto& server = host.addComponent<ServerManager>();
  server.ServerData = setup.serverData;
  server.PollOnStart = false;  // the house asks for everything at once, below
  auto& poll = host.addComponent<HousePoll>();
  poll.Server = &server;
  poll.ServerData = setup.serverData;
  poll.AnswerLimit = setup.answerLimit;
  return poll;
}

}  // namespace

// The screen's ServerData, View and Poll must be filled before the next frame, when its Start
// shows the first panel from them.
HouseScreen& buildHouseScene(World& world, const HouseSceneSetup& setup) {
  Object& canvas = world.createObject("HouseCanvas");
  canvas.addComponent<Canvas>(Vector2{kHouseWidth, kHouseHeight});
  canvas.addComponent<Image>().color = S::background;
  auto& screen = canvas.addComponent<HouseScreen>();
  screen.ServerData = setup.serverData;
  buildJoin(canvas, screen.View.join, setup.joinUrl);
  buildClues(canvas, screen.View.clues);
  buildVote(canvas, screen.View.vote);
  buildReveal(canvas, screen.View.reveal);
  buildBrand(canvas);
  buildAwayNotice(canvas, screen.View);

  HousePoll& poll = buildPoll(world, setup);
  screen.Poll = &poll;
  // Screen and poll live under different root objects, so either may be destroyed first. The Ref
  // lets the callback test whether the screen is still there, which a plain reference could not.
  Ref<HouseScreen> target(screen);
  poll.onRead = [target] {
    if (target) target->OnRead();
  };
  return screen;
}

}  // namespace zv
