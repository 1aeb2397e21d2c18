/*
 * Plans which codes the phones' cameras show and when, and writes one phone's plan as a script.
 * make runs planInvestigation for both investigations with one shared random generator, then sorts
 * each phone's codes by time and gathers the distinct ones. Since the generator is shared, adding,
 * dropping or moving a draw changes all that follows it for the same seed.
 */
#include "CameraScript.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>

namespace zv::rehearse {
namespace {

struct Investigation {
  std::string status;
  int firstClue, lastClue;       // the clues it collects
  int otherFirst, otherLast;     // the other investigation's
};

const Investigation kInvestigations[] = {{"INVESTIGATION1", 1, 17, 18, 44}, {"INVESTIGATION2", 18, 44, 1, 17}};

constexpr double kLeadIn = 10.0;  // after the investigation starts: the phones' alert, their first items answer

void planInvestigation(CameraPlan& plan, const Investigation& inv, const StatusSpan& span, double leadIn, std::mt19937& random) {
  const int phones = static_cast<int>(plan.phones.size());
  if (phones == 0 || span.from >= span.to) return;
  std::vector<int> clues;
  for (int clue = inv.firstClue; clue <= inv.lastClue; ++clue) clues.push_back(clue);
  std::shuffle(clues.begin(), clues.end(), random);
  std::uniform_int_distribution<int> anyPhone(0, phones - 1);

  std::vector<double> slots;
  // A code must be gone before the span ends: from 100 to 170 with a lead-in of 10 the slots are
  // 110, 130 and 150.
  for (double t = span.from + leadIn; t + CameraPlan::kShowFor < span.to; t += CameraPlan::kSlot) slots.push_back(t);
  std::vector<int> shownBefore;
  std::size_t next = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // Every fourth slot repeats a clue shown at least two slots before, once the series has some.
    const bool repeat = i % 4 == 3 && shownBefore.size() > 2;
    int clue = 0;
    if (repeat) {
      // Leaves out the two latest clues: with three shown, index 0 is the only choice. The size
      // test before it keeps the unsigned subtraction from wrapping.
      std::uniform_int_distribution<std::size_t> pick(0, shownBefore.size() - 3);
      clue = shownBefore[pick(random)];
    } else if (next < clues.size()) {
      clue = clues[next++];
      shownBefore.push_back(clue);
    } else if (shownBefore.size() > 2) {
      std::uniform_int_distribution<std::size_t> pick(0, shownBefore.size() - 3);
      clue = shownBefore[pick(random)];
    } else {
      continue;
    }
    plan.phones[static_cast<std::size_t>(anyPhone(random))].push_back({slots[i], std::to_string(clue)});
  }

  // Codes that never add a clue, each phone its own, between two slots.
  if (slots.empty()) return;
  std::uniform_int_distribution<std::size_t> anySlot(0, slots.size() - 1);
  std::uniform_int_distribution<int> other(inv.otherFirst, inv.otherLast);
  for (auto& shown : plan.phones) {
    std::set<std::size_t> used;
    for (const std::string& code : {std::string("0"), std::string("Rigoletto, atto primo"), std::to_string(other(random))}) {
      std::size_t slot = anySlot(random);
      // Steps on to the next free slot and gives up after one round, so with fewer than three
      // slots some of the codes share one.
      for (std::size_t tries = 0; used.count(slot) && tries < slots.size(); ++tries) slot = (slot + 1) % slots.size();
      used.insert(slot);
      // Half a slot is 10 seconds, which puts these codes midway between two clues.
      shown.push_back({slots[slot] + CameraPlan::kSlot / 2, code});
    }
  }
}

}  // namespace

CameraPlan CameraPlan::make(int phones, unsigned seed, const std::vector<ShowPath>& paths, int browserPhones) {
  CameraPlan plan;
  plan.phones.resize(static_cast<std::size_t>(std::max(phones, 0)));
  std::mt19937 random(seed);
  const double leadIn = browserPhones > 0 ? kBrowserLeadIn : kLeadIn;
  for (const auto& inv : kInvestigations) planInvestigation(plan, inv, widestSpan(paths, inv.status), leadIn, random);
  if (browserPhones > 0) {
    const auto& first = kInvestigations[0];
    // The seed picks within the first investigation's clues, 1 to 17: seed 20 gives 1 + 20 % 17 =
    // 4.
    plan.browserClue = std::to_string(first.firstClue + static_cast<int>(seed % static_cast<unsigned>(first.lastClue - first.firstClue + 1)));
  }
  std::set<std::string> codes;
  for (auto& shown : plan.phones) {
    // planInvestigation adds the codes that bring no clue after the slots' clues, so the times are
    // out of order until here, and writeCameraScript writes them as they come.
    std::sort(shown.begin(), shown.end(), [](const CodeShown& a, const CodeShown& b) { return a.time < b.time; });
    for (const auto& code : shown) codes.insert(code.code);
  }
  plan.codes.assign(codes.begin(), codes.end());
  return plan;
}

void writeCameraScript(const std::filesystem::path& file, const std::vector<CodeShown>& shown,
                       const std::function<std::filesystem::path(const std::string& code)>& pictureOf,
                       const std::filesystem::path& blank) {
  std::ofstream out(file);
  out << "0 " << blank.string() << "\n";
  for (const auto& code : shown) {
    out << code.time << " " << pictureOf(code.code).string() << "\n";
    out << code.time + CameraPlan::kShowFor << " " << blank.string() << "\n";
  }
  // A stream that failed to open stays failed, so this one test after the writes covers it.
  if (!out) throw std::runtime_error("the camera script " + file.string() + " cannot be written");
}

}  // namespace zv::rehearse
