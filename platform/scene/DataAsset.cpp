#include "platform/scene/DataAsset.h"

#include "platform/core/Debug.h"

#include <string>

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

}  // namespace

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
    return SceneFields::ReadStruct(type, target, *root, reader) && reader.errors() == 0;
}

}  // namespace Engine
