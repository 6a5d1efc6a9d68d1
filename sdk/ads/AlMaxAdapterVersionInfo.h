#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Vantorin::Advertisements::AppLovinMAX {

// One mediated network adapter shipped with the app, from the resource
// "Core/ApplovinMaxAdapterVersionInfo" (a JSON array of {"name", "version"}).
class AlMaxAdapterVersionInfo {
public:
    std::string name;
    std::string version;

    // The shipped list; empty when the resource is missing, empty or unreadable (the last is logged).
    static std::vector<AlMaxAdapterVersionInfo> AdapterList();
};

// The list as the resource's reader fills it.
class AlMaxAdapterVersionList {
public:
    std::vector<std::shared_ptr<AlMaxAdapterVersionInfo>> adapters;
};

}  // namespace Vantorin::Advertisements::AppLovinMAX
