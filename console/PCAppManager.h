#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/AnswerLimit.h"
#include "console/AudiencePresence.h"
#include "console/Branch.h"
#include "console/ClueJingle.h"
#include "console/ConsoleView.h"
#include "console/ItemsPoll.h"
#include "console/ServerLink.h"
#include "console/ShowTransport.h"
#include "console/Timecodes.h"
#include "console/WaitFlagKeeper.h"
#include "console/VotingUIElements.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "shared/GameEvent.h"
#include "shared/GameIntEvent.h"
#include "shared/GameStringEvent.h"
#include "shared/ServerData.h"

namespace zv {

class AudioClip;
class AudioPlayer;
class Button;
class Object;
class ServerManager;
class Slider;

// The show console: plays the show track along the cue sheet, derives the show status from the
// play position once a second and writes it to the server, jumps to the branch a finished vote
// chose, shows the vote counts, and plays a jingle and the clue's audio for each new clue while
// the server's wait flag holds the phones. Needs the world's HttpClient.
// It keeps the operations and routines the scene binds and ties its helpers together: the
// transport (ShowTransport), the timeline (TimelineBuilder), the status and vote rules
// (StatusRules), the items answers and clue set (ItemsPoll), the clue jingle (ClueJingle), the wait
// flag (WaitFlagKeeper) and the count rows (VoteDisplay); its requests go through the scene's
// ServerManager.
class PCAppManager : public Component {
 public:
  // Configuration, set by the scene.
  std::shared_ptr<zv::ServerData> ServerData;
  std::shared_ptr<zv::Timecodes> Timecodes;
  Ref<Object> TimelineGO;
  std::string TimelineElementGO;  // template path
  std::shared_ptr<AudioPlayer> ShowAudioPlayer;
  Ref<zv::Slider> Slider;
  Ref<Button> PlayButton;
  Ref<Button> PauseButton;
  std::shared_ptr<GameStringEvent> OnServerChangeStatus;
  bool IsSliderUpdating = true;
  std::shared_ptr<AudioClip> ClueAcquiredJingle;
  std::vector<zv::VotingUIElements> VotingUIElements;
  std::shared_ptr<GameEvent> OnServerStartWaitingForAudio;
  std::shared_ptr<GameEvent> OnServerStopWaitingForAudio;
  std::shared_ptr<GameIntEvent> OnServerVotesRequest;
  // The scene's server manager: the console's own requests go out through it, and the counts
  // that decide a vote are written into the show state through it, as every other count.
  Ref<ServerManager> Server;

  // Seconds of the console's clock. A finished vote is decided on counts asked for when it ends;
  // past this without an answer, on the last counts known. The console's own items query gives
  // up after it too: a server that accepts and never answers is then told of within seconds, and
  // its queries do not pile up.
  double AnswerLimit = kAnswerLimitSeconds;
  // On a virtual clock every frame time is exact, so status ticks a whole second apart would land
  // exactly on the whole-second cue boundaries (each derived as "OK") whenever the play position
  // started on a whole second. A live tick falls anywhere within the second: on a virtual clock
  // the schedule after the start-up tick is set this much later, so its ticks fall between whole
  // seconds too.
  static constexpr double kVirtualTickPhase = 0.37;
  // The phones close their vote only when they read "OK", once a second: after a vote's jump the
  // status written stays "OK" for this many seconds (so until the second tick after it), although
  // the show plays its branch meanwhile. Written for a moment only, many phones never read it,
  // keep the vote open, and no later vote can open on them.
  static constexpr double kOkHeldAfterVote = 1.5;

  // Run-time state.
  std::optional<std::string> prevServerStatus;
  std::optional<std::string> serverStatus;
  std::map<Branch, float> Branches;

  // Transport.
  float GetClipTime() const;
  void SetClipTime(float t);
  void SetClipPercentage(float p);
  void SetClipPercentageBasedOnSliderValue();
  void SetSliderAndClipTime(float t);
  void SetSliderBasedOnTime();
  void RewindNSeconds(int s);
  void SetSliderUpdatingValue(bool v);
  // The Play and Pause buttons' actions, and the space bar's.
  void Play();
  void Pause();
  void TogglePlayPause();

  // Timeline.
  void MakeTimelineElements();
  void MakeTimelineElement(const Timecode& tc, float start, float end, const std::string& name);

  // Status and branching.
  std::string ServerStatusBasedOnTime() const;
  bool FirstVoteDucaWins() const;
  bool SecondVoteDucaWins() const;
  bool ThirdVoteDucaWins() const;
  void BranchIfVotingEnds();
  void ApplyEndOfTrackRules();

  // Server sync, votes and the clue jingle.
  Routine SendServerData();
  // One status tick: derive the status, decide a vote that just ended, write the status.
  void statusTick();
  Routine Poll();
  Routine GetRequest(std::string uri);
  // Asks how many phones are online and have voted; the panel shows it.
  Routine AskPresence();
  // Asks for the counts of the vote that just ended and takes its branch.
  Routine DecideVote(BranchingVote vote);
  void UpdateScoreValues();
  // The operator's control: clears the server's wait flag, which holds every phone's scanning.
  void ClearWaitFlag();
  // The same on the way out: a console closed during a jingle must not leave the phones held.
  void ClearWaitFlagOnExit();
  // Whether a jingle sequence is running, from its raise of the wait to its clear.
  bool clueSequenceRunning() const { return waitFlag_.sequenceRunning(); }

  const ServerLink& serverLink() const { return items_.link(); }
  // The items answers: the latest one and the clues the audience holds.
  const ItemsPoll& items() const { return items_; }
  ItemsPoll& items() { return items_; }
  const ClueJingle& jingle() const { return jingle_; }
  // The cue under the play position, if any.
  std::optional<std::size_t> currentCue() const;
  // What the operator's panel shows, at this moment.
  ConsoleView view() const;

 protected:
  void Start() override;
  void Update() override;

 private:
  ShowTransport transport() const;
  void jumpTo(Branch branch, const std::string& why);
  void writeStatus();
  void startJingle(std::int32_t id);
  void clearWait();

  ItemsPoll items_;
  ClueJingle jingle_;
  WaitFlagKeeper waitFlag_;
  bool audioLost_ = false;
  std::optional<AudiencePresence> presence_;
  double okHeldUntil_ = -1.0;
};

}  // namespace zv
