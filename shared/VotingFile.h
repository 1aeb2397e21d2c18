#pragma once
#include <filesystem>
#include <string_view>
#include <vector>

#include "shared/VotingGroup.h"

namespace zv {

// The authored vote questions, shared by the app, the console and the server:
//   {"VotingGroup": [{"Question": "...", "Element": [{"VotableDBField": "...",
//     "VotableName": "...", "VotableSprite": "Textures/..."}, ...]}, ...]}
// Throws std::runtime_error naming the file and the faulty entry.
std::vector<VotingGroup> loadVotingFile(const std::filesystem::path& file);
std::vector<VotingGroup> parseVotingFile(std::string_view text, std::string_view source = "voting file");

// assets/voting.json of the asset root.
std::filesystem::path defaultVotingFile();

// Counter keys travel unencoded in a query, so they must be plain URL-safe tokens.
bool isUrlSafeToken(std::string_view key);

}  // namespace zv
