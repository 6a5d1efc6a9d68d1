/*
 * Turns template text into a shared asset and builds scene objects from it on request. FromText
 * parses once and keeps the document, so repeated Instantiate calls reuse it without parsing
 * again.
 */
#include "studio/common/TemplateAsset.h"

#include "studio/common/Logger.h"

namespace VorlGames::Common {

std::shared_ptr<TemplateAsset> TemplateAsset::FromText(std::string_view text, std::string_view name) {
    std::string problem;
    auto document = Engine::Templates::Parse(text, name, problem);
    if (!document) {
        // A parse failure is logged here and reaches the caller as null.
        Logger::LogError(problem);
        return nullptr;
    }
    auto asset = std::make_shared<TemplateAsset>();
    asset->SetName(Engine::ResourceAssets::NameOf(name));
    asset->document_ = std::move(document);
    return asset;
}

Engine::SceneObject* TemplateAsset::Instantiate(Engine::Transform* parent) const {
    // An asset constructed without FromText holds no document and yields null.
    return document_ ? Engine::Templates::Instantiate(*document_, parent) : nullptr;
}

}  // namespace VorlGames::Common
