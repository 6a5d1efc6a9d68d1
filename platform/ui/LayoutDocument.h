#pragma once

#include "platform/ui/StyleSheet.h"
#include "platform/ui/VisualElement.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::UI {

// A layout document: a tree of element descriptions read from a resource, and the style sheets it uses.
// Each Instantiate builds a fresh tree of elements from it. The format is JSON:
//
//   { "styles": ["UI/Fixture_Style"],
//     "root": { "type": "VisualElement", "name": "background", "class": "panel dark",
//               "style": { "width": "40%", "padding": 4, "background-color": "#202020" },
//               "children": [ { "type": "Button", "name": "CloseButton", "text": "Close" } ] } }
//
// Types: VisualElement, Label (text), Button (text), Toggle (label, value), TextField (label, value,
// max-length), Slider (label, low, high, value), Dropdown (label, choices, index), Foldout (text,
// expanded), ScrollView (horizontal-scroller), ListView (item-height), and the types other modules
// registered by name; any element may say "enabled": false and "picking-mode": "ignore". Style keys are listed in
// LayoutDocument.cpp. A style sheet resource is a JSON object of class names to style objects.
class LayoutDocument {
public:
    struct Node {
        std::string type;
        std::string name;
        std::vector<std::string> classes;
        StyleRecord style;
        std::string text, label, value;
        std::vector<std::string> choices;
        float low = 0, high = 1, itemHeight = 22;
        int index = 0, maxLength = -1;
        bool expanded = true, horizontalScroller = true, boolValue = false;
        bool hasValue = false;
        bool enabled = true;  // false: greyed out and deaf to input
        bool pickingIgnored = false;
        std::vector<Node> children;
    };

    std::string resourceName;
    std::vector<std::shared_ptr<const StyleSheet>> styleSheets;
    Node root;

    // The document of a resource; none, with an error line naming the resource and the element at
    // fault, when it is missing or cannot be read.
    static std::shared_ptr<const LayoutDocument> Load(std::string_view resourceName);
    // The same from text (tests, documents made by code); `resourceName` names it in error lines.
    static std::shared_ptr<const LayoutDocument> Parse(std::string_view text, std::string_view resourceName);

    std::shared_ptr<VisualElement> Instantiate() const;

    // An element type documents may name, made by `make` (registering a name again replaces it). Register
    // before the documents that use it are read. Main thread only.
    using ElementFactory = std::function<std::shared_ptr<VisualElement>()>;
    static void RegisterElementType(std::string typeName, ElementFactory make);
};

// The style sheet of a resource; none, with an error line, when it is missing or unreadable.
std::shared_ptr<const StyleSheet> LoadStyleSheet(std::string_view resourceName);

// Panel settings: the name of the panel, where it lies among the others (higher sorting orders are drawn
// above and take presses first) and the DPI its pixel sizes are meant for (the panel scales by the
// screen's DPI over it). A plain value: copy it to change a copy.
struct PanelSettings {
    std::string name = "PanelSettings";
    int sortingOrder = 0;
    float referenceDpi = 96;

    // From a JSON resource { "name", "sortingOrder", "referenceDpi" }; none, with an error line, when
    // missing or unreadable.
    static std::optional<PanelSettings> Load(std::string_view resourceName);
};

}  // namespace Engine::UI
