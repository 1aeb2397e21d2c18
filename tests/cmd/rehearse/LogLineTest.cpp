/*
 * Follows log lines from raw text to the show's record. LogLine::parse takes the stamp and level
 * off a line; ShowEvent::fromConsole, fromHouse and fromPhone then read the bare message, each
 * knowing the wording of one kind of program. ShowLog takes raw lines again and adds what they
 * tell to a ShowRecord and to the record of the program that wrote them. The wording in these
 * tests has to stay in step with what the programs print, since a message that is not recognised
 * becomes Kind::Other without an error.
 */
#include <gtest/gtest.h>

#include "rehearse/LogLine.h"
#include "rehearse/ShowLog.h"

namespace zv::rehearse {
namespace {

using Level = LogLine::Level;
using Kind = ShowEvent::Kind;

TEST(RehearsalLogLine, StampsAndLevelsAreTakenOffTheMessage) {
  struct Case {
    const char* raw;
    Level level;
    // Seconds on the show's clock, or nothing when the line has no such stamp. A date and time at
    // the start is taken off the message but gives no clock either.
    std::optional<double> clock;
    const char* message;
  };
  // Two stamp forms give a clock: hours, minutes and seconds, as in 1:02:03 = 3600 + 120 + 3 =
  // 3723, and plain seconds padded with spaces. The level may follow with or without brackets and
  // is Info when absent. A carriage return at the end is dropped, and brackets that hold neither
  // stamp nor level stay in the message.
  const Case cases[] = {
      {"[0:21:05] Status written: OK", Level::Info, 1265, "Status written: OK"},
      {"[1:02:03] warning: Request Error", Level::Warning, 3723, "Request Error"},
      {"[  300.200] code \"7\": new clue 7", Level::Info, 300.2, "code \"7\": new clue 7"},
      {"[info] screen InvestigationScreen", Level::Info, std::nullopt, "screen InvestigationScreen"},
      {"[error] the camera cannot be opened", Level::Error, std::nullopt, "the camera cannot be opened"},
      {"[0:00:01] [warning] late", Level::Warning, 1, "late"},
      {"2026-12-24T19:18:36.729Z error the journal is full", Level::Error, std::nullopt, "the journal is full"},
      {"error: no window\r", Level::Error, std::nullopt, "no window"},
      {"[not a stamp] text", Level::Info, std::nullopt, "[not a stamp] text"},
      {"", Level::Info, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const auto line = LogLine::parse(c.raw);
    EXPECT_EQ(line.level, c.level) << c.raw;
    EXPECT_EQ(line.clock, c.clock) << c.raw;
    EXPECT_EQ(line.message, c.message) << c.raw;
  }
}

TEST(RehearsalLogLine, ConsoleLinesTellStatusJumpsStopsAndJingles) {
  auto status = ShowEvent::fromConsole("Status written: VOTING1");
  EXPECT_EQ(status.kind, Kind::StatusWritten);
  EXPECT_EQ(status.text, "VOTING1");

  // Five values come out of one line: the branch, the position jumped to, the vote that ended and
  // both counts.
  auto jump = ShowEvent::fromConsole("Branch jump to FirstBranchRigoletto at 1299.01 s (VOTING1 ended, Duca 10, Rigoletto 10)");
  EXPECT_EQ(jump.kind, Kind::BranchJump);
  EXPECT_EQ(jump.text, "FirstBranchRigoletto");
  EXPECT_DOUBLE_EQ(jump.seconds, 1299.01);
  EXPECT_EQ(jump.vote, "VOTING1");
  EXPECT_EQ(jump.duca, 10);
  EXPECT_EQ(jump.rigoletto, 10);

  // A jump at the end of a section has no vote behind it. It is still a BranchJump, but its vote
  // is empty and its duca tests false.
  auto end = ShowEvent::fromConsole("Branch jump to Tolvane at 3006.00 s (end of the last section)");
  EXPECT_EQ(end.kind, Kind::BranchJump);
  EXPECT_EQ(end.vote, "");
  EXPECT_FALSE(end.duca);

  EXPECT_EQ(ShowEvent::fromConsole("Show stopped at 3352.40 s").kind, Kind::ShowStopped);
  auto jingle = ShowEvent::fromConsole("Jingle start for clue 7");
  EXPECT_EQ(jingle.kind, Kind::JingleStart);
  EXPECT_EQ(jingle.number, 7);
  EXPECT_EQ(ShowEvent::fromConsole("Jingle end for clue 7").kind, Kind::JingleEnd);
  // A count beyond any integer is no event rather than the end of the rehearsal.
  EXPECT_EQ(ShowEvent::fromConsole("Jingle start for clue 99999999999999999999999").kind, Kind::Other);
  // A status line with no status after the colon must not be taken for a change to an empty
  // status.
  EXPECT_EQ(ShowEvent::fromConsole("Status written:").kind, Kind::Other);
}

TEST(RehearsalLogLine, HouseLinesTellTheSideRevealed) {
  struct Case {
    const char* message;
    Kind kind;
    long long group;
    const char* side;
  };
  // The side comes from the option number, 0 for Duca and 1 for Rigoletto, and not from the name
  // in brackets, which the third line lacks. Option 2 belongs to neither side and a group number
  // too large for an integer cannot be read, so both become Other.
  for (const Case& c : {
           Case{"House screen: reveal: vote group 0 goes to option 0 (Il Duca)", Kind::HouseReveal, 0, "Duca"},
           Case{"House screen: reveal: vote group 1 goes to option 1 (Rigoletto il buffone), a tie", Kind::HouseReveal, 1, "Rigoletto"},
           Case{"House screen: reveal: vote group 3 goes to option 1", Kind::HouseReveal, 3, "Rigoletto"},
           Case{"House screen: reveal: vote group 3 goes to option 2", Kind::Other, 0, ""},
           Case{"House screen: vote panel, vote group 0", Kind::Other, 0, ""},
           Case{"House screen: reveal: vote group 99999999999999999999999 goes to option 0", Kind::Other, 0, ""},
       }) {
    const auto event = ShowEvent::fromHouse(c.message);
    EXPECT_EQ(event.kind, c.kind) << c.message;
    // Group and side are compared only for reveals; the 0 and empty text in the other cases are
    // fillers.
    if (c.kind != Kind::HouseReveal) continue;
    EXPECT_EQ(event.number, c.group) << c.message;
    EXPECT_EQ(event.text, c.side) << c.message;
  }
}

TEST(RehearsalLogLine, PhoneLinesTellCodesVotesAndAlerts) {
  struct Case {
    // What text holds depends on the kind: the code scanned, the vote's key, the alert's title,
    // the button or the screen. The detail is the app's answer or the alert's words, and number is
    // set only for a new clue.
    const char* message;
    Kind kind;
    const char* text;
    const char* detail;
    long long number;
  };
  // The words after a vote's key decide its kind: none for a vote sent, "counted" for one
  // confirmed, "cast before, not sent again" for one shown after a restart. "Not sent" must end as
  // Other, or a vote that never left the phone would be added to those sent. The quotes mark where
  // a code ends, so it may contain spaces and commas.
  const Case cases[] = {
      {"code \"7\": new clue 7", Kind::NewClue, "7", "", 7},
      {"code \"25\": Interessante! Ma non mi serve adesso", Kind::CodeMessage, "25", "Interessante! Ma non mi serve adesso", 0},
      {"code \"Rigoletto, atto primo\": Interessante! Ma non mi serve adesso", Kind::CodeMessage, "Rigoletto, atto primo",
       "Interessante! Ma non mi serve adesso", 0},
      {"code \"7\": Hai già questa prova", Kind::CodeMessage, "7", "Hai già questa prova", 0},
      {"vote voto1_duca", Kind::Vote, "voto1_duca", "", 0},
      {"vote voto1_duca counted", Kind::VoteCounted, "voto1_duca", "", 0},
      {"vote voto1_duca cast before, not sent again", Kind::VoteShown, "voto1_duca", "", 0},
      {"vote voto1_duca not sent: the vote is closed", Kind::Other, "", "", 0},
      {"alert \"Indagine\": Inizia la prima indagine", Kind::Alert, "Indagine", "Inizia la prima indagine", 0},
      {"alert pressed \"OK\"", Kind::AlertPressed, "OK", "", 0},
      {"screen InvestigationScreen", Kind::Screen, "InvestigationScreen", "", 0},
      {"vibrate", Kind::Other, "", "", 0},
      // A clue number beyond any integer is no event rather than the end of the rehearsal.
      {"code \"7\": new clue 99999999999999999999999", Kind::Other, "", "", 0},
  };
  for (const auto& c : cases) {
    const auto event = ShowEvent::fromPhone(c.message);
    // Unlike the house lines, all fields are compared for Other too, so an unrecognised line must
    // leave no half-read text or number behind.
    EXPECT_EQ(event.kind, c.kind) << c.message;
    EXPECT_EQ(event.text, c.text) << c.message;
    EXPECT_EQ(event.detail, c.detail) << c.message;
    EXPECT_EQ(event.number, c.number) << c.message;
  }
}

}  // namespace
}  // namespace zv::rehearse

namespace zv::rehearse {
namespace {

TEST(RehearsalShowLog, LinesOfTheConsoleAndThePhonesFillTheRecord) {
  // The log writes into this record while the test reads it directly, so the record is declared
  // first and outlives the log.
  ShowRecord record;
  ProgramRecord console{"console", {}, 0, "", false, "", ""};
  ProgramRecord phone{"phone 3", {}, 0, "", false, "", ""};
  // The timecodes let the log turn the console's clock into a section of the show, as asked
  // further down.
  ShowLog log(record, Timecodes::fromFile(ZEVARINTE_ASSET_DIR "/show/cues.json"));
  for (const char* line : {"[0:17:59] Status written: INVESTIGATION1", "[0:18:00] Status written: VOTING1",
                           "[0:18:01] Status written: VOTING1", "[0:20:59] Status written: OK",
                           "[0:21:00] Branch jump to FirstBranchDuca at 3353.50 s (VOTING1 ended, Duca 2, Rigoletto 1)",
                           "[0:21:00] Status written: IN_PROGRESS", "[0:21:01] warning: Request Error",
                           "[0:21:02] Jingle start for clue 9", "[0:21:08] Jingle end for clue 9", "[0:21:09] error: no audio"}) {
    log.consoleLine(console, line);
  }
  // Five status lines leave four entries: the second VOTING1 in a row is no change.
  EXPECT_EQ(record.statuses, (std::vector<std::string>{"INVESTIGATION1", "VOTING1", "OK", "IN_PROGRESS"}));
  ASSERT_EQ(record.jumps.size(), 1u);
  EXPECT_EQ(record.jumps[0].vote, "VOTING1");
  EXPECT_EQ(record.jumps[0].duca, 2);
  // Only the start of a jingle is noted; its end adds no second 9.
  EXPECT_EQ(record.jingles, std::vector<long long>{9});
  EXPECT_EQ(console.warnings, 1u);
  EXPECT_EQ(console.errors, std::vector<std::string>{"no audio"});
  // The clock is the stamp of the last console line, 0:21:09, even though that line is an error.
  EXPECT_DOUBLE_EQ(log.consoleClock(), 21 * 60 + 9);
  // The jump came at 1260 s on the clock and the last line at 1269 s, so the show stands at 3353.5
  // + 9 = 3362.5 s, and the section is looked up there.
  EXPECT_EQ(log.section(), "Duca: la festa");  // 9 s after the jump to 3353.5

  for (const char* line : {"[  300.200] alert \"ATTENZIONE\": SCANSIONA", "[  301.800] alert pressed \"OK\"",
                           "[  310.500] code \"11\": new clue 11", "[  355.500] code \"11\": Hai già questa prova",
                           "[ 1083.800] vote voto1_rigoletto", "[ 1090.000] vote voto1_rigoletto cast before, not sent again"}) {
    log.phoneLine(phone, line);
  }
  // Only the "new clue" line reports clue 11. The second scan of the same code shows up just in
  // the outcomes, under the app's answer.
  EXPECT_EQ(record.reportedClues[11], std::set<std::string>{"phone 3"});
  EXPECT_EQ(record.outcomes, (std::map<std::string, long long>{{"new clue", 1}, {"Hai già questa prova", 1}}));
  // Two lines name this vote, but only the plain one counts as cast; the one "cast before" goes to
  // votesShown. Adding it here would make a restarted phone look as if it had voted twice.
  EXPECT_EQ(record.votesByPhone["phone 3"]["voto1_rigoletto"], 1);
  EXPECT_EQ(record.votesSent["voto1_rigoletto"], 1) << "a vote shown after a restart is no vote sent";
  EXPECT_EQ(record.votesShown["phone 3"]["voto1_rigoletto"], 1);
  EXPECT_EQ(record.alerts, 1u);
  EXPECT_EQ(record.alertsPressed, 1u);
}

}  // namespace
}  // namespace zv::rehearse
