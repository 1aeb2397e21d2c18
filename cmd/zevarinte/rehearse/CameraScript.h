#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ShowPaths.h"

namespace zv::rehearse {

// A code a phone's camera shows from an app time on, for kShowFor seconds; then nothing.
struct CodeShown {
  double time = 0;
  std::string code;
};

// What each phone's camera shows, seeded. During each investigation (the widest span of it over
// every path through the show), every phone shows a 0, a text that is no number and a clue of
// the other investigation; and, one phone at a time on slots kSlot seconds apart, new clues of
// the running investigation in a seeded order and, now and then, a clue shown before. Codes
// that can add a clue never come closer than a slot to each other, so that one clue's jingle
// and wait flag are over before the next clue can arrive.
struct CameraPlan {
  static constexpr double kShowFor = 2.0;
  // A jingle sequence and the wait flag's round trips take some 9 show seconds; the phones'
  // clocks drift some seconds apart from the console's under load (a stalled frame loop does
  // not catch up).
  static constexpr double kSlot = 20.0;
  std::vector<std::vector<CodeShown>> phones;
  std::vector<std::string> codes;  // every code some phone shows, once each
  // With browser phones: a clue of the first investigation that their cameras show all the time.
  // Their pages run on the real clock, so they see the investigation open some wall seconds late;
  // the other phones leave the investigation's first kBrowserLeadIn seconds to them, so that
  // their one new clue's jingle is over before the next clue can arrive.
  static constexpr double kBrowserLeadIn = 240.0;
  std::string browserClue;

  static CameraPlan make(int phones, unsigned seed, const std::vector<ShowPath>& paths, int browserPhones = 0);
};

// The camera source's script: lines "T PATH", from app time T on the picture PATH; blank
// between codes.
void writeCameraScript(const std::filesystem::path& file, const std::vector<CodeShown>& shown,
                       const std::function<std::filesystem::path(const std::string& code)>& pictureOf,
                       const std::filesystem::path& blank);

}  // namespace zv::rehearse
