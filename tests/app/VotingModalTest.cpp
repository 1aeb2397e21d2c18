/*
 * Drives the voting modal inside a running world whose clock is moved by hand and whose server
 * answers are written out as JSON. The fixture opens the modal through the screen manager; a test
 * then answers the waiting requests, advances the world and reads the labels, the fades, the log
 * and the requests sent. Those requests gather in a list that takeSent() hands over and empties,
 * so a test calls it just before the step whose requests it wants to judge. Votes and their
 * delivery live in the shared data, which some tests set directly to put the modal in a given
 * state.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CompanionScreensFixture.h"
#include "app/screens/VotingModal.h"
#include "platform/sdl/Texture.h"
#include "ui/Button.h"
#include "ui/FadeGroup.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace zv {
namespace {

// One step of a 60 Hz screen. Several tests stop a frame short of a deadline and then take this
// single step, which pins a duration to one frame.
constexpr double kFrame = 1.0 / 60.0;

class VotingModalTest : public test::CompanionScreensFixture {
 protected:
  // Anything sent during these four seconds is still in the list when a test body starts, so a
  // test that compares the list exactly has to empty it first.
  VotingModalTest() : manager(start(GameScreens::StartScreen)) { world.runFor(4.0); }  // past the splash

  // Goes through the manager, as the app does, and then takes the modal back from it with its own
  // type. The reference is good only while the modal lives; a test that expects it to close holds
  // a Ref instead, which turns false once the object is gone.
  VotingModal& open(std::int32_t group) {
    manager.OpenModal(ModalScreens::VotingModal, group);
    auto* modal = dynamic_cast<VotingModal*>(manager.currentModal.get());
    EXPECT_NE(modal, nullptr);
    return *modal;
  }
  // A label that is not set reads as "(none)", so it fails a comparison with a readable message
  // instead of crashing the test.
  std::string text(const Ref<RichTextLabel>& label) const { return label ? label->text : "(none)"; }

  // The status answer the server gives, through the server manager's own poll request.
  void serverSays(const std::string& status) {
    // The request has to come first, because answerAll replies to what is waiting. It gives the
    // same body to each waiting request, so a pending vote poll gets this status answer too.
    serverManager->OnServerStatusRequest();
    answerAll(R"({"STATUS":"OK","VALUE":")" + status + R"("})");
  }

  ScreenManager& manager;
};

TEST_F(VotingModalTest, OpensOnItsGroupAsksEverySecondAndShowsTheCountsOfThePreviousAnswer) {
  takeSent();
  VotingModal& modal = open(0);
  const VotingGroup& group = data->VotingGroup[0];
  EXPECT_EQ(takeSent(), std::vector<std::string>{url("get_votes&id=0")}) << "asked at once, on opening";
  EXPECT_EQ(vibrator->count(), 1);
  EXPECT_EQ(text(modal.VoteQuestionLabel), group.Question);
  EXPECT_EQ(text(modal.VoteElements[0].Name), group.Element[0].VotableName);
  EXPECT_EQ(text(modal.VoteElements[1].Name), group.Element[1].VotableName);
  EXPECT_EQ(modal.VoteElements[0].Sprite->sprite, world.assets().load<Texture>(group.Element[0].VotableSprite));
  EXPECT_EQ(text(modal.VoteElements[0].VotePercentageLabel), "50%");
  EXPECT_EQ(modal.SelectTextCG->alpha, 1.0f);
  EXPECT_EQ(modal.VotingPanelCG->alpha, 0.0f);

  answerAll(R"({"STATUS":"OK","VOTES":{"voto1_duca":3,"voto1_rigoletto":1}})");
  EXPECT_EQ(group.Element[0].Result, 3);
  EXPECT_EQ(text(modal.VoteElements[0].VotePercentageLabel), "50%") << "shown by the next cycle";
  // Stops just short of the second poll, so that the next single frame has to be the one that
  // sends it.
  world.runFor(1.0 - 2 * kFrame);
  EXPECT_TRUE(takeSent().empty());
  world.advance(kFrame);
  EXPECT_EQ(takeSent(), std::vector<std::string>{url("get_votes&id=0")}) << "one second after the first";
  // One is added to each count before sharing out: 3 and 1 become 4 and 2 of 6, shown as 67% and
  // 33%.
  EXPECT_EQ(text(modal.VoteElements[0].VotePercentageLabel), "67%");
  EXPECT_EQ(text(modal.VoteElements[1].VotePercentageLabel), "33%");
  world.runFor(0.2);
  // The bar takes the exact share, 4/6, and not the rounded 0.67 of its label.
  EXPECT_NEAR(modal.VoteElements[0].VoteBarImage->fillAmount, 4.0f / 6, 1e-6) << "the bars fill in 0.1 s";
  EXPECT_NEAR(modal.VoteElements[1].VoteBarImage->fillAmount, 2.0f / 6, 1e-6);
}

// The vote shows as cast only once the server has counted it: until then the chosen button says
// it is being sent and the results stay hidden.
TEST_F(VotingModalTest, OneTapSendsOneVoteForThatOptionAndShowsItCastOnlyOnceCounted) {
  // Puts the server on group 0's vote before the modal opens; once the status has moved on, a tap
  // would send nothing.
  serverSays("VOTING1");
  VotingModal& modal = open(0);
  world.runFor(0.6);  // the bounce is over
  answerAll(R"({"STATUS":"OK","VOTES":{}})");
  takeSent();
  // The same button twice, then the other one: a double tap and a change of mind must both leave
  // the first vote as the one sent.
  tap("VoteOption1");
  world.advance(kFrame);
  tap("VoteOption1");
  tap("VoteOption0");
  world.runFor(0.1);
  std::size_t votes = 0;
  for (const auto& sent : takeSent()) {
    // The modal's polls land in the same list, so the votes are picked out by their command before
    // they are counted.
    if (sent.find("increment_data") != std::string::npos) {
      ++votes;
      EXPECT_EQ(sent, url("increment_data&key=voto1_rigoletto"));
    }
  }
  EXPECT_EQ(votes, 1u);
  EXPECT_TRUE(log->contains(LogLevel::Info, "vote voto1_rigoletto"));
  EXPECT_FALSE(log->contains(LogLevel::Info, "vote voto1_duca"));
  EXPECT_FALSE(modal.VoteElements[0].Button->isInteractable());
  EXPECT_FALSE(modal.VoteElements[1].Button->isInteractable());
  EXPECT_EQ(modal.VoteElements[1].ButtonCaption->text, VotingModal::SendingCaption);
  EXPECT_EQ(modal.VoteElements[0].ButtonCaption->text, "Vota");
  EXPECT_EQ(text(modal.PromptLabel), VotingModal::SendingText);
  // The answer is held back for a full second, longer than the half second the prompt needs to go
  // once the vote is counted. A fade started too early would therefore show here.
  world.runFor(1.0);
  EXPECT_EQ(modal.SelectTextCG->alpha, 1.0f) << "not counted yet: no thanks, no results";

  answerAll(R"({"STATUS":"OK"})");  // the vote's answer (and the poll's)
  world.advance(kFrame);
  EXPECT_EQ(modal.VoteElements[1].ButtonCaption->text, VotingModal::VotedCaption);
  world.runFor(0.5);
  EXPECT_EQ(modal.SelectTextCG->alpha, 0.0f);
  EXPECT_LT(modal.VotingPanelCG->alpha, 1.0f) << "the results fade in after the prompt has gone";
  world.runFor(0.5);
  EXPECT_EQ(modal.VotingPanelCG->alpha, 1.0f);
  EXPECT_EQ(text(modal.VoteElements[1].VoteBarName), data->VotingGroup[0].Element[1].VotableName)
      << "each bar says whose it is";
}

TEST_F(VotingModalTest, AVoteOnItsWaySaysWhenThePhoneIsOfflineAndWhenItWasNotCounted) {
  serverSays("VOTING1");
  VotingModal& modal = open(0);
  world.runFor(0.6);
  tap("VoteOption0");
  world.advance(kFrame);
  // The state is written straight into the shared data, with no request involved. The modal has to
  // notice each change within one frame, in both directions: offline, back online, then refused.
  data->ServerUnreachable = true;
  world.advance(kFrame);
  EXPECT_EQ(text(modal.PromptLabel), VotingModal::SendingOfflineText);
  data->ServerUnreachable = false;
  world.advance(kFrame);
  EXPECT_EQ(text(modal.PromptLabel), VotingModal::SendingText);
  // OwnVotes is indexed by vote group, so entry 0 belongs to the modal opened above. A refused
  // vote changes the texts but must not uncover the results.
  data->OwnVotes[0].State = OwnVote::Delivery::Undelivered;  // the server refused it
  world.advance(kFrame);
  EXPECT_EQ(text(modal.PromptLabel), VotingModal::UndeliveredText);
  EXPECT_EQ(modal.VoteElements[0].ButtonCaption->text, VotingModal::UndeliveredCaption);
  EXPECT_EQ(modal.SelectTextCG->alpha, 1.0f);
}

// Opened again on a vote this phone already cast (after a restart, or a blip of the status), the
// modal shows that vote as it stands and lets nothing more be sent.
TEST_F(VotingModalTest, OpenedOnAVoteAlreadyCastItShowsThatVoteAndSendsNothing) {
  serverSays("VOTING1");
  // The vote is in place before the modal opens, as it would be after a restart. Its key is the
  // first option's, so button 0 has to carry the voted caption.
  data->OwnVotes[0] = {"voto1_duca", OwnVote::Delivery::Counted};
  VotingModal& modal = open(0);
  world.runFor(1.2);
  EXPECT_FALSE(modal.VoteElements[1].Button->isInteractable());
  EXPECT_EQ(modal.VoteElements[0].ButtonCaption->text, VotingModal::VotedCaption);
  EXPECT_EQ(modal.VotingPanelCG->alpha, 1.0f);
  takeSent();
  // Calls the modal directly, past the disabled button, so that its own refusal of a second vote
  // is tested and not just the button's state.
  modal.SubmitVote(1);
  for (const auto& sent : takeSent()) EXPECT_EQ(sent.find("increment_data"), std::string::npos);
}

TEST_F(VotingModalTest, TheFourthVotingStatusAsksForAndShowsGroupThree) {
  // Statuses count from 1 and groups from 0: Voting4 is group 3, and the id in the request is the
  // group's number.
  const auto group = votingGroupFor(ServerStatus::Voting4);
  ASSERT_TRUE(group.has_value());
  takeSent();
  VotingModal& modal = open(*group);
  EXPECT_EQ(modal.groupIndex(), 3);
  EXPECT_EQ(takeSent(), std::vector<std::string>{url("get_votes&id=3")});
  EXPECT_EQ(text(modal.VoteQuestionLabel), data->VotingGroup[3].Question);
  EXPECT_EQ(text(modal.VoteElements[1].Name), data->VotingGroup[3].Element[1].VotableName);
  world.runFor(0.6);
  tap("VoteOption0");
  EXPECT_TRUE(log->contains(LogLevel::Info, "vote " + data->VotingGroup[3].Element[0].VotableDBField));
}

// The vote follows the status, not a single "OK": a phone that missed the "OK" (offline for those
// seconds) closes the vote on whatever status comes next, and a tap then sends nothing.
TEST_F(VotingModalTest, ClosesInAFifthOfASecondAsSoonAsTheStatusIsNoLongerItsVote) {
  // VOTING2 is in the list because another group's vote must close this one just as a status with
  // no vote does.
  for (const char* next : {"OK", "IN_PROGRESS", "VOTING2", "INVESTIGATION1", "ERROR"}) {
    SCOPED_TRACE(next);
    serverSays("VOTING1");
    Ref<ModalScreen> modal(&open(0));
    world.runFor(0.6);
    // The same status a second time is no change, and the modal must outlast it.
    serverSays("VOTING1");
    world.runFor(0.5);
    EXPECT_TRUE(modal) << "its own vote keeps it open";
    serverSays(next);
    // The modal has 0.2 s, 12 frames, to shrink. The loop below stops after 11 of them, its 1e-9
    // keeping rounding in the summed time from adding a twelfth, and the single step after it must
    // then remove the modal.
    const double closingAt = world.time();
    // Drops the polls sent while the vote was still open, so that a get_votes found later can only
    // come from after the status changed.
    takeSent();
    tap("VoteOption0");  // too late: the vote is over
    while (world.time() - closingAt < 0.2 - kFrame - 1e-9) world.advance(kFrame);
    EXPECT_TRUE(modal) << "still shrinking";
    world.advance(kFrame);
    EXPECT_FALSE(modal);
    world.runFor(2.0);
    for (const auto& sent : takeSent()) {
      EXPECT_EQ(sent.find("get_votes"), std::string::npos) << "its poll ended";
      EXPECT_EQ(sent.find("increment_data"), std::string::npos) << "a tap on a closed vote sends nothing";
    }
    EXPECT_TRUE(log->contains(LogLevel::Info, "vote voto1_duca not sent: the vote is closed"));
    // Answers whatever is still waiting, so that the next round does not start with a reply owed
    // from this one.
    answerAll(R"({"STATUS":"OK"})");
  }
}

// The alert's button brings the investigation screen while a vote is still open: the vote stays
// on top, and a finger on its button reaches it.
TEST_F(VotingModalTest, AScreenShownWhileTheVoteIsOpenGoesUnderIt) {
  serverSays("VOTING1");
  VotingModal& modal = open(0);
  world.runFor(0.6);
  manager.ChangeScreen(GameScreens::InvestigationScreen);
  world.runFor(0.5);
  ASSERT_TRUE(manager.currentScreen);
  EXPECT_EQ(manager.currentScreen->screenType, GameScreens::InvestigationScreen);
  // A lower sibling index lies underneath. The new screen arrives after the modal and must still
  // be placed below it, or it would take the tap.
  EXPECT_LT(manager.currentScreen->object().siblingIndex(), modal.object().siblingIndex());
  takeSent();
  tap("VoteOption0");
  bool voted = false;
  for (const auto& sent : takeSent()) voted |= sent == url("increment_data&key=voto1_duca");
  EXPECT_TRUE(voted) << "the tap reached the vote, not the camera screen";
}

TEST_F(VotingModalTest, AGroupTheVotingDataLacksIsLoggedAndTheModalClosesItself) {
  // One number below the range and two past its end. The modal object is still created, so open()
  // can return it, and it has to be gone one frame later.
  for (std::int32_t group : {-1, 5, 1000}) {
    SCOPED_TRACE(group);
    // Emptied in each round, so that the error found below names this group and not an earlier
    // one.
    log->clear();
    takeSent();
    Ref<ModalScreen> modal(&open(group));
    world.advance(kFrame);
    EXPECT_FALSE(modal);
    EXPECT_TRUE(log->contains(LogLevel::Error, "no vote group " + std::to_string(group)));
    EXPECT_FALSE(log->contains(LogLevel::Info, "modal VotingModal opened")) << "it never opened";
    EXPECT_TRUE(takeSent().empty());
  }
  // A vote that opens properly vibrates once; three failed openings together must not do so at
  // all.
  EXPECT_EQ(vibrator->count(), 0);
}

}  // namespace
}  // namespace zv
