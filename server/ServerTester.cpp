/*
 * Turns test-scene buttons into log lines or raises of the request channel, building each URL from
 * SERVER_URL, a question mark and a query.
 */
#include "server/ServerTester.h"

#include <array>
#include <string_view>
#include <utility>

#include "engine/Log.h"
#include "server/Globals.h"
#include "server/Protocol.h"

namespace zv {

namespace {

// The program's own names of the statuses, as a developer reads them in the log.
constexpr std::array<std::pair<std::int32_t, std::string_view>, 11> kStatusNames{{
    {10, "NotStarted"},
    {20, "InProgress"},
    {30, "Voting1"},
    {40, "Voting2"},
    {41, "Voting3"},
    {42, "Voting4"},
    {43, "Voting5"},
    {50, "Investigation1"},
    {60, "Investigation2"},
    {70, "Ok"},
    {80, "Error"},
}};

}  // namespace

// Status 41 logs "Voting3", while a number outside the table, such as 44, is logged as digits.
void ServerTester::SwitchTo(std::int32_t nextStatus) {
  for (const auto& [value, name] : kStatusNames) {
    if (value == nextStatus) {
      Log::info(name);
      return;
    }
  }
  Log::info(std::to_string(nextStatus));
}

void ServerTester::VoteWith(const std::string& command) {
  // Exactly as the server manager would send it.
  Log::info(Globals::SERVER_URL + "?" + std::string(protocol::kVoteQuery) + protocol::encodeQueryValue(command));
}

void ServerTester::ResetCommand() { request(protocol::kResetQuery); }

// The query takes no id, so every argument sends the same request.
void ServerTester::GetInvestigationResults(std::int32_t) { request(protocol::kInvestigationResultQuery); }

void ServerTester::request(std::string_view query) {
  if (!OnServerRequest) {
    Log::warning("ServerTester has no request channel; nothing sent");
    return;
  }
  // Raise calls the listeners before it returns, so they run inside the button's own call.
  OnServerRequest->Raise(Globals::SERVER_URL + "?" + std::string(query));
}

}  // namespace zv
