#pragma once
#include <any>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/ModalScreen.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace zv {

class Button;
class FadeGroup;
class GameIntEvent;
class GameStringEvent;
class Image;
class RawImage;
class RectTransform;
class SeatScanner;
class RichTextLabel;
class ServerData;
class Text;
struct OwnVote;

// One option's slot in the vote modal.
struct VoteElement {
  Ref<zv::Button> Button;
  Ref<Image> Sprite;
  Ref<RichTextLabel> Name;
  Ref<Image> VoteBarImage;  // filled; fill amount 0..1
  Ref<RichTextLabel> VotePercentageLabel;
  Ref<zv::Text> ButtonCaption;  // "Vota", then what became of the vote
  Ref<RichTextLabel> VoteBarName;  // the option's name on its result bar
};

// The two-option vote: the user taps one option once, the vote is sent, and the running result of
// the whole audience shows as two bars, refreshed every second until the show closes the vote.
// It follows the status: it closes as soon as the status is no longer its vote, and a tap then
// sends nothing. A vote shows as cast only once the server counted it (ServerData.OwnVotes):
// until then the modal says it is being sent, and, offline, that it will go when the connection
// is back. Talks to the server only through channels.
class VotingModal : public ModalScreen {
 public:
  std::shared_ptr<zv::ServerData> ServerData;
  std::shared_ptr<GameIntEvent> OnServerVotesRequest;
  std::shared_ptr<GameStringEvent> OnServerVoteForName;
  // Raised with a seat code scanned from the ticket while the vote waits for one.
  std::shared_ptr<GameStringEvent> OnSeatScanned;
  Ref<RawImage> SeatCameraImage;  // over the options while the vote waits for the seat's code
  Ref<RichTextLabel> VoteQuestionLabel;
  Ref<RectTransform> VoteModalRT;
  std::array<VoteElement, 2> VoteElements;
  Ref<FadeGroup> SelectTextCG;
  Ref<FadeGroup> VotingPanelCG;
  Ref<RichTextLabel> PromptLabel;  // inside SelectTextCG: the invitation, then the vote's fate

  // Takes the vote group's index, a std::int32_t.
  void SetObjectData(std::any data) override;
  // A group the voting data lacks is logged as an error and the modal closes itself at once.
  void EnterScreen() override;
  void LeaveScreen() override {}

  VotingModal();
  ~VotingModal() override;

  // On the chosen option's disabled button.
  static constexpr const char* VotedCaption = "✓ Votato";

  void SubmitVote(std::int32_t id);
  void CloseModal();
  void OnServerStatusChanged();
  void AssignVotingData();
  void CalculatePercentages(std::int64_t a, std::int64_t b);
  Routine PollServerForVotes();

  std::int32_t groupIndex() const { return votingId; }
  // The status shows this modal's vote and the modal is not on its way out: taps count.
  bool isOpenVote() const;

  static constexpr const char* PromptText =
      "Tocca <b>Vota</b> sotto la tua scelta.\n<size=42>Hai un solo voto: scegli con cura.</size>";
  static constexpr const char* SendingText = "Invio il tuo voto…";
  static constexpr const char* SendingOfflineText =
      "Connessione persa: il tuo voto partirà appena torna, finché la votazione è aperta.";
  static constexpr const char* UndeliveredText = "Il tuo voto non è arrivato: non è stato contato.";
  static constexpr const char* SeatPromptText =
      "<b>Stasera si vota per posto.</b>\n<size=42>Inquadra il codice QR del tuo biglietto: basta una volta, "
      "poi il tuo voto parte.</size>";
  static constexpr const char* SeatRefusedText =
      "<b>Codice del posto non valido.</b>\n<size=42>Il tuo voto non è stato contato: inquadra di nuovo il "
      "codice QR del tuo biglietto.</size>";
  static constexpr const char* NotASeatText =
      "<b>Questo non è il codice di un posto.</b>\n<size=42>Inquadra il codice QR stampato sul tuo "
      "biglietto.</size>";
  static constexpr const char* NoSeatCameraText =
      "<b>Serve la fotocamera per leggere il tuo posto.</b>\n<size=42>Senza il codice del biglietto il voto "
      "non può essere contato.</size>";
  static constexpr const char* SeatCaption = "Posto?";
  static constexpr const char* SendingCaption = "Invio…";
  static constexpr const char* UndeliveredCaption = "Non arrivato";

 protected:
  void Update() override;

 private:
  bool hasGroup() const;
  const OwnVote* ownVote() const;
  // Shows where this phone's vote stands: the choice, on its way, counted, or lost.
  void showOwnVote();
  void revealResults();
  void rememberCounted(const std::string& key);
  // A vote this phone cast (and saw counted) before a restart: shown as cast; nothing is sent.
  void ShowVoteCast(std::int32_t option);
  bool waitsForSeat() const;
  // While the vote waits for the seat's code: the camera over the options, each code read judged.
  void scanForSeat();
  void stopSeatScan();

  std::unique_ptr<SeatScanner> seatScanner_;
  std::string lastSeatRead_;

  bool resultsShown_ = false;
  int shownState_ = -1;
  bool shownOffline_ = false;

  std::int32_t votingId = 0;
};

}  // namespace zv
