#pragma once
#include <string_view>

namespace zv::showserver {

// Where the show lives in Redis, all under one prefix so the show can share a Redis with other
// data. Every change also bumps the sequence and is published on the change channel, so each
// server keeps a copy that follows Redis in the order Redis applied the changes.
namespace redis_keys {
inline constexpr std::string_view kStatus = "zevarinte:status";
inline constexpr std::string_view kWait = "zevarinte:wait";
inline constexpr std::string_view kClueList = "zevarinte:clues";    // numbers in the order they came
inline constexpr std::string_view kClueSet = "zevarinte:clue-set";  // the same numbers, for "once only"
inline constexpr std::string_view kVotes = "zevarinte:votes";       // hash: counter key -> count
inline constexpr std::string_view kVoters = "zevarinte:voters";     // set of "GROUP|VOTER" whose vote counted
inline constexpr std::string_view kVoted = "zevarinte:voted";       // hash: group index -> voters counted
// Sorted set: phone id -> Redis time (ms) of the round that last reported it; not show state, so
// a reset leaves it.
inline constexpr std::string_view kPresence = "zevarinte:presence";
inline constexpr std::string_view kSequence = "zevarinte:sequence"; // number of the last change
inline constexpr std::string_view kChanges = "zevarinte:changes";   // channel: "SEQUENCE|CHANGE"
}  // namespace redis_keys

}  // namespace zv::showserver
