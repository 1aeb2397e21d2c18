#pragma once
#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zv {

// The authored files (cue sheet, voting file, clues) as JSON, read strictly: a file that would
// start a show wrong is refused at load with an error naming the file and the place.
namespace AuthoredJson {

// Far past any authored file or text of the show (the longest clue text is under 300 bytes), and
// far below what would stall the frame loop that lays a text out.
constexpr std::size_t kMaxFileBytes = 256 * 1024;
constexpr std::size_t kMaxTextBytes = 4096;

// Throws std::runtime_error "SOURCE ...": not valid JSON (a number past a double included), a key
// given twice in one object ("SOURCE: Timecode[2].Minute is given twice"), a text longer than
// kMaxTextBytes, a text larger than kMaxFileBytes.
nlohmann::json parse(std::string_view text, const std::string& source);
// The file's text; throws naming the file when it cannot be read or is larger than kMaxFileBytes.
std::string read(const std::filesystem::path& file, const std::string& source);

}  // namespace AuthoredJson
}  // namespace zv
