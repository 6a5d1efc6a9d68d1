/*
 * Defines three shared results without text, so none shows a label; only DefaultCanInteract
 * permits a use.
 */
#include "game/world/interaction/Interaction.h"

namespace Tollmere {

const InteractionInfo InteractionInfo::Default{false, {}, InteractionsIcons::None};
const InteractionInfo InteractionInfo::DefaultCanInteract{true, {}, InteractionsIcons::Hand};
const InteractionInfo InteractionInfo::DefaultCannotInteract{false, {}, InteractionsIcons::Cant};

}  // namespace Tollmere
