#pragma once

#include "platform/core/Event.h"
#include "sdk/foundation/threading/Semaphore.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vantorin::Localization {

// One text of a localized text: a localized-string key or a raw text. Both stay stored whichever the
// flag names, so flipping it back restores the other.
class LocalizedEntry {
public:
    bool isValueLocalizedStringKey = true;
    std::optional<std::string> localizedStringKey;
    std::optional<std::string> rawString;

    LocalizedEntry() = default;
    explicit LocalizedEntry(std::optional<std::string> localizedStringKey);
    LocalizedEntry(std::optional<std::string> text, bool isValueLocalizedStringKey);
    virtual ~LocalizedEntry() = default;

    // The key translated by the running localization service; without one, the key itself.
    std::string GetTranslatedString() const;
    std::string Value() const { return GetTranslatedString(); }

    // Earlier names of the flag and the key.
    bool isLocaleKey() const { return isValueLocalizedStringKey; }
    void setIsLocaleKey(bool value) { isValueLocalizedStringKey = value; }
    const std::optional<std::string>& localeKey() const { return localizedStringKey; }
    void setLocaleKey(std::optional<std::string> value) { localizedStringKey = std::move(value); }
};

using LocalizedEntryList = std::vector<std::shared_ptr<LocalizedEntry>>;

// A stored text that is shown translated: a main entry plus parameters for its placeholders ({0},
// {1}, ...). The shown text is computed on demand and again after each change, or once per batch.
class LocalizedText {
public:
    std::shared_ptr<LocalizedEntry> localizedEntry = std::make_shared<LocalizedEntry>();
    std::shared_ptr<LocalizedEntryList> localizedTextParams = std::make_shared<LocalizedEntryList>();

    ::Engine::Event<> BecameDirty;
    ::Engine::Event<> ValueUpdated;

    LocalizedText() = default;
    explicit LocalizedText(std::optional<std::string> localizedStringKey);
    LocalizedText(const char* localizedStringKey) : LocalizedText(ToOptional(localizedStringKey)) {}
    LocalizedText(std::optional<std::string> value, bool isValueLocalizedStringKey);
    LocalizedText(std::optional<std::string> localizedStringKey, std::shared_ptr<LocalizedEntryList> parameters);
    LocalizedText(std::optional<std::string> value, bool isValueLocalizedStringKey,
                  std::shared_ptr<LocalizedEntryList> parameters);
    explicit LocalizedText(std::shared_ptr<LocalizedEntry> localizedEntry);
    LocalizedText(std::shared_ptr<LocalizedEntry> localizedEntry, std::shared_ptr<LocalizedEntryList> parameters);
    virtual ~LocalizedText() = default;
    LocalizedText(const LocalizedText&) = delete;
    LocalizedText& operator=(const LocalizedText&) = delete;

    // Recomputed first when dirty.
    const std::string& Value();
    // As last computed.
    const std::string& ToString() const { return value; }
    std::vector<std::string> Parameters() const;
    bool IsDirty() const { return isDirty; }

    void SetLocalizedStringKey(std::optional<std::string> key) { SetTextInternal(std::move(key)); }
    void SetLocaleKey(std::optional<std::string> key) { SetTextInternal(std::move(key)); }
    void SetRawString(std::optional<std::string> text) { SetTextDirectlyInternal(std::move(text)); }
    void SetLocalizedStringParameter(int index, std::optional<std::string> key);
    void SetLocaleKeyParameter(int index, std::optional<std::string> key) {
        SetLocalizedStringParameter(index, std::move(key));
    }
    void SetRawStringParameter(int index, std::optional<std::string> text);

    // Nested pairs: changes inside recompute once, at the end that closes the outermost.
    void BeginBatchEdit();
    void EndBatchEdit();

protected:
    void UpdateValue();
    void MarkDirty();

private:
    static std::optional<std::string> ToOptional(const char* text) {
        return text ? std::optional<std::string>(text) : std::nullopt;
    }
    void SetTextInternal(std::optional<std::string> key);
    void SetTextDirectlyInternal(std::optional<std::string> text);
    // False when the index was refused.
    bool SetParameterValue(int index, std::optional<std::string> text, bool isKey);

    bool isDirty = true;
    Semaphore batchEditingSemaphore;
    std::string value;
};

}  // namespace Vantorin::Localization
