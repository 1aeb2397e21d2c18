#pragma once
#include <string_view>

#include "showserver/Answer.h"
#include "showserver/Caller.h"
#include "showserver/ClueSet.h"
#include "showserver/Store.h"
#include "showserver/VotePolicy.h"
#include "showserver/VotingFile.h"

namespace zv::showserver {


// Turns one query into one answer: finds the operation, checks who asks and what is missing, and
// runs its handler. The reply may come later and from another thread (a journal commit).
class ShowService {
 public:
  ShowService(Store& store, const VotingFile& voting, const ClueSet& clues, VotePolicy votes = {})
      : store_(store), voting_(voting), clues_(clues), votes_(votes) {}

  void handle(std::string_view queryText, Caller caller, Reply reply);

  Store& store() { return store_; }

 private:
  void run(std::string_view queryText, Caller caller, const Reply& reply);

  Store& store_;
  const VotingFile& voting_;
  const ClueSet& clues_;
  VotePolicy votes_;
};

}  // namespace zv::showserver
