/*
 * Moves a dialog's older plain-text keys and parameters into localized texts. OnValidate passes
 * title, body and buttons through FillLabelContent, which empties whatever it has consumed, so
 * validating again moves nothing until the plain fields are filled anew. The LabelContent
 * accessors stand apart from this: they only read localized entries back as LabelText.
 */
#include "sdk/foundation/localization/MessageDialogContent.h"

#include "platform/runtime/Exceptions.h"
#include "sdk/foundation/core/Exceptions.h"

namespace Vantorin::UI {

std::shared_ptr<LabelText> LabelContent::labelText() const {
    return std::dynamic_pointer_cast<LabelText>(localizedEntry);
}

std::vector<std::shared_ptr<LabelText>> LabelContent::labelTextParams() const {
    std::vector<std::shared_ptr<LabelText>> result;
    if (!localizedTextParams) return result;
    // A failed cast still pushes a null, so index i here matches index i in localizedTextParams.
    for (const auto& entry : *localizedTextParams) result.push_back(std::dynamic_pointer_cast<LabelText>(entry));
    return result;
}

namespace PredefinedWindows {

void MessageDialogContent::OnValidate() {
    FillLabelContent(titleContent.get(), title, titleParams);
    FillLabelContent(textContent.get(), text, textParams);
    // Without plain button keys the existing buttonsContent stays as it is; otherwise the whole
    // list is replaced, not appended to.
    if (buttons.empty()) return;
    std::vector<std::shared_ptr<Localization::LocalizedText>> filled;
    filled.reserve(buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto content = std::make_shared<Localization::LocalizedText>();
        // buttonParams may be shorter than buttons: with three buttons and one parameter list, the
        // buttons at index 1 and 2 get no parameters.
        std::vector<std::string> params = i < buttonParams.size() ? buttonParams[i] : std::vector<std::string>();
        FillLabelContent(content.get(), buttons[i], params);
        filled.push_back(std::move(content));
    }
    buttonsContent = std::move(filled);
    buttons.clear();
    buttonParams.clear();
}

void MessageDialogContent::FillLabelContent(Localization::LocalizedText* content, std::string& key,
                                            std::vector<std::string>& params) {
    if (!content) {
        Exceptions::Throw(::Engine::ArgumentException("Value cannot be null. (Parameter 'content')"));
        return;
    }
    content->BeginBatchEdit();
    if (!key.empty()) {
        content->SetLocalizedStringKey(key);
        key.clear();
    }
    if (!params.empty()) {
        // Through the setters, so the shown value follows at the end of the batch.
        content->localizedTextParams = std::make_shared<Localization::LocalizedEntryList>();
        for (std::size_t i = 0; i < params.size(); ++i) content->SetRawStringParameter(static_cast<int>(i), params[i]);
        for (const auto& entry : *content->localizedTextParams) entry->localizedStringKey = std::string();
        params.clear();
    }
    content->EndBatchEdit();
}

}  // namespace PredefinedWindows
}  // namespace Vantorin::UI
