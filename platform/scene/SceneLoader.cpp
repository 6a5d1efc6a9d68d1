/*
 * Builds scenes from JSON text and registers scene files with the SceneManager. Load finds and
 * reads the file, then LoadText parses it, checks the top level and runs one Builder over the root
 * entries. Registered scenes go through Load on each build, so edits to a file show on the next
 * load.
 */
#include "platform/scene/SceneLoader.h"

#include "platform/core/Debug.h"
#include "platform/core/SceneManager.h"
#include "platform/scene/ObjectBuilder.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/Resources.h"

#include <memory>

namespace Engine {

SceneLoadResult SceneLoader::Load(std::string_view resourceName, Scene& scene) {
    auto file = Storage::Resources::Resolve(resourceName);
    if (!file) {
        Debug::LogError("SceneLoader: no scene file '" + std::string(resourceName) + "'; nothing loaded");
        return {};
    }
    const std::string label = SceneDetail::LabelFor(*file);
    auto text = Storage::FileSystem::ReadText(*file);
    if (!text) {
        Debug::LogError(label + ": " + text.Error() + "; nothing loaded");
        return {};
    }
    return LoadText(text.Value(), label, scene);
}

SceneLoadResult SceneLoader::LoadText(std::string_view text, std::string_view label, Scene& scene) {
    SceneLoadResult result;
    std::string problem;
    auto parsed = SceneValue::Parse(text, problem);
    // Shared because the build records keep using it after this function returns.
    auto document = parsed ? std::make_shared<const SceneValue>(std::move(*parsed)) : nullptr;
    const SceneValue::Array* objects = document ? SceneDetail::ObjectsOf(*document, problem) : nullptr;
    if (!objects) {
        Debug::LogError(std::string(label) + ": " + problem + "; nothing loaded");
        // Set by hand, as this line did not pass through the builders' counter.
        result.errors = 1;
        return result;
    }
    auto scope = std::make_shared<SceneDetail::Scope>();
    scope->file = label;
    scope->document = document;
    int topErrors = 0;
    for (const auto& [key, value] : document->AsObject())
        if (key != "objects") {
            Debug::LogError(std::string(label) + ": unknown key '" + key + "' at the top");
            ++topErrors;
        }

    // Lowering the baseline adds the top-level errors to the difference. With the counter at 10
    // and 2 unknown keys it is 8; 3 builder errors raise the counter to 13, giving 5.
    const int errorsBefore = SceneDetail::ErrorCount() - topErrors;
    {
        // Has to stay open until Finish has assigned the references, since closing it lets Awake
        // run.
        ObjectBuildScope build;
        SceneDetail::Builder builder(scope, 0);
        for (std::size_t i = 0; i < objects->size(); ++i) builder.Build((*objects)[i], nullptr, scene, "", i);
        builder.Finish();
        result.objects = builder.objectCount();
    }
    result.loaded = true;
    result.errors = SceneDetail::ErrorCount() - errorsBefore;
    std::string line = "Loaded scene '" + scene.name() + "' from " + std::string(label) + ": " +
                       std::to_string(result.objects) + (result.objects == 1 ? " object" : " objects");
    if (result.errors > 0) line += ", " + std::to_string(result.errors) + (result.errors == 1 ? " error" : " errors");
    Debug::Log(line);
    return result;
}

void SceneLoader::RegisterScene(const std::string& sceneName) {
    std::string resource = std::string(Folder) + "/" + sceneName;
    // The lambda outlives this call, so it holds its own copy of the name.
    SceneManager::RegisterScene(sceneName, [resource](Scene& scene) { Load(resource, scene); });
}

int SceneLoader::RegisterAll() {
    int count = 0;
    for (const std::string& file : Storage::Resources::LoadAll(Folder)) {
        // "scenes/Town/Harbour.json" is the scene "Town/Harbour".
        std::string sceneName = file.substr(Folder.size() + 1);
        auto dot = sceneName.rfind('.');
        // Without a slash rfind gives npos, and adding 1 wraps to 0. A dot that starts the last
        // segment is no extension, so "Town/.x" stays whole.
        if (dot != std::string::npos && dot > sceneName.rfind('/') + 1) sceneName.erase(dot);
        if (sceneName.empty()) continue;
        RegisterScene(sceneName);
        ++count;
    }
    return count;
}

}  // namespace Engine
