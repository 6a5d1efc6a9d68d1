#pragma once

#include "platform/runtime/TypeRegistry.h"
#include "platform/storage/Resources.h"
#include "studio/common/Asset.h"
#include "studio/common/Logger.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace VorlGames::Common {

// A settings asset of which the app ships exactly one, found among the built-in resources by its
// file extension (T::AssetExtension, say ".vorlsettings") and cached after the first lookup.
template <class T>
class SingletonAsset : public Asset {
public:
    static std::shared_ptr<T> Instance() {
        if (instance) return instance;
        std::vector<std::shared_ptr<T>> found;
        for (const auto& name : Engine::Storage::Resources::LoadAll("")) {
            if (!std::string_view(name).ends_with(T::AssetExtension)) continue;
            auto text = Engine::Storage::Resources::LoadText(name);
            if (!text) continue;
            if (auto asset = T::FromText(*text, name)) found.push_back(std::move(asset));
        }
        if (found.empty()) throw std::runtime_error("Could not find any singleton scriptable object in the resources.");
        if (found.size() > 1)
            Logger::LogWarning("Multiple instances of the singleton scriptable object of type " +
                               Engine::TypeRegistry::Instance().NameOf(typeid(T)) + " found in the resources.");
        instance = found.front();
        return instance;
    }
    static std::shared_ptr<T> activeInstance() { return Instance(); }

private:
    static inline std::shared_ptr<T> instance;
};

}  // namespace VorlGames::Common
