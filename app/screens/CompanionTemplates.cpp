/*
 * Gathers the registration calls of the single screens and modals, so that one call at start-up
 * makes their templates known to the asset store. A new template stays unknown until its
 * registration is added here.
 */
#include "app/screens/CompanionTemplates.h"

#include "app/screens/ClueModalTemplate.h"
#include "app/screens/InventoryScreenTemplate.h"
#include "app/screens/InvestigationScreenTemplate.h"
#include "app/screens/MenuModalTemplate.h"
#include "app/screens/StartScreenTemplate.h"
#include "app/screens/VotingModalTemplate.h"

namespace zv {

void registerCompanionTemplates(AssetStore& assets) {
  registerStartScreenTemplate(assets);
  registerInventoryScreenTemplate(assets);
  registerInvestigationScreenTemplate(assets);
  registerMenuModalTemplate(assets);
  registerClueModalTemplates(assets);
  registerVotingModalTemplate(assets);
}

}  // namespace zv
