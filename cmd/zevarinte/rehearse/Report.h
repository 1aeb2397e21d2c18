#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Checks.h"
#include "ShowRecord.h"
#include "shared/VotingGroup.h"

namespace zv::rehearse {

// The rehearsal's report: votes with counts, winner and jump; the server's clues against those the
// phones reported; the jingles; the phones' outcomes; each program's errors; the checks.
std::string reportText(const ShowRecord& record, const std::vector<VotingGroup>& groups, const std::vector<Finding>& findings);
nlohmann::json reportJson(const ShowRecord& record, const std::vector<VotingGroup>& groups, const std::vector<Finding>& findings);
// Throws std::runtime_error when the file cannot be written.
void writeReport(const std::filesystem::path& file, const nlohmann::json& report);

}  // namespace zv::rehearse
