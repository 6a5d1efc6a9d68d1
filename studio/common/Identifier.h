#pragma once

#include "studio/common/Asset.h"

#include <memory>
#include <string>

namespace VorlGames::Common {

// An asset without fields: the asset object itself is the key (compare the pointers).
class Identifier : public Asset {
public:
    static std::shared_ptr<Identifier> FromText(std::string_view, std::string_view name) {
        auto identifier = std::make_shared<Identifier>();
        identifier->SetName(std::string(name));
        return identifier;
    }
};

template <class T>
class IIdentified {
public:
    virtual ~IIdentified() = default;
    virtual std::shared_ptr<T> Identifier() const = 0;
    virtual std::string GetIdentifierPotentialName() const = 0;
};

// A settings asset keyed by an identifier asset.
template <class T>
class IdentifiedAsset : public Asset, public IIdentified<T> {
public:
    std::shared_ptr<T> Identifier() const override { return _identifier; }
    std::string GetIdentifierPotentialName() const override { return {}; }

    std::shared_ptr<T> _identifier;
};

}  // namespace VorlGames::Common
