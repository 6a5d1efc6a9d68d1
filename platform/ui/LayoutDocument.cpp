/*
 * Turns JSON text into checked element descriptions and, as a separate step, into live elements.
 * Parse fills a tree of Node records and loads the listed style sheets; Instantiate then walks
 * those records with Build whenever a new tree is wanted. Documents and style sheets share
 * ReadStyle, so they accept the same style keys. Bad content throws ReadError from deep inside the
 * readers, and the loading functions catch it, log it and return nothing. Element types registered
 * by name live in one process-wide map that both reading and building consult.
 */
#include "platform/ui/LayoutDocument.h"

#include "platform/core/Debug.h"
#include "platform/storage/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ScrollView.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace Engine::UI {

using Json = nlohmann::json;

namespace {
// A reading failure, with the path of the element at fault.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Joins the path and the complaint into one message, which the catch blocks append to their log
// line. Because it never returns, LengthOf and ColorOf can end with a call to it instead of a
// return value.
[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw ReadError(where + ": " + what); }

// ---- style values ----

float Number(const Json& v, const std::string& where, const std::string& key) {
    // The type is tested before get, so a wrong value is reported with its element path and key
    // rather than as a bare JSON library exception. The range is not checked here: negative
    // numbers pass.
    if (!v.is_number()) Fail(where, "'" + key + "' must be a number");
    return v.get<float>();
}

// Accepts a bare number or a string with a unit: 12, "12" and "12px" all give 12 pixels, and "40%"
// gives Percent(40). Whatever matches no form falls through to the one Fail at the end.
Length LengthOf(const Json& v, const std::string& where, const std::string& key) {
    if (v.is_number()) return Length(v.get<float>());
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        char* end = nullptr;
        const float f = std::strtof(s.c_str(), &end);
        // strtof leaves end at the start when it found no number, so "px" alone is refused.
        // Otherwise the rest of the string must be exactly the unit: "12em" fails, and so does "12
        // px", because its unit would be " px".
        if (end != s.c_str()) {
            const std::string unit(end);
            if (unit == "%") return Length::Percent(f);
            if (unit == "px" || unit.empty()) return Length(f);
        }
    }
    Fail(where, "'" + key + "' must be pixels or a percentage");
}

// Returns -1 for a character that is not a hex digit; ColorOf tests for that before it uses the
// colour.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Array components are taken as they are, while hex pairs are divided by 255, so [1, 0, 0] and
// "#FF0000" mean the same red. Alpha stays 1 when only three components are given.
Color ColorOf(const Json& v, const std::string& where, const std::string& key) {
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        float c[4] = {0, 0, 0, 1};
        for (std::size_t i = 0; i < v.size(); ++i) c[i] = Number(v[i], where, key);
        return {c[0], c[1], c[2], c[3]};
    }
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
            float c[4] = {0, 0, 0, 1};
            bool ok = true;
            // Each turn reads the two digits after the '#': a length of 7 gives three turns and a
            // length of 9 gives four, so the size check above keeps both the string index and c[i]
            // in range. For "#202020" each pair is 2 * 16 + 0 = 32, or about 0.125.
            for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
                const int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
                // A bad digit only clears ok; the component computed from it is dropped, because
                // the colour is returned only while ok holds.
                ok = ok && hi >= 0 && lo >= 0;
                c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) return {c[0], c[1], c[2], c[3]};
        }
    }
    Fail(where, "'" + key + "' must be #RRGGBB, #RRGGBBAA or [r, g, b, a]");
}

// The position of a name here is the array slot that ReadStyle writes. Drawing reads the same
// arrays through StyleRecord::Top and its siblings, so this order has to agree with those
// constants.
const char* const kSides[4] = {"top", "right", "bottom", "left"};

// Style keys: opacity, display (flex, none), flex-direction (column, row), flex-grow, flex-shrink, position
// (relative, absolute), top / right / bottom / left, width, height, min-width, min-height, margin and
// padding (all sides, or -top, -right, -bottom, -left), border-width, border-color, border-radius (all
// sides, or border-top-width, border-top-color, ...), background-color, color, tint, font-size,
// font-style (normal, italic, bold, bold-and-italic), scale, overflow (visible, hidden).
void ReadStyle(const Json& object, StyleRecord& style, const std::string& where) {
    // Fields whose keys are absent are left untouched, while one unknown key or bad value throws
    // and so rejects the whole document or sheet, not just that key.
    if (!object.is_object()) Fail(where, "a style must be an object");
    for (const auto& item : object.items()) {
        // Named references, not a structured binding: clang before 16 cannot capture bindings in lambdas.
        const std::string& key = item.key();
        const Json& v = item.value();
        // Returns true when the key was its own and has been stored, so the else-if chain below
        // can do the work inside its condition and leave the branch body empty. Items come in
        // sorted key order, so "margin" is applied before "margin-left" and the single side wins
        // whatever the order in the text.
        auto sides = [&](const std::string& base, auto& arr, auto read) {
            if (key == base) {
                for (auto& side : arr) side = read(v, where, key);
                return true;
            }
            for (int i = 0; i < 4; ++i)
                if (key == base + "-" + kSides[i]) {
                    arr[static_cast<std::size_t>(i)] = read(v, where, key);
                    return true;
                }
            return false;
        };
        // Border keys carry the side in the middle, as in "border-top-width", so the suffix is
        // matched here instead of the base as in sides. The read argument lets one lambda serve
        // both widths (Number) and colours (ColorOf).
        auto borderSide = [&](const std::string& suffix, auto& arr, auto read) {
            for (int i = 0; i < 4; ++i)
                if (key == std::string("border-") + kSides[i] + "-" + suffix) {
                    arr[static_cast<std::size_t>(i)] = read(v, where, key);
                    return true;
                }
            if (key == "border-" + suffix) {
                for (auto& side : arr) side = read(v, where, key);
                return true;
            }
            return false;
        };
        auto text = [&]() {
            if (!v.is_string()) Fail(where, "'" + key + "' must be a word");
            return v.get<std::string>();
        };
        if (key == "opacity")
            style.opacity = Number(v, where, key);
        else if (key == "display") {
            const auto t = text();
            if (t != "flex" && t != "none") Fail(where, "display must be flex or none");
            style.display = t == "none" ? DisplayStyle::None : DisplayStyle::Flex;
        } else if (key == "flex-direction") {
            const auto t = text();
            if (t != "row" && t != "column") Fail(where, "flex-direction must be row or column");
            style.flexDirection = t == "row" ? FlexDirection::Row : FlexDirection::Column;
        } else if (key == "flex-grow")
            style.flexGrow = Number(v, where, key);
        else if (key == "flex-shrink")
            style.flexShrink = Number(v, where, key);
        else if (key == "position") {
            const auto t = text();
            if (t != "absolute" && t != "relative") Fail(where, "position must be absolute or relative");
            style.position = t == "absolute" ? Position::Absolute : Position::Relative;
        } else if (key == "top")
            style.offset[StyleRecord::Top] = LengthOf(v, where, key);
        else if (key == "right")
            style.offset[StyleRecord::Right] = LengthOf(v, where, key);
        else if (key == "bottom")
            style.offset[StyleRecord::Bottom] = LengthOf(v, where, key);
        else if (key == "left")
            style.offset[StyleRecord::Left] = LengthOf(v, where, key);
        else if (key == "width")
            style.width = LengthOf(v, where, key);
        else if (key == "height")
            style.height = LengthOf(v, where, key);
        else if (key == "min-width")
            style.minWidth = LengthOf(v, where, key);
        else if (key == "min-height")
            style.minHeight = LengthOf(v, where, key);
        else if (sides("margin", style.margin, Number) || sides("padding", style.padding, Number)) {
        } else if (borderSide("width", style.borderWidth, Number) || borderSide("color", style.borderColor, ColorOf)) {
        } else if (key == "border-radius") {
            // One radius goes to all four corners; there is no key for a single corner.
            for (auto& corner : style.borderRadius) corner = Number(v, where, key);
        } else if (key == "background-color")
            style.backgroundColor = ColorOf(v, where, key);
        else if (key == "color")
            style.color = ColorOf(v, where, key);
        else if (key == "tint")
            style.tint = ColorOf(v, where, key);
        else if (key == "font-size")
            style.fontSize = Number(v, where, key);
        else if (key == "font-style") {
            const auto t = text();
            if (t != "normal" && t != "italic" && t != "bold" && t != "bold-and-italic")
                Fail(where, "unknown font-style " + t);
            // Both flags are written for each accepted word, so "bold" also sets italic to false
            // and "normal" clears the two of them.
            style.bold = t == "bold" || t == "bold-and-italic";
            style.italic = t == "italic" || t == "bold-and-italic";
        } else if (key == "scale")
            style.scale = Number(v, where, key);
        else if (key == "overflow") {
            const auto t = text();
            if (t != "hidden" && t != "visible") Fail(where, "overflow must be hidden or visible");
            style.overflowHidden = t == "hidden";
        } else
            Fail(where, "unknown style key '" + key + "'");
    }
}

// ---- elements ----

const char* const kTypes[] = {"VisualElement", "Label",    "Button",  "Toggle",     "TextField",
                              "Slider",        "Dropdown", "Foldout", "ScrollView", "ListView"};

// Element types other modules add by name.
std::map<std::string, LayoutDocument::ElementFactory, std::less<>>& NamedTypes() {
    // A local static is constructed on first use, so a type can be registered even while other
    // globals are still being initialised. The map has no lock of its own.
    static std::map<std::string, LayoutDocument::ElementFactory, std::less<>> types;
    return types;
}

bool KnownType(const std::string& type) {
    // Asked while a document is read, so a type registered later does not help a document that has
    // already failed. Build has to give each name accepted here an element.
    return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes) || NamedTypes().contains(type);
}

std::string StringField(const Json& object, const char* key, const std::string& where) {
    // A missing field and an empty one give the same result. The contains test must come first,
    // because indexing a const JSON object with an absent key is not allowed.
    if (!object.contains(key)) return {};
    if (!object[key].is_string()) Fail(where, std::string("'") + key + "' must be text");
    return object[key].get<std::string>();
}

// Fills one node and then its children depth first. Fields absent from the JSON keep the defaults
// declared in Node, such as low 0, high 1 and item height 22.
void ReadNode(const Json& object, LayoutDocument::Node& node, const std::string& parentPath) {
    if (!object.is_object()) Fail(parentPath, "an element must be an object");
    // A missing type, or one that is not a string, becomes a plain VisualElement; only a string
    // that names no known type is an error.
    node.type =
        object.contains("type") && object["type"].is_string() ? object["type"].get<std::string>() : "VisualElement";
    node.name = StringField(object, "name", parentPath);
    // The path uses the name, or the type for an unnamed element, so a failing button may be
    // reported as "/background/CloseButton". The name itself is read with the parent's path
    // because this one does not exist yet.
    const std::string where = parentPath + "/" + (node.name.empty() ? node.type : node.name);
    if (!KnownType(node.type)) Fail(where, "unknown element type '" + node.type + "'");
    if (object.contains("class")) {
        const auto& c = object["class"];
        if (c.is_string()) {
            std::string all = c.get<std::string>(), word;
            // The added space ends the last word, so "panel dark" yields both classes without
            // extra code after the loop. Empty words are skipped, which makes repeated spaces
            // harmless. Entries of the list form below are taken whole and not split.
            for (char ch : all + " ") {
                if (ch == ' ') {
                    if (!word.empty()) node.classes.push_back(word);
                    word.clear();
                } else {
                    word.push_back(ch);
                }
            }
        } else if (c.is_array()) {
            for (const auto& w : c) {
                if (!w.is_string()) Fail(where, "'class' must list words");
                node.classes.push_back(w.get<std::string>());
            }
        } else {
            Fail(where, "'class' must be text or a list");
        }
    }
    if (object.contains("style")) ReadStyle(object["style"], node.style, where);
    node.text = StringField(object, "text", where);
    node.label = StringField(object, "label", where);
    if (object.contains("value")) {
        const auto& v = object["value"];
        // Records that a value was given at all, which Build needs for sliders. Booleans go to
        // boolValue and numbers are kept as text, so 0.5 is stored as "0.500000" and turned back
        // into a float when a slider is built.
        node.hasValue = true;
        if (v.is_boolean())
            node.boolValue = v.get<bool>();
        else if (v.is_number())
            node.value = std::to_string(v.get<double>());
        else if (v.is_string())
            node.value = v.get<std::string>();
        else
            Fail(where, "'value' must be text, a number or true / false");
    }
    // Writes only when the key is present, so the node's default survives its absence.
    auto num = [&](const char* key, float& into) {
        if (object.contains(key)) into = Number(object[key], where, key);
    };
    num("low", node.low);
    num("high", node.high);
    num("item-height", node.itemHeight);
    // The cast drops the fraction, so 2.9 becomes 2.
    if (object.contains("index")) node.index = static_cast<int>(Number(object["index"], where, "index"));
    if (object.contains("max-length"))
        node.maxLength = static_cast<int>(Number(object["max-length"], where, "max-length"));
    auto flag = [&](const char* key, bool& into) {
        if (!object.contains(key)) return;
        if (!object[key].is_boolean()) Fail(where, std::string("'") + key + "' must be true or false");
        into = object[key].get<bool>();
    };
    flag("expanded", node.expanded);
    flag("enabled", node.enabled);
    flag("horizontal-scroller", node.horizontalScroller);
    if (object.contains("picking-mode")) {
        const std::string mode = StringField(object, "picking-mode", where);
        if (mode != "position" && mode != "ignore") Fail(where, "'picking-mode' must be position or ignore");
        node.pickingIgnored = mode == "ignore";
    }
    if (object.contains("choices")) {
        if (!object["choices"].is_array()) Fail(where, "'choices' must be a list");
        for (const auto& c : object["choices"]) {
            if (!c.is_string()) Fail(where, "'choices' must list texts");
            node.choices.push_back(c.get<std::string>());
        }
    }
    if (object.contains("children")) {
        if (!object["children"].is_array()) Fail(where, "'children' must be a list");
        // The new child is filled in place. The reference stays valid during the recursive call
        // because that call adds only to the child's own list, and the next sibling is appended
        // after it returns.
        for (const auto& c : object["children"]) ReadNode(c, node.children.emplace_back(), where);
    }
}

// Creates the element for one node, applies the settings common to all types and then recurses
// into the children. It only reads the node, so one description can be built many times.
std::shared_ptr<VisualElement> Build(const LayoutDocument::Node& node) {
    std::shared_ptr<VisualElement> e;
    const auto& t = node.type;
    if (t == "Label")
        e = std::make_shared<Label>(node.text);
    else if (t == "Button")
        e = std::make_shared<ButtonElement>(node.text);
    else if (t == "Toggle") {
        auto toggle = std::make_shared<ToggleElement>(node.label);
        toggle->SetValueWithoutNotify(node.boolValue);
        e = toggle;
    } else if (t == "TextField") {
        auto field = std::make_shared<TextFieldElement>(node.label);
        field->maxLength = node.maxLength;
        field->SetValueWithoutNotify(node.value);
        e = field;
    } else if (t == "Slider") {
        auto slider = std::make_shared<SliderElement>(node.label, node.low, node.high);
        // Without a value in the document the slider starts at its low end: with low 2 and high 10
        // it starts at 2, not at 0.
        slider->SetValueWithoutNotify(node.hasValue ? std::strtof(node.value.c_str(), nullptr) : node.low);
        e = slider;
    } else if (t == "Dropdown")
        e = std::make_shared<DropdownElement>(node.label, node.choices, node.index);
    else if (t == "Foldout")
        e = std::make_shared<FoldoutElement>(node.text, node.expanded);
    else if (t == "ScrollView") {
        auto view = std::make_shared<ScrollViewElement>();
        view->horizontalScrollerVisible = node.horizontalScroller;
        e = view;
    } else if (t == "ListView") {
        auto list = std::make_shared<ListViewElement>();
        list->estimatedItemHeight = node.itemHeight;
        e = list;
    } else if (auto named = NamedTypes().find(t); named != NamedTypes().end() && named->second) {
        e = named->second();
    }
    // Covers the plain VisualElement type, which has no branch of its own, as well as an empty
    // factory and one that returned null. The code below can then rely on having an element.
    if (!e) e = std::make_shared<VisualElement>();
    e->name = node.name;
    if (node.pickingIgnored) e->pickingMode = PickingMode::Ignore;
    for (const auto& c : node.classes) e->AddToClassList(c);
    // The document's inline style is laid over whatever style the element's constructor set, so
    // this has to follow construction.
    e->style.Overlay(node.style);
    e->SetEnabled(node.enabled);
    for (const auto& child : node.children) e->Add(Build(child));
    return e;
}

// Shared by style sheets and panel settings; the what argument only words the log line. A missing
// resource and malformed JSON are both logged here, so callers just pass the empty result on.
std::optional<Json> ReadJson(std::string_view resourceName, const char* what) {
    auto text = Storage::Resources::LoadText(resourceName);
    if (!text) {
        Debug::LogError("[UI] " + std::string(what) + " '" + std::string(resourceName) + "' was not found");
        return std::nullopt;
    }
    try {
        return Json::parse(*text);
    } catch (const std::exception& e) {
        Debug::LogError("[UI] " + std::string(what) + " '" + std::string(resourceName) +
                        "' could not be read: " + e.what());
        return std::nullopt;
    }
}
}  // namespace

// ---- documents ----

std::shared_ptr<const LayoutDocument> LayoutDocument::Parse(std::string_view text, std::string_view resourceName) {
    // An owned copy, made outside the try block so that the catch blocks can still name the
    // document.
    const std::string name(resourceName);
    try {
        const Json json = Json::parse(text);
        if (!json.is_object() || !json.contains("root")) Fail("/", "the document has no 'root' element");
        auto doc = std::make_shared<LayoutDocument>();
        doc->resourceName = name;
        if (json.contains("styles")) {
            if (!json["styles"].is_array()) Fail("/", "'styles' must list style sheet resources");
            for (const auto& s : json["styles"]) {
                if (!s.is_string()) Fail("/", "'styles' must list style sheet resources");
                // A sheet that cannot be loaded has already logged its reason and is left out; the
                // document itself still loads. The remaining sheets keep their listed order.
                if (auto sheet = LoadStyleSheet(s.get<std::string>())) doc->styleSheets.push_back(std::move(sheet));
            }
        }
        // If this throws, the partly filled document is released and null is returned, so callers
        // do not see half a tree.
        ReadNode(json["root"], doc->root, "");
        return doc;
    } catch (const ReadError& e) {
        // ReadError has to be caught before std::exception, its base, or the element path would be
        // logged with the general wording. The second handler takes syntax errors from the JSON
        // parser.
        Debug::LogError("[UI] Layout document '" + name + "' could not be read at element " + e.what());
    } catch (const std::exception& e) {
        Debug::LogError("[UI] Layout document '" + name + "' could not be read: " + e.what());
    }
    return nullptr;
}

std::shared_ptr<const LayoutDocument> LayoutDocument::Load(std::string_view resourceName) {
    auto text = Storage::Resources::LoadText(resourceName);
    if (!text) {
        Debug::LogError("[UI] Layout document '" + std::string(resourceName) + "' was not found");
        return nullptr;
    }
    return Parse(*text, resourceName);
}

void LayoutDocument::RegisterElementType(std::string typeName, ElementFactory make) {
    // Reading checks type names against this map, and an unknown one fails the whole document,
    // which is why registration has to come before loading.
    NamedTypes()[std::move(typeName)] = std::move(make);
}

std::shared_ptr<VisualElement> LayoutDocument::Instantiate() const {
    auto tree = Build(root);
    // The sheets are attached to the root of the finished tree, in document order. The same shared
    // sheet objects are handed to each tree built from this document.
    for (const auto& sheet : styleSheets) tree->AddStyleSheet(sheet);
    return tree;
}

// ---- style sheets and panel settings ----

std::shared_ptr<const StyleSheet> LoadStyleSheet(std::string_view resourceName) {
    auto json = ReadJson(resourceName, "Style sheet");
    if (!json) return nullptr;
    const std::string name(resourceName);
    try {
        if (!json->is_object()) Fail(name, "a style sheet must be an object of class names");
        auto sheet = std::make_shared<StyleSheet>();
        sheet->name = name;
        for (const auto& [cls, values] : json->items()) {
            std::string className = cls;
            // Class names may be written with or without a leading dot; exactly one is removed, so
            // ".title" and "title" both name the class title.
            if (!className.empty() && className[0] == '.') className.erase(0, 1);
            // The rule is filled in place, and the path passed along makes an error read like
            // "UI/Fixture_Style .title: ...".
            ReadStyle(values, sheet->Rule(className), name + " ." + className);
        }
        return sheet;
    } catch (const ReadError& e) {
        Debug::LogError(std::string("[UI] Style sheet could not be read: ") + e.what());
    }
    return nullptr;
}

std::optional<PanelSettings> PanelSettings::Load(std::string_view resourceName) {
    auto json = ReadJson(resourceName, "Panel settings");
    if (!json) return std::nullopt;
    PanelSettings settings;
    try {
        // Each key is optional and keeps its default when absent. A value of the wrong type makes
        // get throw, and then no settings are returned, even if earlier keys were fine.
        if (json->contains("name")) settings.name = json->at("name").get<std::string>();
        if (json->contains("sortingOrder")) settings.sortingOrder = json->at("sortingOrder").get<int>();
        if (json->contains("referenceDpi")) settings.referenceDpi = json->at("referenceDpi").get<float>();
    } catch (const std::exception& e) {
        Debug::LogError("[UI] Panel settings '" + std::string(resourceName) + "' could not be read: " + e.what());
        return std::nullopt;
    }
    // The reference DPI is what the screen's DPI is divided by to get the panel scale, so zero or
    // a negative number is replaced by the default of 96.
    if (settings.referenceDpi <= 0) settings.referenceDpi = 96;
    return settings;
}

}  // namespace Engine::UI
