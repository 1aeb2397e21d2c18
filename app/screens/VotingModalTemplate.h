#pragma once

namespace zv {

class AssetStore;

// "ModalScreens/VotingModal": the question, two options (picture, name, "VoteOption0" and
// "VoteOption1" buttons), the choice prompt and, once voted, the audience's two bars.
void registerVotingModalTemplate(AssetStore& assets);

}  // namespace zv
