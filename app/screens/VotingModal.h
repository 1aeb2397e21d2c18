#pragma once
#include <any>
#include <array>
#include <cstdint>
#include <memory>

#include "app/ModalScreen.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace zv {

class Button;
class FadeGroup;
class GameIntEvent;
class GameStringEvent;
class Image;
class RectTransform;
class RichTextLabel;
class ServerData;

// One option's slot in the vote modal.
struct VoteElement {
  Ref<zv::Button> Button;
  Ref<Image> Sprite;
  Ref<RichTextLabel> Name;
  Ref<Image> VoteBarImage;  // filled; fill amount 0..1
  Ref<RichTextLabel> VotePercentageLabel;
};

// The two-option vote: the user taps one option once, the vote is sent, and the running result of
// the whole audience shows as two bars, refreshed every second until the show closes the vote
// (status Ok). Talks to the server only through channels.
class VotingModal : public ModalScreen {
 public:
  std::shared_ptr<zv::ServerData> ServerData;
  std::shared_ptr<GameIntEvent> OnServerVotesRequest;
  std::shared_ptr<GameStringEvent> OnServerVoteForName;
  Ref<RichTextLabel> VoteQuestionLabel;
  Ref<RectTransform> VoteModalRT;
  std::array<VoteElement, 2> VoteElements;
  Ref<FadeGroup> SelectTextCG;
  Ref<FadeGroup> VotingPanelCG;

  // Takes the vote group's index, a std::int32_t.
  void SetObjectData(std::any data) override;
  // A group the voting data lacks is logged as an error and the modal closes itself at once.
  void EnterScreen() override;
  void LeaveScreen() override {}

  // On the chosen option's disabled button.
  static constexpr const char* VotedCaption = "✓ Votato";

  void SubmitVote(std::int32_t id);
  void CloseModal();
  void OnServerStatusChanged();
  void AssignVotingData();
  void CalculatePercentages(std::int64_t a, std::int64_t b);
  Routine PollServerForVotes();

  std::int32_t groupIndex() const { return votingId; }

 private:
  bool hasGroup() const;
  // A vote this phone cast before a restart: the modal shows it as cast, and sends nothing.
  void ShowVoteCast(std::int32_t option);

  std::int32_t votingId = 0;
};

}  // namespace zv
