#pragma once

#include "platform/core/Color.h"
#include "platform/core/Object.h"
#include "platform/runtime/FieldDrawingAttribute.h"
#include "platform/runtime/TypeRegistry.h"

#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace Vantorin {

// Field annotations for the editor's inputs: pickers of known values, path pickers, read-only fields,
// coloured headers, list layouts. They are attached to field descriptions (TypeBuilder::Field) and
// drawn only by the editor; at run time they are data, and only the type selector computes a list.

// Base of every picker of a text value.
class SelectorAttribute : public ::Engine::FieldDrawingAttribute {
public:
    bool DisplayLabel = true;
    bool AllowEmpty = false;
    bool AllowManualInput = false;
    bool AllowSearch = true;
    bool SearchCaseSensitive = false;
    std::string EmptyLabel = "<Empty>";
    // Shown for a stored value that is not in the list.
    std::optional<std::string> UndefinedItemsWarning;

    // The values offered.
    virtual std::vector<std::string> Elements() const = 0;
    // The values offered for insertion.
    virtual std::vector<std::string> InsertElements() const { return Elements(); }
};

// Full names of the concrete types deriving from BaseType, in the type registry's order.
class TypeSelectorAttribute : public SelectorAttribute {
public:
    const ::Engine::TypeInfo* BaseType = nullptr;
    bool IncludeBaseType = false;
    const ::Engine::TypeInfo* ExcludeDerivingFrom = nullptr;
    // Names after their last '.', with "`1" shown as "<>".
    bool ShortenTypeNames = false;

    explicit TypeSelectorAttribute(const ::Engine::TypeInfo* baseType = nullptr) : BaseType(baseType) {
        AllowSearch = false;
    }

    // Listed on first use and kept.
    const std::vector<std::string>& AllTypes() const;
    std::vector<std::string> Elements() const override;
    std::vector<std::string> InsertElements() const override { return AllTypes(); }

private:
    mutable std::optional<std::vector<std::string>> allTypes_;
};

// A scene, stored by name, path or id; the editor fills the lists.
class SceneSelectorAttribute : public SelectorAttribute {
public:
    enum class SelectionMode { Name = 0, Path = 1, Guid = 2 };

    SelectionMode Mode = SelectionMode::Name;
    mutable std::optional<std::vector<std::string>> menuItems;
    mutable std::optional<std::vector<std::string>> insertMenuItems;

    explicit SceneSelectorAttribute(SelectionMode mode = SelectionMode::Name) : Mode(mode) {}

    std::vector<std::string> Elements() const override;
    std::vector<std::string> InsertElements() const override;
};

// Values found in the configuration; only the editor finds any.
class ConfigurationSelectorAttribute : public SelectorAttribute {
public:
    void Initialize() const;
    std::vector<std::string> Elements() const override;

protected:
    mutable bool isInitialized = false;
    mutable std::vector<std::string> elements;
};

class ConfigValueSelectorAttribute : public ConfigurationSelectorAttribute {
public:
    std::string Path;
    std::string FieldName;

    ConfigValueSelectorAttribute(std::string path, std::string fieldName)
        : Path(std::move(path)), FieldName(std::move(fieldName)) {}
};

class ConfigNestedValueSelectorAttribute : public ConfigurationSelectorAttribute {
public:
    std::string Path;
    std::string FieldName;
    bool OnlyLeaves = false;

    ConfigNestedValueSelectorAttribute(std::string path, std::string fieldName, bool onlyLeaves = false)
        : Path(std::move(path)), FieldName(std::move(fieldName)), OnlyLeaves(onlyLeaves) {}
};

class ConfigsMultipleValueSelectorAttribute : public ConfigurationSelectorAttribute {
public:
    std::vector<std::string> Paths;
    std::vector<std::string> FieldNames;

    ConfigsMultipleValueSelectorAttribute(std::vector<std::string> paths, std::vector<std::string> fieldNames)
        : Paths(std::move(paths)), FieldNames(std::move(fieldNames)) {}
};

// Pickers of the localized-text module; each answers a new empty list at run time.
class LanguageSelectorAttribute : public SelectorAttribute {
public:
    std::vector<std::string> Elements() const override { return {}; }
};

class LocalizedStringIdentifierSelectorAttribute : public SelectorAttribute {
public:
    LocalizedStringIdentifierSelectorAttribute() { AllowManualInput = true; }
    std::vector<std::string> Elements() const override { return {}; }
};

class LocaleSelectorAttribute : public LocalizedStringIdentifierSelectorAttribute {};

// A path of a project asset, picked or dropped.
class AssetPathAttribute : public ::Engine::FieldDrawingAttribute {
public:
    // The kind of asset offered; any engine object by default.
    const std::type_info* ObjectType = &typeid(::Engine::Object);
    bool ConsumeDragAndDropEvent = true;
    bool IncludeExtension = true;
    std::optional<std::vector<std::string>> StripFromPath;
    std::optional<std::vector<std::string>> SearchedDirectories;
    bool AllowEmpty = false;
    bool AllowSearch = true;
};

class DirectoryPathAttribute : public AssetPathAttribute {};

// A path for loading from the app's resources, so without extension.
class ResourceObjectPathAttribute : public AssetPathAttribute {
public:
    ResourceObjectPathAttribute() { IncludeExtension = false; }
};

// A resource path of a scene-object template.
class PrefabPathAttribute : public ResourceObjectPathAttribute {
public:
    PrefabPathAttribute();
};

class StreamingAssetsPathAttribute : public AssetPathAttribute {};

// A header with a coloured label.
class ColoredHeaderAttribute : public ::Engine::FieldDrawingAttribute {
public:
    ::Engine::Color Color = ::Engine::Color::black();
    std::string Label;

    ColoredHeaderAttribute() = default;
    ColoredHeaderAttribute(std::string label, std::string_view hexColor) : Label(std::move(label)) {
        SetHexColor(hexColor);
    }

    // Six hexadecimal digits, red, green, blue, without '#'.
    std::string HexColor() const;
    // An HTML colour, '#' optional ("FF8000", "#FF8000", "#F80", "#FF800080"); anything else sets
    // opaque black.
    void SetHexColor(std::string_view hexColor);
};

class DateTimeFormatAttribute : public ::Engine::FieldDrawingAttribute {};
class TimeSpanFormatAttribute : public ::Engine::FieldDrawingAttribute {};
class DisableEditAttribute : public ::Engine::FieldDrawingAttribute {};
class DisplayAsLabelAttribute : public ::Engine::FieldDrawingAttribute {};

class HighlightIfNullOrEmptyAttribute : public ::Engine::FieldDrawingAttribute {
public:
    bool HighlightIfCorrect = false;
};

// Chosen from the contents of another field, stored as the content or as its index.
class SelectFromContentAttribute : public ::Engine::FieldDrawingAttribute {
public:
    enum class SelectionMode { Content = 0, Index = 1 };

    SelectionMode Mode = SelectionMode::Content;
    std::string FieldName;

    explicit SelectFromContentAttribute(std::string fieldName, SelectionMode mode = SelectionMode::Content)
        : Mode(mode), FieldName(std::move(fieldName)) {}
};

enum class ListButtons { Swap = 0, Remove = 1, Both = 2, None = 3 };

// A list drawn in pages with these controls.
class ListDrawerConfigurationAttribute : public ::Engine::Attribute {
public:
    bool IncludeElementsCount = true;
    bool IncludeSearchBar = true;
    int ItemsPerPage = 5;
    bool DrawAddButton = true;
    ListButtons FunctionalButtons = ListButtons::Both;
    bool EnableFoldout = true;
    // The editor's handler of list changes, none by default.
    const ::Engine::TypeInfo* ModificationHandlerType = nullptr;
};

}  // namespace Vantorin
