/*
 * Reads JSON text into structs registered by type, and hands out assets that several fields can
 * share by resource name. A shared load tries a weak cache first, then loads the text and takes
 * the same path as a direct read. That path checks registration, syntax and the top level in turn,
 * then fills the target through a reader that logs and counts errors.
 */
#include "platform/scene/DataAsset.h"

#include "platform/core/Debug.h"
#include "platform/storage/Resources.h"

#include <map>
#include <string>
#include <utility>

namespace Engine {
namespace {

class AssetReader final : public FieldReader {
public:
    AssetReader(std::string_view label, std::string typeName, const DataAsset::Options& options)
        : label_(label), options_(options) {
        BeginType(std::move(typeName));
    }

    int errors() const { return errors_; }

protected:
    void Report(std::string detail) override {
        ++errors_;
        Debug::LogError(label_ + ": " + detail);
    }
    void ReportUnknownField(std::string detail) override {
        // A tolerated unknown field bypasses Report, so the error count stays as it was and the
        // read can still succeed.
        if (!options_.unknownFieldsAsWarnings) return Report(std::move(detail));
        Debug::LogWarning(label_ + ": " + detail);
    }
    void Defer(std::string reference, std::string where, Assign) override {
        Report(where + ": '" + reference + "' names an object, and a data file has no objects");
    }

private:
    std::string label_;
    const DataAsset::Options& options_;
    int errors_ = 0;
};

// Held weakly: an asset lives as long as its holders, and a later load reads the file afresh.
std::map<std::pair<std::type_index, std::string>, std::weak_ptr<void>>& SharedAssets() {
    static std::map<std::pair<std::type_index, std::string>, std::weak_ptr<void>> assets;
    return assets;
}

}  // namespace

std::shared_ptr<void> SceneFields::LoadSharedAsset(std::type_index type, const std::string& name,
                                                   std::shared_ptr<void> (*make)(), FieldReader& reader) {
    auto& assets = SharedAssets();
    // The type is part of the key because callers cast the void pointer back to it; one name read
    // as two types gives two objects.
    const auto key = std::make_pair(type, name);
    if (auto it = assets.find(key); it != assets.end()) {
        if (auto live = it->second.lock()) return live;
    }
    auto text = Storage::Resources::LoadText(name);
    if (!text) {
        reader.Error("no asset '" + name + "' among the resources");
        return nullptr;
    }
    auto asset = make();
    if (!DataAsset::ReadStructText(type, asset.get(), *text, name, {})) {
        reader.Error("the asset '" + name + "' is damaged");
        return nullptr;
    }
    // Stored only after a full read, so a damaged asset is tried again next time. This also
    // replaces an expired entry.
    assets[key] = asset;
    return asset;
}

bool DataAsset::ReadStructText(std::type_index type, void* target, std::string_view text, std::string_view label,
                               const Options& options) {
    if (!ComponentRegistry::FindStruct(type)) {
        Debug::LogError(std::string(label) + ": its type " + SceneFields::TypeName(type) +
                        " is not registered (ComponentRegistry::RegisterStruct)");
        return false;
    }
    std::string problem;
    auto root = SceneValue::Parse(text, problem);
    if (!root) {
        Debug::LogError(std::string(label) + ": not valid JSON (" + problem + ")");
        return false;
    }
    if (!root->IsObject()) {
        Debug::LogError(std::string(label) + ": the top level must be an object, got " + root->Describe());
        return false;
    }
    AssetReader reader(label, SceneFields::TypeName(type), options);
    // A bad list element is reported while the list itself still returns true, so the count must
    // be checked too.
    return SceneFields::ReadStruct(type, target, *root, reader) && reader.errors() == 0;
}

}  // namespace Engine
