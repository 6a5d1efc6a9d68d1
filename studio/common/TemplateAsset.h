#pragma once

#include "platform/core/SceneObject.h"
#include "platform/scene/Templates.h"
#include "studio/common/Asset.h"

#include <memory>
#include <string_view>

namespace VorlGames::Common {

// A template file found as an asset (by resources path): instantiating it builds its objects. Its
// name is the file's name.
class TemplateAsset : public Asset {
public:
    static std::shared_ptr<TemplateAsset> FromText(std::string_view text, std::string_view name);

    // The root of the new instance, or none with an error line when the template cannot be built.
    Engine::SceneObject* Instantiate(Engine::Transform* parent = nullptr) const;

private:
    std::shared_ptr<const Engine::TemplateDocument> document_;
};

}  // namespace VorlGames::Common
