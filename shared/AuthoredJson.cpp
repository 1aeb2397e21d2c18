/*
 * Reads authored files and parses them with nlohmann's parser, adding checks through its event
 * callback. The callback keeps a Place in step with the open objects and arrays, so a repeated key
 * or an overlong text is refused with its path. Both read and parse test the size, since parse
 * also takes text that did not come from a file.
 */
#include "shared/AuthoredJson.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace zv::AuthoredJson {
namespace {

using nlohmann::json;

// Where the parser is, as a path of keys and indices ("Timecode[2].Minute"), and the keys met so
// far in each open object.
class Place {
 public:
  void open(bool object) {
    frames_.push_back({object, {}, 0, {}});
  }
  void close() {
    frames_.pop_back();
    // The closed object or array was itself an element of whatever encloses it: leaving
    // Timecode[2] moves the index on to 3.
    elementDone();
  }
  // False when the open object had the key already.
  bool key(const std::string& name) {
    // Set before the duplicate test, so that describe() ends in the repeated key when the insert
    // fails.
    frames_.back().key = name;
    return frames_.back().keys.insert(name).second;
  }
  void elementDone() {
    // Objects keep no index, their next key moves the place instead; at the top level no frame is
    // open.
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
  }
  // Frames of an object at "Timecode", an array at 2 and an object at "Minute" read
  // "Timecode[2].Minute".
  std::string describe() const {
    std::string path;
    for (const auto& frame : frames_) {
      if (frame.object) {
        path += (path.empty() ? "" : ".") + frame.key;
      } else {
        path += "[" + std::to_string(frame.index) + "]";
      }
    }
    return path.empty() ? "the top level" : path;
  }

 private:
  struct Frame {
    bool object;
    std::string key;
    std::size_t index;
    std::set<std::string> keys;
  };
  std::vector<Frame> frames_;
};

}  // namespace

json parse(std::string_view text, const std::string& source) {
  if (text.size() > kMaxFileBytes) {
    throw std::runtime_error(source + " is " + std::to_string(text.size()) + " bytes, more than an authored file may be (" +
                             std::to_string(kMaxFileBytes) + ")");
  }
  Place place;
  auto check = [&](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start: place.open(true); break;
      case json::parse_event_t::array_start: place.open(false); break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end: place.close(); break;
      case json::parse_event_t::key:
        if (!place.key(parsed.get<std::string>())) {
          throw std::runtime_error(source + ": " + place.describe() + " is given twice (the last would win unseen)");
        }
        break;
      case json::parse_event_t::value:
        if (parsed.is_string() && parsed.get_ref<const std::string&>().size() > kMaxTextBytes) {
          throw std::runtime_error(source + ": " + place.describe() + " is a text of " +
                                   std::to_string(parsed.get_ref<const std::string&>().size()) + " bytes, more than " +
                                   std::to_string(kMaxTextBytes));
        }
        // Counted only after the length check, so that an error names the text's own index and not
        // the next one.
        place.elementDone();
        break;
    }
    // False would make the parser drop the value from the result.
    return true;
  };
  // Only the library's exceptions are reworded here; the runtime_errors thrown by the callback
  // pass through with their own message.
  try {
    return json::parse(text, check);
  } catch (const json::exception& error) {
    // Syntax, and numbers no double holds ("1e400").
    throw std::runtime_error(source + " is not valid JSON: " + error.what());
  }
}

std::string read(const std::filesystem::path& file, const std::string& source) {
  // With an error code file_size does not throw: a file whose size cannot be told goes on to the
  // open below, which reports a missing one.
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (!error && size > kMaxFileBytes) {
    throw std::runtime_error(source + " is " + std::to_string(size) + " bytes, more than an authored file may be (" +
                             std::to_string(kMaxFileBytes) + ")");
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + source + ": it cannot be opened");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace zv::AuthoredJson
