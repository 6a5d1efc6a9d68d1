/*
 * Computes the text to show from one main entry and its parameter entries, and caches it. A setter
 * changes an entry and then goes through MarkDirty, which recomputes at once unless a batch is
 * open; Value() also recomputes when it finds the cache stale. UpdateValue picks the path: the
 * bare key or raw text without a service, otherwise translation, with formatting when there are
 * parameters. Entries and lists are shared and public, so a change made to them directly leaves
 * the cached text as it was until the next recompute.
 */
#include "sdk/foundation/localization/LocalizedText.h"

#include "platform/core/Application.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Format.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/Exceptions.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/core/ServiceContracts.h"

namespace Vantorin::Localization {
namespace {

// Editor previews never consult a service, so they show keys.
std::shared_ptr<ILocalizationService> RunningService() {
    if (!::Engine::Application::isPlaying()) return nullptr;
    return Core::Localization();
}

}  // namespace

LocalizedEntry::LocalizedEntry(std::optional<std::string> key) : localizedStringKey(std::move(key)) {}

// The flag picks which field receives the text and the other stays nullopt: ("plain {0}", false)
// fills rawString and leaves the key unset.
LocalizedEntry::LocalizedEntry(std::optional<std::string> text, bool isKey) : isValueLocalizedStringKey(isKey) {
    (isKey ? localizedStringKey : rawString) = std::move(text);
}

std::string LocalizedEntry::GetTranslatedString() const {
    if (!isValueLocalizedStringKey) return rawString.value_or("");
    const std::string key = localizedStringKey.value_or("");
    if (const auto service = RunningService()) {
        std::string text;
        service->TryGetString(key, text);
        return text;
    }
    return key;
}

LocalizedText::LocalizedText(std::optional<std::string> key) : LocalizedText(std::move(key), true) {}

LocalizedText::LocalizedText(std::optional<std::string> text, bool isKey)
    : localizedEntry(std::make_shared<LocalizedEntry>(std::move(text), isKey)) {}

LocalizedText::LocalizedText(std::optional<std::string> key, std::shared_ptr<LocalizedEntryList> parameters)
    : LocalizedText(std::move(key), true, std::move(parameters)) {}

// The parameter list is shared with the caller, not copied, so later parameter setters change the
// caller's list too. It may be null; Parameters() and SetParameterValue both handle that.
LocalizedText::LocalizedText(std::optional<std::string> text, bool isKey,
                             std::shared_ptr<LocalizedEntryList> parameters)
    : localizedEntry(std::make_shared<LocalizedEntry>(std::move(text), isKey)),
      localizedTextParams(std::move(parameters)) {}

LocalizedText::LocalizedText(std::shared_ptr<LocalizedEntry> entry) : localizedEntry(std::move(entry)) {}

LocalizedText::LocalizedText(std::shared_ptr<LocalizedEntry> entry, std::shared_ptr<LocalizedEntryList> parameters)
    : localizedEntry(std::move(entry)), localizedTextParams(std::move(parameters)) {}

const std::string& LocalizedText::Value() {
    if (isDirty) UpdateValue();
    return value;
}

std::vector<std::string> LocalizedText::Parameters() const {
    std::vector<std::string> result;
    if (!localizedTextParams) return result;
    result.reserve(localizedTextParams->size());
    // A null entry becomes an empty string instead of being skipped, so later parameters keep
    // their placeholder numbers.
    for (const auto& entry : *localizedTextParams)
        result.push_back(entry ? entry->GetTranslatedString() : std::string());
    return result;
}

void LocalizedText::UpdateValue() {
    const auto service = RunningService();
    const LocalizedEntry empty;
    const LocalizedEntry& entry = localizedEntry ? *localizedEntry : empty;
    const std::string key = entry.localizedStringKey.value_or("");
    const std::string raw = entry.rawString.value_or("");
    const bool isKey = entry.isValueLocalizedStringKey;
    if (!service) {
        value = isKey ? key : raw;
    } else {
        const auto parameters = Parameters();
        // Without parameters nothing is parsed as a format, so a raw "plain {0}" keeps its braces.
        if (parameters.empty()) {
            value = isKey ? service->GetString(key) : raw;
        } else {
            try {
                if (isKey) {
                    value = service->GetStringFormat(key, parameters);
                } else {
                    std::vector<::Engine::FormatArg> args(parameters.begin(), parameters.end());
                    value = ::Engine::FormatComposite(::Engine::CultureInfo::InvariantCulture(), raw, args);
                }
            } catch (const ::Engine::FormatException& error) {
                // Falls back to the unformatted text, so a wrong parameter count or malformed
                // placeholder shows its braces instead of escaping to the caller.
                value = isKey ? service->GetString(key) : raw;
                Log::ErrorFormat(
                    "Incorrect parameters count ({0}) in LocalizedText using localized string key \"{1}\". "
                    "FormatException message: {2}",
                    static_cast<int>(parameters.size()), key, std::string(error.what()));
            }
        }
    }
    // Cleared before the event, so a handler that calls Value() gets the new text instead of
    // entering UpdateValue again.
    isDirty = false;
    ValueUpdated.Raise();
}

void LocalizedText::MarkDirty() {
    isDirty = true;
    // Raised before the recompute: a handler sees IsDirty() true and ToString() still returning
    // the previous text.
    BecameDirty.Raise();
    if (batchEditingSemaphore.IsUnlocked()) UpdateValue();
}

void LocalizedText::SetTextInternal(std::optional<std::string> key) {
    if (!key) {
        Log::Warning("Setting null reference as a key. Make sure this was intended!");
        key = std::string();
    }
    // The entry is public and a constructor accepts a null one, so it may have to be created here.
    if (!localizedEntry) localizedEntry = std::make_shared<LocalizedEntry>();
    localizedEntry->isValueLocalizedStringKey = true;
    localizedEntry->localizedStringKey = std::move(key);
    MarkDirty();
}

void LocalizedText::SetTextDirectlyInternal(std::optional<std::string> text) {
    if (!text) {
        Log::Warning("Setting null reference as a text. Make sure this was intended!");
        text = std::string();
    }
    if (!localizedEntry) localizedEntry = std::make_shared<LocalizedEntry>();
    localizedEntry->isValueLocalizedStringKey = false;
    localizedEntry->rawString = std::move(text);
    MarkDirty();
}

void LocalizedText::SetLocalizedStringParameter(int index, std::optional<std::string> key) {
    if (SetParameterValue(index, std::move(key), true)) MarkDirty();
}

void LocalizedText::SetRawStringParameter(int index, std::optional<std::string> text) {
    if (SetParameterValue(index, std::move(text), false)) MarkDirty();
}

bool LocalizedText::SetParameterValue(int index, std::optional<std::string> text, bool isKey) {
    if (index < 0) {
        // Throw can also log and return, so the false result is needed: it keeps -1 from being
        // cast to a huge unsigned index below.
        Exceptions::Throw(::Engine::ArgumentException("Index has to be greater than 0"));
        return false;
    }
    if (!localizedTextParams) localizedTextParams = std::make_shared<LocalizedEntryList>();
    auto& list = *localizedTextParams;
    const auto at = static_cast<std::size_t>(index);
    if (at < list.size()) {
        if (!list[at]) list[at] = std::make_shared<LocalizedEntry>();
        list[at]->isValueLocalizedStringKey = isKey;
        (isKey ? list[at]->localizedStringKey : list[at]->rawString) = std::move(text);
        return true;
    }
    while (list.size() < at) list.push_back(std::make_shared<LocalizedEntry>());
    // Blank entries have filled any gap by now: index 3 on an empty list adds blanks at 0 to 2 and
    // puts this one at 3.
    list.push_back(std::make_shared<LocalizedEntry>(std::move(text), isKey));
    return true;
}

void LocalizedText::BeginBatchEdit() { batchEditingSemaphore.Raise(); }

void LocalizedText::EndBatchEdit() {
    batchEditingSemaphore.Release();
    // Tested after the release, so inner ends still find the semaphore locked. If Value() was read
    // inside the batch, the text is already current and nothing is recomputed.
    if (isDirty && batchEditingSemaphore.IsUnlocked()) UpdateValue();
}

}  // namespace Vantorin::Localization
