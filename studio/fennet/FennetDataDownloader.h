#pragma once

#include "platform/core/Event.h"
#include "platform/core/SceneBehaviour.h"
#include "studio/fennet/DownloadedData.h"

#include <string>

namespace Fennet::EngineBehaviours {

// Fetches one URL per request and announces every result to every listener, which picks its own
// by DataId. Downloads stop when the object is destroyed.
class FennetDataDownloader : public Engine::SceneBehaviour {
public:
    Engine::Event<const DownloadedData&> OnDataDownloadCompleted;

    void Download(std::string dataId, std::string url);
    Engine::Routine GetData(std::string dataId, std::string url);
};

}  // namespace Fennet::EngineBehaviours
