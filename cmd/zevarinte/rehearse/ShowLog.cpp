/*
 * Feeds each program's raw log lines through LogLine and ShowEvent and adds what they tell to the
 * shared ShowRecord, while keeping the console's clock, status and last jump for the progress
 * line. Lines must come in the order they were logged: status changes, the first stamp and the
 * first warning are all judged against what came before.
 */
#include "ShowLog.h"

#include <algorithm>

namespace zv::rehearse {

void ShowLog::levels(ProgramRecord& program, const LogLine& line) {
  if (!line.message.empty()) program.lastLine = line.message;
  if (line.level == LogLine::Level::Error) program.errors.push_back(line.message);
  // The right side runs only for a warning, so the count rises per warning and the first one's
  // text is kept.
  if (line.level == LogLine::Level::Warning && program.warnings++ == 0) program.firstWarning = line.message;
}

void ShowLog::consoleLine(ProgramRecord& console, const std::string& raw) {
  const LogLine line = LogLine::parse(raw);
  levels(console, line);
  if (line.clock) {
    // The first stamp replaces a reckoned clock even if it is lower; later stamps can only move
    // the clock forward.
    clock_ = stamped_ ? std::max(clock_, *line.clock) : *line.clock;  // a stamp beats any reckoning
    stamped_ = true;
  }
  record_.showSeconds = clock_;
  const ShowEvent event = ShowEvent::fromConsole(line.message);
  switch (event.kind) {
    case ShowEvent::Kind::StatusWritten:
      // A status written again in a row is not a change: A, A, B, A records A, B, A.
      if (event.text != status_) record_.statuses.push_back(event.text);
      status_ = event.text;
      break;
    case ShowEvent::Kind::BranchJump:
      record_.jumps.push_back({event.vote, event.text, event.seconds, line.clock, event.duca, event.rigoletto});
      positionAtMark_ = event.seconds;
      // clock_ already holds this line's stamp if it has one, so the stamp must be taken in before
      // the event is handled.
      mark_ = clock_;
      break;
    case ShowEvent::Kind::ShowStopped:
      record_.showEnded = true;
      break;
    case ShowEvent::Kind::JingleStart:
      record_.jingles.push_back(event.number);
      break;
    case ShowEvent::Kind::JingleEnd:
      ++record_.jinglesEnded;
      break;
    default:
      break;
  }
}

void ShowLog::phoneLine(ProgramRecord& phone, const std::string& raw) {
  const LogLine line = LogLine::parse(raw);
  levels(phone, line);
  const ShowEvent event = ShowEvent::fromPhone(line.message);
  switch (event.kind) {
    case ShowEvent::Kind::NewClue:
      // A set, so a phone is kept once per clue, while the outcome below counts every report.
      record_.reportedClues[event.number].insert(phone.name);
      ++record_.outcomes["new clue"];
      break;
    case ShowEvent::Kind::CodeMessage:
      ++record_.outcomes[event.detail];
      break;
    case ShowEvent::Kind::Vote:
      ++record_.votesSent[event.text];
      ++record_.votesByPhone[phone.name][event.text];
      break;
    case ShowEvent::Kind::VoteCounted:
      ++record_.votesCounted[event.text];
      ++record_.votesCountedByPhone[phone.name][event.text];
    case ShowEvent::Kind::VoteShown:
      ++record_.votesShown[phone.name][event.text];
      break;
    case ShowEvent::Kind::Alert:
      ++record_.alerts;
      break;
    case ShowEvent::Kind::AlertPressed:
      ++record_.alertsPressed;
      break;
    default:
      break;
  }
}

void ShowLog::houseLine(ProgramRecord& house, const std::string& raw) {
  const LogLine line = LogLine::parse(raw);
  levels(house, line);
  const ShowEvent event = ShowEvent::fromHouse(line.message);
  if (event.kind == ShowEvent::Kind::HouseReveal) {
    record_.houseReveals.push_back({static_cast<int>(event.number), event.text, line.clock});
  }
}

void ShowLog::reckonClock(double seconds) {
  if (stamped_) return;
  clock_ = std::max(clock_, seconds);
  record_.showSeconds = clock_;
}

void ShowLog::observeClock(double seconds) {
  clock_ = std::max(clock_, seconds);
  record_.showSeconds = clock_;
}

void ShowLog::otherLine(ProgramRecord& program, const std::string& raw) { levels(program, LogLine::parse(raw)); }

std::string ShowLog::section() const {
  if (!sheet_) return status_;
  // Before a jump both marks are 0 and the position equals the clock. After a jump to 900 at clock
  // 1200, clock 1210 gives 910.
  const double position = positionAtMark_ + (clock_ - mark_);
  auto cue = sheet_->cueAt(static_cast<float>(position));
  return cue ? sheet_->Timecode[*cue].MarkerName : status_;
}

}  // namespace zv::rehearse
