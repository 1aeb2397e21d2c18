#pragma once
#include <string_view>

#include "engine/Color.h"
#include "server/Protocol.h"

namespace zv {

// The console's palette: a dark desk with one colour per kind of cue.
struct ConsoleColors {
  static constexpr Color background = Color::rgb(16, 18, 24);
  static constexpr Color panel = Color::rgb(30, 34, 44);
  static constexpr Color text = Color::rgb(232, 234, 240);
  static constexpr Color dim = Color::rgb(150, 156, 170);
  static constexpr Color good = Color::rgb(70, 190, 110);
  static constexpr Color bad = Color::rgb(220, 70, 60);
  static constexpr Color accent = Color::rgb(240, 200, 90);
  static constexpr Color late = Color::rgb(245, 150, 30);  // amber: a server slow to answer
  static constexpr Color duca = Color::rgb(190, 40, 60);
  static constexpr Color rigoletto = Color::rgb(60, 110, 200);

  // Timeline block colour for a cue's status.
  static Color forStatus(std::string_view status) {
    switch (protocol::StringToEnum(status)) {
      case ServerStatus::Voting1:
      case ServerStatus::Voting2:
      case ServerStatus::Voting3:
      case ServerStatus::Voting4:
      case ServerStatus::Voting5: return Color::rgb(160, 70, 170);
      case ServerStatus::Investigation1:
      case ServerStatus::Investigation2: return Color::rgb(40, 140, 130);
      case ServerStatus::Ok: return Color::rgb(180, 140, 40);
      case ServerStatus::InProgress: return Color::rgb(60, 80, 120);
      default: return Color::rgb(90, 90, 90);
    }
  }
};

}  // namespace zv
