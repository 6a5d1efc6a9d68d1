#pragma once

#include "sdk/foundation/config/ConfigNode.h"
#include "sdk/foundation/config/ValidationContext.h"

#include <string>
#include <vector>

namespace Vantorin::Facebook {

// The "facebook" section: the app's ids from Facebook's dashboard and how its SDK starts.
class FacebookConfigNode : public ConfigNode, public IPreBuildValidatedAsset {
public:
    static constexpr const char* ConfigKey = "facebook";

    std::string appId;
    // For Facebook's views; not read at run time.
    std::string displayName;
    std::string clientToken;
    bool initializeAutomatically = true;
    bool cookie = true;
    bool status = true;
    // Web only.
    bool xfbml = false;
    // A build setting of the sharing provider; not read at run time.
    bool enableContentProvider = true;

    std::string Key() const override { return ConfigKey; }
    std::vector<ValidationResult> ValidatePrebuild() override;
};

}  // namespace Vantorin::Facebook
