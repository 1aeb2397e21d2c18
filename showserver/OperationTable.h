#pragma once
#include <array>
#include <span>
#include <string_view>

#include "showserver/Answer.h"
#include "showserver/Caller.h"
#include "showserver/ClueSet.h"
#include "showserver/Query.h"
#include "showserver/Store.h"
#include "showserver/VotePolicy.h"
#include "showserver/VotingFile.h"

namespace zv::showserver {

enum class Access { Anyone, Operator };

// What a handler gets: the parsed query (required parameters already checked) and the state.
struct Request {
  const Query& query;
  Store& store;
  const VotingFile& voting;
  const ClueSet& clues;
  const Caller& caller;
  const VotePolicy& votes;
};

using Handler = void (*)(const Request& request, Reply reply);

// One line of the protocol: the query's first word, its required parameters, who may call it.
struct Operation {
  std::string_view name;
  std::array<std::string_view, 2> params;
  Access access;
  Handler handler;
  std::string_view summary;
};

std::span<const Operation> operations();
// The most parameters any operation takes; a query with more is refused before it is looked at.
std::size_t mostParameters();
const Operation* findOperation(std::string_view name);

}  // namespace zv::showserver
