#pragma once
// The wire vocabulary of the show server, shared by the clients and by zevarinte-server.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/ServerStatus.h"

namespace zv::protocol {

// Kind of a request; decides what is done with its answer.
enum class RequestType : std::int32_t {
  Status = 0,
  Items = 1,
  Reset = 2,
  ItemSent = 3,
  GetVotes = 4,
  SetVote = 5,
  SetStatus = 6,
  Wait = 7,
};

struct StatusName {
  ServerStatus status;
  std::string_view text;
};

inline constexpr std::array<StatusName, 11> kStatusNames{{
    {ServerStatus::NotStarted, "NOT_STARTED"},
    {ServerStatus::InProgress, "IN_PROGRESS"},
    {ServerStatus::Voting1, "VOTING1"},
    {ServerStatus::Voting2, "VOTING2"},
    {ServerStatus::Voting3, "VOTING3"},
    {ServerStatus::Voting4, "VOTING4"},
    {ServerStatus::Voting5, "VOTING5"},
    {ServerStatus::Investigation1, "INVESTIGATION1"},
    {ServerStatus::Investigation2, "INVESTIGATION2"},
    {ServerStatus::Ok, "OK"},
    {ServerStatus::Error, "ERROR"},
}};

// The table's string for a status of the table, at compile time too.
constexpr std::string_view statusText(ServerStatus status) {
  for (const auto& entry : kStatusNames) {
    if (entry.status == status) return entry.text;
  }
  return "ERROR";
}

// Exact, case-sensitive; anything else gives Error.
ServerStatus StringToEnum(std::string_view text);
// Any number outside the table gives "ERROR".
std::string EnumToString(ServerStatus status);
// True when text is one of the eleven status strings.
bool IsStatusString(std::string_view text);

// A value as it goes into a query: unreserved characters (letters, digits, - . _ ~) as they are,
// every other byte percent-encoded, so that a value can never add parameters of its own. Status
// strings and counter keys are unreserved throughout and travel unchanged.
std::string encodeQueryValue(std::string_view value);

// Query keys.
inline constexpr std::string_view kStatusKey = "STATUS";
inline constexpr std::string_view kItemsCollectedKey = "ITEMS_COLLECTED";

// Queries, appended to the server URL after "?".
inline constexpr std::string_view kStatusQuery = "get_value&key=STATUS";
inline constexpr std::string_view kItemsQuery = "get_value_hash&key=ITEMS_COLLECTED";
inline constexpr std::string_view kAddClueQuery = "add_to_set&value=";
inline constexpr std::string_view kVoteCountsQuery = "get_votes&id=";
inline constexpr std::string_view kVoteQuery = "increment_data&key=";
inline constexpr std::string_view kWriteStatusQuery = "send_data&key=STATUS&value=";
inline constexpr std::string_view kSetWaitQuery = "set_wait_yes";
inline constexpr std::string_view kClearWaitQuery = "set_wait_no";
inline constexpr std::string_view kResetQuery = "reset";
inline constexpr std::string_view kAddAllCluesQuery = "set_all_items";
inline constexpr std::string_view kInvestigationResultQuery = "inv_result";
inline constexpr std::string_view kPresenceQuery = "get_presence";

// Answer members, and the words they carry.
inline constexpr std::string_view kJsonMember = "JSON";
inline constexpr std::string_view kStatusMember = "STATUS";
inline constexpr std::string_view kValueMember = "VALUE";
inline constexpr std::string_view kItemsMember = "ITEMS";
inline constexpr std::string_view kVotesMember = "VOTES";
inline constexpr std::string_view kWaitMember = "WAIT";
inline constexpr std::string_view kErrorMember = "ERROR";  // the server's reason, beside a STATUS that is not OK
inline constexpr std::string_view kOk = "OK";              // STATUS of a request carried out
inline constexpr std::string_view kNotOk = "ERROR";        // STATUS of a request refused
inline constexpr std::string_view kWaitYes = "YES";
inline constexpr std::string_view kWaitNo = "NO";
inline constexpr std::string_view kPhonesMember = "PHONES";  // phones seen lately, in the presence answer
inline constexpr std::string_view kVotedMember = "VOTED";    // vote group index (as text) -> phones counted
// Beside "OK" for a vote the server had already counted for this phone (or seat) in its group.
inline constexpr std::string_view kAlreadyCountedMember = "ALREADY_COUNTED";
inline constexpr std::string_view kAlreadyCountedYes = "YES";

// Headers the app sends with every request: the phone's own random id, so that the server can
// count each phone once, and, where the show gives seat tickets, the seat code it scanned.
inline constexpr std::string_view kPhoneHeader = "X-Zevarinte-Phone";
inline constexpr std::string_view kSeatHeader = "X-Zevarinte-Seat";
inline constexpr std::size_t kPhoneIdLength = 32;  // 128 bits as lowercase hexadecimal digits
// Exactly kPhoneIdLength digits 0-9 and a-f.
bool IsPhoneId(std::string_view text);

// Path of the server script on every host.
inline constexpr std::string_view kScriptPath = "/server/index.php";

}  // namespace zv::protocol
