#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/ServerStatus.h"

namespace zv {

// What a scanned code means to the show at this moment: a clue to collect, or a message.
struct ClueVerdict {
  std::optional<std::int32_t> newClue;
  std::string message;  // empty for a new clue
};

namespace clue_messages {
inline constexpr const char* kNotWanted = "Interessante! Ma non mi serve adesso";
inline constexpr const char* kZero = "E questa la chiami prova?";
inline constexpr const char* kAlreadyCollected = "Hai già questa prova";
inline constexpr const char* kNotNow = "Non è questo il momento!";
}  // namespace clue_messages

// The decimal 32-bit number a code holds: white space around it and one leading sign allowed;
// nothing for any other text or a number out of range.
std::optional<std::int32_t> parseClueNumber(std::string_view code);

// Clues 1 to 17 belong to the first investigation, 18 to 44 to the second. A collected clue is
// reported as such in every status; zero, negative numbers and other texts are never clues.
ClueVerdict judgeClueCode(std::string_view code, ServerStatus status, const std::vector<std::int32_t>& collected);

}  // namespace zv
