/*
 * Loads the configuration from the shipped text, lays a stored patch over it and merges new
 * patches into it while it is live. LoadConfigText finds the text, LoadConfig parses it and adds
 * the stored patch if the saved hash matches the shipped one, and ApplyPatch puts a new patch in
 * the place of the stored one. That replacement rests on a counter-patch from ThreeWayMerge, which
 * holds the values the patched keys had before. It has to be built and stored before the
 * configuration is updated, because afterwards those values are gone.
 */
#include "sdk/foundation/config/ConfigTools.h"

#include "platform/runtime/GZip.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"
#include "sdk/foundation/config/ConfigHash.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/utility/CryptographyUtility.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/core/ReflectionUtility.h"

#include <atomic>

namespace Vantorin {
namespace {

using Utility::FileUtility;
using Prefs = ::Engine::Storage::Preferences;

struct State {
    std::shared_ptr<Config> lastLoadedConfig;
    // Describes the text last read from the resources; it stays false until LoadConfigText has got
    // that far.
    std::atomic<bool> isConfigFileUnchanged{false};
};

State& TheState() {
    static State state;
    return state;
}

constexpr auto Target = ConfigTools::ConfigTargetDirectory;

void SetPreference(const char* key, const std::string& value) {
    Prefs::SetString(key, value);
    (void)Prefs::Save();
}

// Patch files and both preferences gone: the shipped configuration stands alone.
void DiscardStoredPatch() {
    SetPreference(ConfigTools::PatchedConfigHashKey, "");
    SetPreference(ConfigTools::LastPatchIdKey, "");
    FileUtility::DeleteFile(ConfigTools::LastPatchFilename, Target);
    FileUtility::DeleteFile(ConfigTools::LastCounterPatchFilename, Target);
}

// A patch counts only for the shipped configuration it was stored against; a build with another
// hash puts it out of force.
bool StoredPatchInForce() {
    return FileUtility::FileExists(ConfigTools::LastPatchFilename, Target) &&
           Prefs::GetString(ConfigTools::PatchedConfigHashKey) == ConfigTools::GetConfigHash();
}

// Both files are written before the preferences, so an IOException from either write leaves the
// saved id and hash as they were. It is only logged, and ApplyPatch still merges the patch into
// the live configuration.
void StorePatch(std::string_view patchText, const PropertyTree& counterPatch, const std::string& patchId) {
    try {
        FileUtility::WriteTextFile(ConfigTools::LastCounterPatchFilename, Json::GetJsonFromPropertyTree(counterPatch),
                                   Target);
        FileUtility::WriteTextFile(ConfigTools::LastPatchFilename, patchText, Target);
        SetPreference(ConfigTools::LastPatchIdKey, patchId);
        SetPreference(ConfigTools::PatchedConfigHashKey, ConfigTools::GetConfigHash());
    } catch (const Utility::IOException&) {
        Log::Error("Could not save patch on the disk because of I/O Exception");
    }
}

// Accepts a null tree so that ThreeWayMerge can keep descending when one side lacks the branch.
// The result is a plain pointer owned by the tree.
const PropertyTree* ChildTree(const PropertyTree* tree, const std::string& key) {
    if (!tree) return nullptr;
    const auto* child = tree->PropertyTrees()->Find(key);
    return child ? child->get() : nullptr;
}

std::shared_ptr<StringProperty> ChildProperty(const PropertyTree* tree, const std::string& key) {
    if (!tree) return nullptr;
    const auto* cell = tree->Properties()->Find(key);
    return cell ? *cell : nullptr;
}

}  // namespace

std::shared_ptr<Config> ConfigTools::LoadConfig(bool forceReload) {
    auto& state = TheState();
    if (!state.lastLoadedConfig || forceReload) state.lastLoadedConfig = LoadConfigFromFile();
    return state.lastLoadedConfig;
}

std::shared_ptr<Config> ConfigTools::LoadConfigFromFile() { return LoadConfig(LoadConfigText(false)); }

// Without text, or with text that cannot be parsed, the result is an empty Config rather than
// null.
std::shared_ptr<Config> ConfigTools::LoadConfig(const std::optional<std::string>& configText) {
    if (!configText) return std::make_shared<Config>();
    std::shared_ptr<Config> config;
    try {
        config = std::make_shared<Config>(*JsonParser::ParseJsonToPropertyTree(*configText));
    } catch (const std::exception&) {
        // Reading configuration never fails hard: the SDK goes on without its settings.
        Log::Error("Corrupted config file. Check config.json.");
        return std::make_shared<Config>();
    }
    if (!FileUtility::FileExists(LastPatchFilename, Target)) return config;
    if (Prefs::GetString(PatchedConfigHashKey) != GetConfigHash()) {
        DiscardStoredPatch();
        return config;
    }
    const auto patchText = FileUtility::ReadTextFile(LastPatchFilename, Target);
    if (!patchText || patchText->empty()) return config;
    std::shared_ptr<PropertyTree> patch;
    try {
        patch = JsonParser::ParseJsonToPropertyTree(*patchText);
    } catch (const std::exception& error) {
        // A stored patch that cannot be read is dropped like a stale one, not re-read at every start.
        Log::ErrorFormat("Could not read the stored configuration patch, it is discarded: {0}",
                         std::string(error.what()));
        DiscardStoredPatch();
        return config;
    }
    config->Update(*patch);
    return config;
}

std::optional<std::string> ConfigTools::LoadConfigText(bool checkStreamingAssets) {
    using ::Engine::Storage::Resources;
    // Text found here returns before the hash check below, so isConfigFileUnchanged keeps its
    // earlier value.
    if (checkStreamingAssets && FileUtility::FileExists("Core/config.json", Utility::TargetDirectory::StreamingAssets))
        return FileUtility::ReadTextFile("Core/config.json", Utility::TargetDirectory::StreamingAssets);
    auto text = Resources::LoadText("Core/config");
    if (!text || text->empty()) {
        Log::Warning("Could not load local Config");
        const auto bytes = Resources::LoadBytes("Core/compressed_config");
        if (!bytes) {
            Log::Warning("Local config not found");
            return std::nullopt;
        }
        if (bytes->empty()) {
            Log::Warning("Local config is empty");
            return std::nullopt;
        }
        auto unpacked = ::Engine::GZip::Decompress(*bytes);
        if (!unpacked.Ok) {
            Log::Error("Corrupted config file. Check config.json.");
            return std::nullopt;
        }
        text = std::string(unpacked.Data.begin(), unpacked.Data.end());
        Log::Info("Loaded local config from compressed file.");
    }
    TheState().isConfigFileUnchanged = ValidateHash(*text);
    return text;
}

// Drops only the cached pointer: holders of the old Config keep it, and the next LoadConfig call
// reads the text again.
void ConfigTools::ResetConfigCache() { TheState().lastLoadedConfig.reset(); }

void ConfigTools::ApplyPatch(std::string_view patchText, bool permanent) {
    // The id is taken from the raw text, so the same JSON with different spacing counts as a new
    // patch.
    const std::string patchId = GetChecksum(patchText);
    const std::string lastId = Prefs::GetString(LastPatchIdKey);
    if (!lastId.empty() && lastId == patchId && FileUtility::FileExists(LastPatchFilename, Target)) {
        Log::Info("New patch is identical to currently applied one");
        return;
    }
    // Half an answer would undo the stored patch's values and store itself as the new one.
    const auto patch = JsonParser::ParseCompleteObject(patchText);
    if (!patch) {
        (void)JsonParser::ParseJsonToPropertyTree(patchText);  // the reader's own error, where it has one
        throw InvalidJsonFormatException("The patch is not one complete JSON object");
    }
    auto config = Core::Config();
    if (!config) {
        // LoadConfig already lays a stored patch in force over the shipped values, which is the
        // state the counter-patch below expects.
        config = LoadConfig();
        Core::SetConfig(config);
    }
    if (StoredPatchInForce()) {
        const auto counterText = FileUtility::ReadTextFile(LastCounterPatchFilename, Target);
        std::shared_ptr<PropertyTree> oldCounterPatch;
        try {
            if (counterText && !counterText->empty())
                oldCounterPatch = JsonParser::ParseJsonToPropertyTree(*counterText);
        } catch (const InvalidJsonFormatException&) {
            // A damaged counter-patch cannot undo the stored patch any more than a missing one.
        }
        // Without the old values the stored patch cannot be taken back, so the new one is neither
        // stored nor merged.
        if (!oldCounterPatch) {
            Log::Error("Can't load last patch's counter-patch. To prevent data corruption, merge won't happen!");
            return;
        }
        // The old counter-patch is asked first because the configuration already holds the stored
        // patch's values. If a shipped as 1 and is now patched to 5, a new patch setting a to 9
        // must record 1, not 5. This has to run before the next line changes the old
        // counter-patch.
        if (permanent) StorePatch(patchText, *ThreeWayMerge(*patch, oldCounterPatch.get(), config.get()), patchId);
        // One merge both undoes the old patch and applies the new one. With a shipped as 1 and
        // patched to 5, a new patch setting b to 7 turns the counter-patch into a = 1, b = 7.
        oldCounterPatch->Update(*patch);
        config->Update(*oldCounterPatch);
        return;
    }
    if (permanent) StorePatch(patchText, *ThreeWayMerge(*patch, config.get(), config.get()), patchId);
    config->Update(*patch);
}

// Values already merged stay in the live configuration until it is loaded again. The saved hash
// can remain, since without the patch file StoredPatchInForce is false.
void ConfigTools::DeleteLastConfigPatch() {
    FileUtility::DeleteFile(LastPatchFilename, Target);
    FileUtility::DeleteFile(LastCounterPatchFilename, Target);
    SetPreference(LastPatchIdKey, "");
}

std::string ConfigTools::GetConfigHash() {
    // Registration comes first because the type is looked up by its name at run time; without the
    // type or its attribute the hash is empty.
    RegisterFoundationTypes();
    const auto type = Utility::ReflectionUtility::GetType("Vantorin.Data.Config.ConfigHash");
    const auto* value = type ? type->GetAttribute<Data::Config::ConfigHashValueAttribute>() : nullptr;
    return value ? value->HashValue : std::string();
}

std::string ConfigTools::GetChecksum(std::string_view data) { return Utility::CryptographyUtility::MD5(data); }

bool ConfigTools::IsConfigFileUnchanged() { return TheState().isConfigFileUnchanged; }

// Builds a tree with the keys of source but the values of the checks, the first check winning over
// the second.
std::shared_ptr<PropertyTree> ConfigTools::ThreeWayMerge(const PropertyTree& source, const PropertyTree* firstCheck,
                                                         const PropertyTree* secondCheck) {
    auto result = std::make_shared<PropertyTree>();
    for (const auto& [key, patchTree] : *source.PropertyTrees()) {
        const PropertyTree* first = ChildTree(firstCheck, key);
        const PropertyTree* second = ChildTree(secondCheck, key);
        // Neither check knows the branch, so one Null cell stands for all of it instead of a tree
        // of Nulls.
        if (!first && !second)
            result->AddProperty(key, std::make_shared<JsonProperty>("null", JsonObjectType::Null));
        else
            result->AddPropertyTree(key, ThreeWayMerge(*patchTree, first, second));
    }
    for (const auto& [key, cell] : *source.Properties()) {
        // With source a = 9, c = 3, first check a = 1 and second check a = 5, the result is a = 1
        // and c = Null. A Null cell already in the first check is kept too, so a key recorded as
        // absent stays so through later patches.
        auto kept = ChildProperty(firstCheck, key);
        if (!kept) kept = ChildProperty(secondCheck, key);
        if (!kept) kept = std::make_shared<JsonProperty>("null", JsonObjectType::Null);
        result->AddProperty(key, kept);
    }
    return result;
}

}  // namespace Vantorin
