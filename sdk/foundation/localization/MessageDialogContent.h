#pragma once

#include "sdk/foundation/localization/LocalizedText.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantorin::UI {

// Earlier forms of the localized texts, kept so that stored windows still read.
class LabelText : public Localization::LocalizedEntry {
public:
    using LocalizedEntry::LocalizedEntry;
};

class LabelContent : public Localization::LocalizedText {
public:
    using LocalizedText::LocalizedText;
    // The main entry when it is a LabelText, else null.
    std::shared_ptr<LabelText> labelText() const;
    // The parameters; null where one is not a LabelText.
    std::vector<std::shared_ptr<LabelText>> labelTextParams() const;
};

namespace PredefinedWindows {

// The stored content of a message dialog. The legacy plain-text fields are still read from stored
// data and moved into the localized ones when the content is validated.
class MessageDialogContent {
public:
    std::shared_ptr<Localization::LocalizedText> titleContent = std::make_shared<Localization::LocalizedText>("");
    std::shared_ptr<Localization::LocalizedText> textContent = std::make_shared<Localization::LocalizedText>("");
    std::vector<std::shared_ptr<Localization::LocalizedText>> buttonsContent;
    int buttonToPressWhenHiding = 0;

    std::string title;
    std::vector<std::string> titleParams;
    std::string text;
    std::vector<std::string> textParams;
    std::vector<std::string> buttons;
    std::vector<std::vector<std::string>> buttonParams;

    virtual ~MessageDialogContent() = default;

    // Moves the legacy fields into the localized ones.
    void OnValidate();

    // A non-empty key becomes the content's key and is emptied; a non-empty list becomes the content's
    // raw parameters and is emptied. A null content is an argument error.
    static void FillLabelContent(Localization::LocalizedText* content, std::string& key,
                                 std::vector<std::string>& params);
};

}  // namespace PredefinedWindows

namespace DefinedWindows {
class [[deprecated("Use PredefinedWindows::MessageDialogContent")]] MessageDialogContent
    : public PredefinedWindows::MessageDialogContent{};
}  // namespace DefinedWindows

}  // namespace Vantorin::UI
