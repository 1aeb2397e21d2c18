/*
 * Builds the vote modal's object tree and hands the VotingModal component a reference to each part
 * it changes later. The build function adds the component first, connects its data and channels,
 * then lays out the panel from top to bottom. The two options and the two result bars come from
 * helpers that fill the same VoteElements slot by index, so index 0 or 1 means the same side
 * throughout. Taps go from a button to SubmitVote, and status changes reach the modal through
 * OnServerStatusChanged. Nothing is built until the registered template is used.
 */
#include "app/screens/VotingModalTemplate.h"

#include <string>

#include "app/screens/SceneAssets.h"
#include "app/screens/ScreenStyle.h"
#include "app/screens/VotingModal.h"
#include "engine/AssetStore.h"
#include "engine/Object.h"
#include "shared/GameEvent.h"
#include "shared/GameIntEvent.h"
#include "shared/GameStringEvent.h"
#include "ui/Button.h"
#include "ui/FadeGroup.h"
#include "ui/Image.h"
#include "ui/RawImage.h"
#include "ui/RectTransform.h"

namespace zv {
namespace {

// Two columns of 440 with margins of 40 put the options at x = 40 and x = 1000 - 40 - 440 = 520,
// which leaves a gap of 40 between them.
constexpr float PanelWidth = 1000.0f;
constexpr float ColumnWidth = 440.0f;
// Indexed by option: the frame, the vote button and the result bar of one side take the same
// entry, which ties a bar to its choice.
constexpr Color sideColors[] = {ScreenStyle::duca, ScreenStyle::rigoletto};

// The index must be 0 or 1, since neither the slot array nor the colour array is checked for
// bounds.
void buildOption(Object& panel, VotingModal& modal, std::int32_t index) {
  const float x = index == 0 ? 40.0f : PanelWidth - 40.0f - ColumnWidth;
  VoteElement& slot = modal.VoteElements[static_cast<std::size_t>(index)];

  // The frame sticks out 6 units on each side of the 440 square and is created before the picture;
  // option 0's frame spans x = 34 to 486.
  ScreenStyle::rect(panel, "Frame" + std::to_string(index), x - 6, 374, ColumnWidth + 12, ColumnWidth + 12,
                    sideColors[index])
      .raycastTarget = false;
  auto& sprite = ScreenStyle::box(panel, "Sprite" + std::to_string(index), x, 380, ColumnWidth, ColumnWidth)
                     .addComponent<Image>();
  sprite.sprite = ScreenStyle::picture(panel, "Textures/App/option_unknown");
  sprite.preserveAspect = true;
  sprite.raycastTarget = false;
  slot.Sprite = &sprite;
  auto& name = ScreenStyle::label(panel, "Name" + std::to_string(index), "", x, 840, ColumnWidth, 120, 50,
                                  ScreenStyle::ink, Text::Align::Center);
  name.fontStyle = FontStyle::Bold;
  name.vertical = Text::Align::Center;
  slot.Name = &name;

  // The caption is fetched below as child 0 of the button's object, so it has to stay the first
  // child for the modal to change its text.
  Button& button = ScreenStyle::button(panel, "VoteOption" + std::to_string(index), "Vota", x, 975, ColumnWidth, 150,
                                       sideColors[index], ScreenStyle::ink, 60);
  Ref<VotingModal> target(modal);
  // The handler holds its own Ref and tests it, so a tap that comes after the modal is gone does
  // nothing. The index is copied because the parameter ends with this call.
  button.onClick.add([target, index] {
    if (target) target->SubmitVote(index);
  });
  slot.Button = &button;
  // The choice stays marked on its disabled button, with what became of it.
  slot.ButtonCaption = button.object().child(0)->getComponent<Text>();
}

void buildResultBar(Object& results, VotingModal& modal, std::int32_t index) {
  // The bars start at 80 and 230; each is 110 high, so 40 units lie between them and the second
  // ends at 340 within the box of 480.
  const float top = 80.0f + index * 150.0f;
  VoteElement& slot = modal.VoteElements[static_cast<std::size_t>(index)];
  // The track has the bar's exact rectangle and is created first, so it shows wherever the bar is
  // not filled.
  ScreenStyle::rect(results, "Track" + std::to_string(index), 40, top, 740, 110, ScreenStyle::panelRaised)
      .raycastTarget = false;
  auto& bar = ScreenStyle::rect(results, "Bar" + std::to_string(index), 40, top, 740, 110, sideColors[index]);
  bar.type = Image::Type::Filled;
  // Half full agrees with the "50%" the label starts with, so bar and number match before the
  // first result comes in.
  bar.fillAmount = 0.5f;
  bar.raycastTarget = false;
  slot.VoteBarImage = &bar;
  // The side's name on its bar: the colours alone do not say which bar is whose.
  auto& barName = ScreenStyle::label(results, "BarName" + std::to_string(index), "", 70, top, 680, 110, 46,
                                     ScreenStyle::ink, Text::Align::Start);
  barName.fontStyle = FontStyle::Bold;
  barName.vertical = Text::Align::Center;
  barName.minFontSize = 30;
  slot.VoteBarName = &barName;
  auto& percent = ScreenStyle::label(results, "Percentage" + std::to_string(index), "50%", 790, top, 170, 110, 68,
                                     ScreenStyle::ink, Text::Align::End);
  percent.fontStyle = FontStyle::Bold;
  percent.vertical = Text::Align::Center;
  slot.VotePercentageLabel = &percent;
}

void build(Object& root) {
  World& world = root.world();
  root.addComponent<RectTransform>().stretch();
  // The component has to exist before the helpers run, since they write into its VoteElements and
  // bind the buttons to it.
  auto& modal = root.addComponent<VotingModal>();
  modal.screenType = ModalScreens::VotingModal;
  modal.ServerData = sceneServerData(world);
  // Channels are found by name, so these strings must match the ones used by whoever listens or
  // raises on the other side.
  modal.OnServerVotesRequest = sceneChannel<GameIntEvent>(world, "OnServerVotesRequest");
  modal.OnServerVoteForName = sceneChannel<GameStringEvent>(world, "OnServerVoteForName");
  modal.OnSeatScanned = sceneChannel<GameStringEvent>(world, "OnSeatScanned");
  callOnSceneEvent(root, "OnServerStatusChanged", modal, &VotingModal::OnServerStatusChanged);

  ScreenStyle::fill(root, "Backdrop").addComponent<Image>().color = ScreenStyle::dimmer;

  // Margins of 40 and 110 centre the panel of 1000 by 1700 on a screen of 1080 by 1920.
  Object& panel = ScreenStyle::centredBox(root, "Panel", 40, 110, PanelWidth, 1700);
  panel.addComponent<Image>().color = ScreenStyle::panel;
  modal.VoteModalRT = panel.getComponent<RectTransform>();
  ScreenStyle::rect(panel, "Rule", 0, 0, PanelWidth, 10, ScreenStyle::accent).raycastTarget = false;
  ScreenStyle::label(panel, "Kicker", "<b>IL PUBBLICO DECIDE</b>", 40, 40, PanelWidth - 80, 60, 40,
                     ScreenStyle::accent, Text::Align::Center);
  auto& question = ScreenStyle::label(panel, "Question", "", 40, 110, PanelWidth - 80, 240, 62, ScreenStyle::ink,
                                      Text::Align::Center);
  question.fontStyle = FontStyle::Bold;
  question.vertical = Text::Align::Center;
  modal.VoteQuestionLabel = &question;

  buildOption(panel, modal, 0);
  buildOption(panel, modal, 1);

  // The camera, over the options, while the vote waits for the ticket's seat code.
  Object& seatCamera = ScreenStyle::box(panel, "SeatCamera", 40, 374, PanelWidth - 80, 760);
  // The box runs from y = 374 to 1134 and so covers the pictures, the names and the buttons, which
  // end at 1125.
  auto& seatPicture = seatCamera.addComponent<RawImage>();
  seatPicture.raycastTarget = false;
  seatPicture.setEnabled(false);  // drawn once the camera delivers its first picture
  modal.SeatCameraImage = &seatPicture;

  // The prompt and the results take up the same rectangle, each in a FadeGroup of its own, so one
  // can fade out while the other fades in.
  Object& prompt = ScreenStyle::box(panel, "Choose", 0, 1180, PanelWidth, 480);
  modal.SelectTextCG = &prompt.addComponent<FadeGroup>();
  modal.PromptLabel = &ScreenStyle::label(prompt, "Prompt", VotingModal::PromptText, 60, 80, PanelWidth - 120, 300, 54,
                                          ScreenStyle::ink, Text::Align::Center);

  Object& results = ScreenStyle::box(panel, "Results", 0, 1180, PanelWidth, 480);
  auto& resultsGroup = results.addComponent<FadeGroup>();
  // Starts invisible, as the prompt holds this place until there is a result to show.
  resultsGroup.alpha = 0.0f;
  modal.VotingPanelCG = &resultsGroup;
  ScreenStyle::label(results, "Caption", "Grazie! Ecco come sta votando la sala:", 40, 10, PanelWidth - 80, 60, 42,
                     ScreenStyle::muted, Text::Align::Center);
  buildResultBar(results, modal, 0);
  buildResultBar(results, modal, 1);
}

}  // namespace

void registerVotingModalTemplate(AssetStore& assets) { assets.registerTemplate("ModalScreens/VotingModal", build); }

}  // namespace zv
