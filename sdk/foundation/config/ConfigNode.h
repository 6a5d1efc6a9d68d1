#pragma once

#include "platform/core/Event.h"
#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/json/JsonTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Vantorin {

// Told that the values of an object were changed in place from outside (a configuration patch).
class IExternalUpdateNotifier {
public:
    virtual ~IExternalUpdateNotifier() = default;
    // Runs the object's hook, then raises its UpdatedExternally event.
    virtual void RaiseUpdatedExternally() = 0;
};

// Whether an object accepts in-place updates.
class IExternalUpdateController {
public:
    virtual ~IExternalUpdateController() = default;
    virtual bool WantsExternalUpdates() const = 0;
};

// An object built from the whole configuration, told when the configuration changes.
class IPropertyTreeUpdateWatcher {
public:
    virtual ~IPropertyTreeUpdateWatcher() = default;
    virtual void OwnerPropertyTreeUpdated() = 0;
};
class IContainerUpdateWatcher {
public:
    virtual ~IContainerUpdateWatcher() = default;
    virtual void OwnerContainerUpdated() = 0;
};

// A node whose stored values an older version may have left behind; the editor's tools upgrade them.
class IVersionedConfigNode {
public:
    virtual ~IVersionedConfigNode() = default;
    // True when it changed anything.
    virtual bool UpgradeVersion() = 0;
};

// Marks a field the editor's node writer leaves out; not read at run time.
struct DontSerializeToConfig : ::Engine::Attribute {};

// The link of a node to an online spreadsheet, for editor tools.
struct GoogleSheetsCache {
    std::string url;
    std::vector<std::string> sheetsNames;
    std::vector<std::string> sheetsGuids;
    std::string preferredSheet;

    // The id of the preferred sheet; empty when it is not listed.
    std::string PreferredSheetGuid() const;
};

// Data the project keeps as an asset, as the build's checks see it; configuration nodes are among it.
class IDataAsset {
public:
    virtual ~IDataAsset() = default;
};

// The base of every module's configuration: built from its section of the configuration by key.
class ConfigNode : public IDataAsset,
                   public IExternalUpdateNotifier,
                   public IExternalUpdateController,
                   public IDeserializationCallback {
public:
    ~ConfigNode() override = default;

    // Bookkeeping of the editor's configuration tools.
    bool useThisConfig = true;
    bool isUpToDateWithConfig = true;
    GoogleSheetsCache googleSheetsCache;

    ::Engine::Event<> UpdatedExternally;

    virtual std::string Key() const = 0;
    virtual bool SupportsCache() const { return true; }
    virtual bool SupportsGoogleSheets() const { return false; }
    virtual void OnWillSerialize() {}
    void OnDeserialization(const void*) override {}
    virtual bool IsValid() const { return true; }
    virtual bool Validate() { return false; }
    virtual void OnOwnerContainerUpdated() {}
    virtual void OnContentExternallyUpdated() {}
    bool WantsExternalUpdates() const override { return true; }
    void RaiseUpdatedExternally() override {
        OnContentExternallyUpdated();
        UpdatedExternally.Raise();
    }
};

// An empty base for editor extensions of nodes.
class ConfigNodeExtension {
public:
    virtual ~ConfigNodeExtension() = default;
};

// A plain node whose section key is its type name.
class JsonConfigNode : public IExternalUpdateNotifier, public IExternalUpdateController {
public:
    ::Engine::Event<> UpdatedExternally;

    bool WantsExternalUpdates() const override { return true; }
    void RaiseUpdatedExternally() override {
        OnContentExternallyUpdated();
        UpdatedExternally.Raise();
    }
    virtual void OnContentExternallyUpdated() {}

    // The assembly-qualified name without version, culture and key.
    static std::string GetConfigKey(const ::Engine::TypeInfo* type) { return GetTypeName(type); }
    static std::string GetTypeName(const ::Engine::TypeInfo* type);
    static std::string GetConfigKey(std::string text) { return text; }
};

// A node that also keeps generic data, stored as JSON text with the node. No node of this game uses it.
class SerializedConfigNode : public ConfigNode, public IGenericDataProvider {
public:
    std::string serializedGenericData;

    std::shared_ptr<PropertyTree> GenericData() override;
    void MarkDirty() override;
    void UpdateIfDirty() override;
    std::shared_ptr<PropertyTree> GetGenericData(std::string_view path) override;
    std::shared_ptr<PropertyTree> GetOrCreateGenericData(std::string_view path) override;
    // Before the node is stored.
    void OnWillSerialize() override { UpdateIfDirty(); }
    bool IsDirty() const { return isDirty; }

private:
    std::shared_ptr<PropertyTree> genericData;
    bool isDirty = false;
};

}  // namespace Vantorin
