#pragma once

#include "platform/scene/ResourceAssets.h"

#include <concepts>
#include <memory>
#include <string>
#include <string_view>

namespace VorlGames::Common {

// Base of the studio's data assets (settings, identifiers): shared objects loaded from the built-in
// resources or the addressable content. An asset type T is loadable when it offers
//   static std::shared_ptr<T> FromText(std::string_view text, std::string_view name);
// which answers null for a text that is not a T. Asset-reference fields of scene data share one object
// per resources path.
class Asset : public Engine::ResourceAsset {
public:
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

private:
    std::string name_;
};

template <class T>
concept LoadableAsset = std::derived_from<T, Asset> && requires(std::string_view text) {
    { T::FromText(text, text) } -> std::convertible_to<std::shared_ptr<T>>;
};

}  // namespace VorlGames::Common
