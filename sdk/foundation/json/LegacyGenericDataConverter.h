#pragma once

#include "sdk/foundation/json/PropertyTree.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantorin {

// One record of the older generic-data form: a flat list of nodes linked by their ids.
struct GenericObjectNode {
    std::string propertyGuid;           // this node's id
    std::string path;                   // its key under the parent; for a top node the field's path
    std::string value;                  // a primitive's text
    std::string type;                   // an object's type name, as "core_InstanceType" holds it
    std::vector<std::string> children;  // the ids of its members or elements, in order
};

// Turns the older node list into the generic-data tree that fields marked GenericObjectAttribute are
// written from. Top nodes are those no other node names as a child.
class LegacyGenericDataConverter {
public:
    // Broken links (a missing child, a node reached twice) are logged and left out; the rest converts.
    static std::shared_ptr<PropertyTree> Convert(const std::vector<GenericObjectNode>& nodes);
};

}  // namespace Vantorin
