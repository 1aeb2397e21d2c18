#pragma once
#include <optional>
#include <string>

namespace zv::rehearse {

// One line of a program's log, as the rehearsal reads it: an optional clock stamp "[h:mm:ss]",
// the level ("[warning] ..." or "warning: ..."; information when none), and the message.
struct LogLine {
  enum class Level { Info, Warning, Error };
  Level level = Level::Info;
  std::optional<double> clock;
  std::string message;

  static LogLine parse(const std::string& raw);
};

// What a line of the console, of a phone or of the house screen tells about the show.
struct ShowEvent {
  enum class Kind {
    Other,
    StatusWritten,  // text: the status
    BranchJump,     // text: branch; seconds: target; detail: why; vote: the status that ended; duca/rigoletto
    ShowStopped,    // seconds: position
    JingleStart,    // number: clue
    JingleEnd,      // number: clue
    NewClue,        // text: the code; number: clue
    CodeMessage,    // text: the code; detail: the message shown
    Vote,           // text: counter key
    VoteCounted,    // text: counter key (the server answered "OK")
    VoteShown,      // text: counter key of a vote made before (a restart), not sent again
    Alert,          // text: title; detail: message
    AlertPressed,   // text: caption
    Screen,         // text: screen name
    HouseReveal,    // number: vote group; text: the side revealed, "Duca" (option 0) or "Rigoletto" (1)
  };
  Kind kind = Kind::Other;
  std::string text;
  std::string detail;
  std::string vote;
  long long number = 0;
  double seconds = 0;
  std::optional<long long> duca;
  std::optional<long long> rigoletto;

  static ShowEvent fromConsole(const std::string& message);
  static ShowEvent fromPhone(const std::string& message);
  static ShowEvent fromHouse(const std::string& message);
};

}  // namespace zv::rehearse
