/*
 * Starts from one hand-made ShowRecord in which everything agrees, spoils it in small ways and
 * looks at which of checkShow's checks then fail, by name. Many fields of the record repeat each
 * other, such as votes per phone, votes in all, the server's counts and the jumps, so a change to
 * one often needs a matching change elsewhere to keep the other checks passing. gtest builds a new
 * fixture for each test, so edits to the record do not reach the next test. The last test hands
 * the record and the check results to reportText and looks for lines in the text.
 */
#include <gtest/gtest.h>

#include <functional>

#include "rehearse/Checks.h"
#include "rehearse/Report.h"
#include "shared/VotingFile.h"

namespace zv::rehearse {
namespace {

// A consistent show: VOTING1 won by the Duca and VOTING2 tied; clue 3 and 20 found and jingled.
struct ChecksTest : ::testing::Test {
  std::vector<VotingGroup> groups = loadVotingFile(defaultVotingFile());
  // The lambda is called on the spot, so each fixture starts with its own complete record.
  ShowRecord record = [] {
    ShowRecord r;
    r.showEnded = true;
    r.statuses = {"IN_PROGRESS", "INVESTIGATION1", "VOTING1", "OK", "IN_PROGRESS", "VOTING2", "OK", "INVESTIGATION2"};
    // The last two numbers are the Duca's and Rigoletto's counts and have to equal serverVotes
    // below. VOTING1 is 3 to 1 for the Duca; VOTING2 is 2 to 2, and a tie goes to Rigoletto's
    // branch.
    r.jumps = {{"VOTING1", "FirstBranchDuca", 3353.5, 1260, 3, 1}, {"VOTING2", "SecondBranchRigoletto", 1882, 1946, 2, 2}};
    // These are the sums of votesByPhone: phones 0, 1 and 2 chose voto1_duca, which makes 3, and
    // phone 3 alone chose voto1_rigoletto. Change both together.
    r.votesSent = {{"voto1_duca", 3}, {"voto1_rigoletto", 1}, {"voto2_duca", 2}, {"voto2_rigoletto", 2}};
    r.phoneNames = {"phone 0", "phone 1", "phone 2", "phone 3"};
    r.votesByPhone = {{"phone 0", {{"voto1_duca", 1}, {"voto2_duca", 1}}},
                      {"phone 1", {{"voto1_duca", 1}, {"voto2_duca", 1}}},
                      {"phone 2", {{"voto1_duca", 1}, {"voto2_rigoletto", 1}}},
                      {"phone 3", {{"voto1_rigoletto", 1}, {"voto2_rigoletto", 1}}}};
    r.serverVotes[0] = {{"voto1_duca", 3}, {"voto1_rigoletto", 1}};
    r.serverVotes[1] = {{"voto2_duca", 2}, {"voto2_rigoletto", 2}};
    r.reportedClues = {{3, {"phone 0"}}, {20, {"phone 1"}}};
    r.serverClues = {3, 20};
    // One sighting for each clue in the server's set, each during an investigation and away from a
    // status change, so both clues are owed the jingle listed below.
    r.sightings = {{3, "INVESTIGATION1", false}, {20, "INVESTIGATION2", false}};
    r.jingles = {3, 20};
    // The console's 2 warnings are there on purpose: a program with warnings still passes, while
    // an error line or the failed flag does not.
    r.programs = {{"server", {}, 0, "stopped", false, "", ""}, {"console", {}, 2, "stopped", false, "", ""}};
    r.house = true;
    // Vote groups count from 0, so 0 goes with the VOTING1 jump and 1 with VOTING2, and the sides
    // must match those branches.
    r.houseReveals = {{0, "Duca", 1268}, {1, "Rigoletto", 1955}};
    r.phones = 4;
    // Groups 0 and 1 each have as many voters as there are phones, 4. Groups 2 and 3 were not
    // voted on and stay at 0.
    r.serverVoters = std::map<int, long long>{{0, 4}, {1, 4}, {2, 0}, {3, 0}};
    // Each restart falls within a vote and is paired with an entry in votesShown for the same
    // phone and the same vote; an entry for an earlier vote would not do.
    r.restarts = {{"phone 2", "VOTING1", 1100}, {"phone 0", "VOTING2", 1900}};
    r.votesShown = {{"phone 2", {{"voto1_duca", 1}}}, {"phone 0", {{"voto2_duca", 1}}}};
    return r;
  }();

  // The names of the checks that fail.
  std::vector<std::string> failing() const {
    std::vector<std::string> names;
    // Runs the checks afresh on the record as it is now, so a test can edit the record and ask
    // again. Names come in the order checkShow gives them.
    for (const auto& f : checkShow(record, groups)) {
      if (!f.ok) names.push_back(f.check);
    }
    return names;
  }
};

TEST_F(ChecksTest, AConsistentShowPassesEveryCheck) {
  EXPECT_TRUE(failing().empty());
  EXPECT_TRUE(consistent(checkShow(record, groups)));
}

TEST_F(ChecksTest, EachFaultFailsItsCheck) {
  // The fault is only the text printed on a mismatch. The check is compared in full, so rewording
  // a check's name in checkShow means rewording it here too.
  struct Case {
    const char* fault;
    std::function<void(ShowRecord&)> make;
    const char* check;
  };
  const Case cases[] = {
      {"a vote sent and not counted", [](ShowRecord& r) { r.votesSent["voto1_duca"] = 4; }, "every vote a phone sent is counted"},
      {"a count nobody sent", [](ShowRecord& r) { r.serverVotes[2] = {{"aria_duca", 1}}; },
       "every vote a phone sent is counted"},
      {"a phone left out of the second vote",
       [](ShowRecord& r) { r.votesByPhone["phone 3"].erase("voto2_rigoletto"); }, "every phone voted once in each vote"},
      {"a phone voting twice", [](ShowRecord& r) { r.votesByPhone["phone 0"]["voto1_rigoletto"] = 1; },
       "every phone voted once in each vote"},
      {"a restarted phone that showed no vote made", [](ShowRecord& r) { r.votesShown.erase("phone 2"); },
       "every phone restarted during a vote came back showing its vote made"},
      {"a restarted phone showing only an earlier vote", [](ShowRecord& r) { r.votesShown["phone 0"] = {{"voto1_duca", 1}}; },
       "every phone restarted during a vote came back showing its vote made"},
      {"a phone id counted twice", [](ShowRecord& r) { (*r.serverVoters)[0] = 5; },
       "the server counted each vote's phone ids once a phone"},
      {"a phone id not counted", [](ShowRecord& r) { r.serverVoters->erase(1); },
       "the server counted each vote's phone ids once a phone"},
      {"the server's presence unread", [](ShowRecord& r) { r.serverVoters.reset(); },
       "the server counted each vote's phone ids once a phone"},
      {"the house revealing the other side", [](ShowRecord& r) { r.houseReveals[0].side = "Rigoletto"; },
       "each reveal the house screen showed names the side the console jumped to"},
      {"the house missing a reveal", [](ShowRecord& r) { r.houseReveals.pop_back(); },
       "each reveal the house screen showed names the side the console jumped to"},
      {"the house revealing a vote twice", [](ShowRecord& r) { r.houseReveals.push_back({0, "Duca", 1270}); },
       "each reveal the house screen showed names the side the console jumped to"},
      {"the house revealing a vote that never ended", [](ShowRecord& r) { r.houseReveals.push_back({3, "Duca", 2600}); },
       "each reveal the house screen showed names the side the console jumped to"},
      {"a jump against the counts", [](ShowRecord& r) {
         // Moving the jump alone would also set it against the house screen's reveal and fail a
         // second check. The reveal moves with it, which leaves only the 3 to 1 count to
         // contradict the jump.
         r.jumps[0].branch = "FirstBranchRigoletto";
         r.houseReveals[0].side = "Rigoletto";
       },
       "each jump is the one the counts call for"},
      {"a tie that went to the Duca", [](ShowRecord& r) {
         // The counts stay 2 to 2, so the Duca's branch is wrong for the tie; again the reveal
         // follows the jump to keep its own check passing.
         r.jumps[1].branch = "SecondBranchDuca";
         r.houseReveals[1].side = "Duca";
       },
       "each jump is the one the counts call for"},
      {"a jump on counts other than the server's", [](ShowRecord& r) { r.jumps[0].duca = 2; },
       "each jump is the one the counts call for"},
      {"a vote that never jumped", [](ShowRecord& r) {
         // The reveal goes too, since a reveal for a vote without a jump fails the house screen's
         // check.
         r.jumps.pop_back();
         r.houseReveals.pop_back();
       }, "each jump is the one the counts call for"},
      {"a reported clue missing", [](ShowRecord& r) { r.serverClues = {3}; }, "every clue a phone reported is in the server's set"},
      {"a clue without jingle", [](ShowRecord& r) { r.jingles = {3}; },
       "every clue in the set during an investigation got its jingle"},
      {"a program that died", [](ShowRecord& r) { r.programs[1].failed = true; }, "no program failed"},
      {"an error line", [](ShowRecord& r) { r.programs[0].errors.push_back("disk full"); }, "no program failed"},
      {"a show cut short", [](ShowRecord& r) { r.showEnded = false; }, "no program failed"},
  };
  const ShowRecord good = record;
  for (const auto& c : cases) {
    // Puts back the consistent record, or the faults of earlier cases would pile up.
    record = good;
    c.make(record);
    // Compares the whole list, so a fault that trips a second check fails here just like one that
    // trips none.
    EXPECT_EQ(failing(), std::vector<std::string>{c.check}) << c.fault;
  }
}

// On a flaky network a vote may be sent and not arrive before its vote closes, and the phone says
// so: the checks go by the votes the phones showed as counted.
TEST_F(ChecksTest, OnAFlakyNetworkTheVotesShownAsCountedMustBeCountedOnce) {
  // With this text set the checks go by the votesCounted fields, so these must be filled as well;
  // here they start equal to what was sent.
  record.flakyNetwork = "3 drops";
  record.votesCounted = record.votesSent;
  record.votesCountedByPhone = record.votesByPhone;
  record.votesSent["voto1_duca"] = 5;  // two taps that went out and were told as not arrived
  EXPECT_TRUE(failing().empty());
  // The server still has 3 for voto1_duca, so one vote shown as counted is missing there.
  record.votesCounted["voto1_duca"] = 4;  // shown as counted, not in the count
  EXPECT_EQ(failing(), std::vector<std::string>{"every vote a phone showed as cast is counted once"});
  // Brings both totals back to the consistent ones before the next fault.
  record.votesCounted = record.votesSent = {{"voto1_duca", 3}, {"voto1_rigoletto", 1}, {"voto2_duca", 2}, {"voto2_rigoletto", 2}};
  record.votesCountedByPhone["phone 2"].erase("voto1_duca");  // its vote never showed as counted
  // The total shown, the server's count and the jump's count all drop from 3 to 2 together. The
  // Duca still leads 2 to 1, so the jump stays right and only phone 2's missing vote is left to
  // report.
  record.votesCounted["voto1_duca"] = 2;
  record.serverVotes[0] = {{"voto1_duca", 2}, {"voto1_rigoletto", 1}};
  record.jumps[0].duca = 2;
  EXPECT_EQ(failing(), std::vector<std::string>{"every phone voted once in each vote"});
}

TEST_F(ChecksTest, WithoutTheHouseScreenItsRevealsAreNotAsked) {
  // Clearing the reveals alone would fail, as a missing reveal does above; it is this flag that
  // lifts the check.
  record.house = false;
  record.houseReveals.clear();
  EXPECT_TRUE(failing().empty());
}

TEST_F(ChecksTest, ACluesJingleIsOwedOnlyWhenItCameDuringAnInvestigation) {
  record.jingles = {};
  // Neither clue is owed a jingle: 3 was seen outside an investigation, and 20 during one but
  // close to a status change.
  record.sightings = {{3, "IN_PROGRESS", false}, {20, "INVESTIGATION2", true}};
  EXPECT_TRUE(failing().empty());
  // Now clue 20 counts as seen well within INVESTIGATION2, and with no jingles at all the check
  // fails.
  record.sightings[1].nearStatusChange = false;
  EXPECT_EQ(failing(), std::vector<std::string>{"every clue in the set during an investigation got its jingle"});
}

// A full house reads as one line for the phones that went well and a line for each other phone;
// the app's Italian answers come with their meaning.
TEST_F(ChecksTest, TheReportGroupsThePhonesThatEndedWellAndExplainsTheAnswers) {
  for (int k = 0; k < 4; ++k) {
    // Each phone has 1 warning. Phones 0 and 1 end well and share a line, which therefore says 2
    // warnings in all.
    ProgramRecord phone{"phone " + std::to_string(k), {}, 1, "stopped at the end", false, "", "", true};
    if (k == 2) {
      phone.failed = true;
      phone.end = "the phone stopped: bad frame";
    }
    // Phone 3 is not marked as failed; a single error is enough to give it a line of its own.
    if (k == 3) phone.errors = {"The camera cannot be opened"};
    // Phone 0 has no warning text, so the shared line must take its first warning from phone 1.
    if (k == 1) phone.firstWarning = "ServerManager: get_value failed";
    record.programs.push_back(phone);
  }
  record.outcomes = {{"Hai già questa prova", 5}, {"new clue", 2}};
  const std::string text = reportText(record, groups, checkShow(record, groups));
  EXPECT_NE(text.find("  2 phones: stopped at the end, no errors, 2 warning(s) in all\n"
                      "      first warning: ServerManager: get_value failed\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  phone 2: the phone stopped: bad frame, 0 error(s), 1 warning(s)  FAILED\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  phone 3: stopped at the end, 1 error(s)"), std::string::npos) << text;
  // Looks for the name with its colon, the form in which a phone's own line starts.
  EXPECT_EQ(text.find("phone 0:"), std::string::npos) << "a phone that ended well has no line of its own";
  EXPECT_NE(text.find("  console: stopped, 0 error(s), 2 warning(s)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("5 x Hai già questa prova  (already collected)"), std::string::npos) << text;
  EXPECT_NE(text.find("2 x new clue\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace zv::rehearse
