#include "LogLine.h"

#include <regex>

namespace zv::rehearse {
namespace {

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

std::optional<double> clockValueOrThrow(const std::string& token) {
  // The console's "h:mm:ss"; the app's "  300.200" (seconds).
  static const std::regex plain(R"re(\s*(\d+(\.\d+)?))re");
  static const std::regex clock(R"re((\d+):(\d\d):(\d\d)(\.\d+)?)re");
  std::smatch m;
  if (std::regex_match(token, m, plain)) return std::stod(m[1]);
  if (!std::regex_match(token, m, clock)) return std::nullopt;
  // "1:02:03.5" becomes 3600 + 120 + 3 + 0.5 = 3723.5 seconds; the fraction is matched with its
  // dot, so a 0 is put in front of it.
  double seconds = std::stod(m[1]) * 3600 + std::stod(m[2]) * 60 + std::stod(m[3]);
  if (m[4].matched) seconds += std::stod("0" + m[4].str());
  return seconds;
}

std::optional<double> clockValue(const std::string& token) {
  try {
    return clockValueOrThrow(token);
  } catch (const std::exception&) {
    return std::nullopt;  // a stamp too large for a double is no stamp
  }
}

std::optional<LogLine::Level> levelNamed(const std::string& word) {
  if (word == "info") return LogLine::Level::Info;
  if (word == "warning") return LogLine::Level::Warning;
  if (word == "error") return LogLine::Level::Error;
  return std::nullopt;
}

}  // namespace

LogLine LogLine::parse(const std::string& raw) {
  LogLine line;
  std::string rest = raw;
  if (!rest.empty() && rest.back() == '\r') rest.pop_back();
  // Leading bracketed tokens: a clock stamp and/or a level, in either order.
  while (startsWith(rest, "[")) {
    const auto close = rest.find(']');
    if (close == std::string::npos) break;
    const std::string token = rest.substr(1, close - 1);
    if (auto level = levelNamed(token)) line.level = *level;
    else if (auto clock = clockValue(token)) line.clock = clock;
    else break;
    rest.erase(0, close + 1);
    if (startsWith(rest, " ")) rest.erase(0, 1);
  }
  // The show server's "2026-12-24T19:18:36.729Z info ..." lines.
  static const std::regex stamped(R"re(\d{4}-\d\d-\d\dT[0-9:.]+Z (info|warning|error) (.*))re");
  std::smatch m;
  if (std::regex_match(rest, m, stamped)) {
    // The level must be taken before rest is assigned, because m refers to the characters of rest.
    // The pattern admits just the three known words, so levelNamed finds a value.
    line.level = *levelNamed(m[1]);
    rest = m[2];
  }
  // A written prefix overrides the level found so far. The words are tried in this order, once
  // each: "warning: error: x" loses both and ends as an error, while "error: warning: x" keeps
  // "warning: x" as its message.
  for (const char* word : {"warning", "error"}) {
    const std::string prefix = std::string(word) + ": ";
    if (startsWith(rest, prefix)) {
      line.level = *levelNamed(word);
      rest.erase(0, prefix.size());
    }
  }
  line.message = std::move(rest);
  return line;
}

namespace {

ShowEvent consoleEvent(const std::string& message) {
  using Kind = ShowEvent::Kind;
  static const std::regex status(R"re(Status written: (\S+))re");
  // The last group runs to the closing bracket at the end of the line. "Branch jump to B2 at 812.5
  // s (VOTING1 ended: Duca 12, Rigoletto 9)" gives text B2, seconds 812.5, vote VOTING1 and the
  // counts 12 and 9.
  static const std::regex jump(R"re(Branch jump to (\w+) at (-?[0-9.]+) s \((.*)\))re");
  static const std::regex ended(R"re((VOTING\d) ended)re");
  static const std::regex counts(R"re(Duca (-?\d+), Rigoletto (-?\d+))re");
  static const std::regex stopped(R"re(Show stopped at (-?[0-9.]+) s)re");
  static const std::regex jingle(R"re(Jingle (start|end) for clue (-?\d+))re");
  ShowEvent event;
  std::smatch m;
  if (std::regex_match(message, m, status)) {
    event.kind = Kind::StatusWritten;
    event.text = m[1];
  } else if (std::regex_match(message, m, jump)) {
    event.kind = Kind::BranchJump;
    event.text = m[1];
    event.seconds = std::stod(m[2]);
    event.detail = m[3];
    std::smatch part;
    // Searched, not matched, since these are parts of the detail. The vote and the counts are
    // independent: a jump whose reason lacks them is still a jump, with those fields left as they
    // were.
    if (std::regex_search(event.detail, part, ended)) event.vote = part[1];
    if (std::regex_search(event.detail, part, counts)) {
      event.duca = std::stoll(part[1]);
      event.rigoletto = std::stoll(part[2]);
    }
  } else if (std::regex_match(message, m, stopped)) {
    event.kind = Kind::ShowStopped;
    event.seconds = std::stod(m[1]);
  } else if (std::regex_match(message, m, jingle)) {
    event.kind = m[1] == "start" ? Kind::JingleStart : Kind::JingleEnd;
    event.number = std::stoll(m[2]);
  }
  return event;
}

ShowEvent phoneEvent(const std::string& message) {
  using Kind = ShowEvent::Kind;
  static const std::regex newClue(R"re(code "(.*)": new clue (-?\d+))re");
  static const std::regex code(R"re(code "(.*)": (.*))re");
  static const std::regex vote(R"re(vote (\S+))re");
  static const std::regex counted(R"re(vote (\S+) counted)re");
  static const std::regex voteShown(R"re(vote (\S+) cast before, not sent again)re");
  static const std::regex alert(R"re(alert "(.*)": (.*))re");
  static const std::regex pressed(R"re(alert pressed "(.*)")re");
  static const std::regex screen(R"re(screen (\S+))re");
  ShowEvent event;
  std::smatch m;
  if (std::regex_match(message, m, newClue)) {
    event.kind = Kind::NewClue;
    event.text = m[1];
    event.number = std::stoll(m[2]);
  } else if (std::regex_match(message, m, code)) {
    event.kind = Kind::CodeMessage;
    event.text = m[1];
    event.detail = m[2];
  } else if (std::regex_match(message, m, counted)) {
    event.kind = Kind::VoteCounted;
    event.text = m[1];
  } else if (std::regex_match(message, m, vote)) {
    event.kind = Kind::Vote;
    event.text = m[1];
  } else if (std::regex_match(message, m, voteShown)) {
    event.kind = Kind::VoteShown;
    event.text = m[1];
  } else if (std::regex_match(message, m, pressed)) {
    event.kind = Kind::AlertPressed;
    event.text = m[1];
  } else if (std::regex_match(message, m, alert)) {
    event.kind = Kind::Alert;
    event.text = m[1];
    event.detail = m[2];
  } else if (std::regex_match(message, m, screen)) {
    event.kind = Kind::Screen;
    event.text = m[1];
  }
  return event;
}

ShowEvent houseEvent(const std::string& message) {
  static const std::regex reveal(R"re(House screen: reveal: vote group (\d+) goes to option ([01])\b.*)re");
  ShowEvent event;
  std::smatch m;
  if (std::regex_match(message, m, reveal)) {
    event.kind = ShowEvent::Kind::HouseReveal;
    event.number = std::stoll(m[1]);
    event.text = m[2] == "0" ? "Duca" : "Rigoletto";
  }
  return event;
}

// A number too large for its field makes the line an ordinary one, not the end of the rehearsal.
ShowEvent eventOrOther(ShowEvent (*read)(const std::string&), const std::string& message) {
  try {
    return read(message);
  } catch (const std::exception&) {
    // The readers set the kind before they convert the number, so a half-filled event has to be
    // dropped; a new one is returned in its place. stod also throws on text the patterns let
    // through without a digit, such as a lone dot.
    return {};
  }
}

}  // namespace

ShowEvent ShowEvent::fromConsole(const std::string& message) { return eventOrOther(consoleEvent, message); }

ShowEvent ShowEvent::fromPhone(const std::string& message) { return eventOrOther(phoneEvent, message); }

ShowEvent ShowEvent::fromHouse(const std::string& message) { return eventOrOther(houseEvent, message); }

}  // namespace zv::rehearse
