/*
 * Holds typed preferences in a map and turns them into a line-based text file and back. The public
 * accessors lock mutex_ and call EnsureLoaded, so the first one to run reads the file through
 * LoadLocked and Parse. Save builds the text under the same lock, then releases it and hands the
 * text to FileSystem::WriteText. The file has a header line, one line for each value, and an end
 * line with the count and a checksum, by which Parse detects damage. Parse and Save must agree on
 * this format.
 */
#include "platform/storage/PreferenceStore.h"

#include "platform/core/Debug.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/TextFormat.h"

namespace Engine::Storage {
namespace {

constexpr std::string_view headerWord = "TollmerePrefs";
// Parse accepts this version alone, so raising it makes existing files count as damaged unless
// Parse learns to read the older form.
constexpr int formatVersion = 1;

using Values = std::map<std::string, std::variant<std::int32_t, float, std::string>, std::less<>>;

// Empty error on success.
std::string Parse(std::string_view text, Values& out) {
    // Stops at the first problem and returns its text; out may then hold part of the values, so
    // the caller must discard it.
    Detail::LineReader lines(text);
    std::string_view line;
    auto at = [&](std::string_view message) {
        return "line " + std::to_string(lines.LineNumber()) + ": " + std::string(message);
    };
    if (!lines.Next(line)) return "empty file";
    {
        Detail::Cursor cursor(line);
        std::int32_t version = 0;
        if (cursor.Word() != headerWord || !cursor.ReadInt(version)) return "not a preferences file";
        if (version != formatVersion) return at("unsupported format version");
    }
    std::size_t count = 0;
    std::string key;
    while (lines.Next(line)) {
        Detail::Cursor cursor(line);
        auto word = cursor.Word();
        if (word == "end") {
            std::uint64_t expectedCount = 0;
            std::uint64_t expectedChecksum = 0;
            // With two values read, the end line must begin "end 2".
            if (!cursor.ReadUInt64(expectedCount) || expectedCount != count) return at("wrong count in the end marker");
            if (!cursor.ReadHex64(expectedChecksum) ||
                expectedChecksum != Detail::Checksum64(text.substr(0, lines.LineStart())))
                return at("checksum mismatch");
            // Save finishes the end line with a line break, so a missing one means the tail of the
            // file was lost.
            if (!lines.LineTerminated()) return at("the end marker is cut short");
            while (lines.Next(line))
                if (line.find_first_not_of(" \t") != std::string_view::npos) return at("text after the end marker");
            return {};
        }
        if (!cursor.ReadQuoted(key)) return at("expected a kind and a quoted key");
        // Stays false for an unknown kind, which is therefore reported as a damaged value.
        bool ok = false;
        if (word == "int") {
            std::int32_t v = 0;
            ok = cursor.ReadInt(v);
            // try_emplace does not overwrite, so a key that appears twice, even with different
            // kinds, makes the file damaged.
            if (ok) ok = out.try_emplace(key, v).second;
        } else if (word == "float") {
            float v = 0;
            ok = cursor.ReadFloat(v);
            if (ok) ok = out.try_emplace(key, v).second;
        } else if (word == "string") {
            std::string v;
            ok = cursor.ReadQuoted(v);
            if (ok) ok = out.try_emplace(key, std::move(v)).second;
        }
        cursor.SkipSpaces();
        if (!ok || !cursor.AtEnd()) return at("damaged value");
        ++count;
    }
    return "the file ends before its end marker";
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) {}

Status PreferenceStore::Load() {
    std::lock_guard lock(mutex_);
    return LoadLocked();
}

// The caller must hold mutex_. It is const because getters trigger the first load, which is why
// the members it changes are mutable.
Status PreferenceStore::LoadLocked() const {
    values_.clear();
    // Set before reading, so a damaged file is read and logged once and not again at each access.
    loaded_ = true;
    dirty_ = false;
    if (file_.empty() || !FileSystem::Exists(file_)) return Status::Success();
    std::string problem;
    auto text = FileSystem::ReadText(file_);
    // Parsed into a separate map so that values read before the damage never reach the store.
    Values parsed;
    if (!text)
        problem = text.Error();
    else
        problem = Parse(text.Value(), parsed);
    if (!problem.empty()) {
        // Starting empty is the only way on; the next save replaces the damaged file.
        dirty_ = true;
        auto message = "Preferences file '" + file_.filename().string() + "' is damaged (" + problem +
                       "); starting with empty preferences";
        Debug::LogError(message);
        return Status::Failure(message);
    }
    values_ = std::move(parsed);
    return Status::Success();
}

void PreferenceStore::EnsureLoaded() const {
    // A damaged file is logged inside and leaves the store empty, which is all a getter can go on with.
    if (!loaded_) (void)LoadLocked();
}

Status PreferenceStore::Save() {
    // Saves run one at a time, in order; getters and setters wait only for the text to be built,
    // never for the disk.
    std::lock_guard saving(saveMutex_);
    std::unique_lock lock(mutex_);
    EnsureLoaded();
    if (!dirty_) return Status::Success();
    // Tested after dirty_, so saving an unchanged store without a file succeeds. On this failure
    // dirty_ stays set and the values stay in memory.
    if (file_.empty()) {
        Status failure = Status::Failure("Preferences: no file to save to (persistent data folder not set)");
        Debug::LogError(failure.Error());
        return failure;
    }
    std::string out;
    out.append(headerWord).append(" ");
    Detail::AppendInt(out, formatVersion);
    out += '\n';
    // The map is ordered by key, so the same values give the same text whatever order they were
    // set in.
    for (const auto& [key, value] : values_) {
        if (auto i = std::get_if<std::int32_t>(&value)) {
            out += "int ";
            Detail::AppendQuoted(out, key);
            out += ' ';
            Detail::AppendInt(out, *i);
        } else if (auto f = std::get_if<float>(&value)) {
            out += "float ";
            Detail::AppendQuoted(out, key);
            out += ' ';
            Detail::AppendFloat(out, *f);
        } else {
            out += "string ";
            Detail::AppendQuoted(out, key);
            out += ' ';
            Detail::AppendQuoted(out, std::get<std::string>(value));
        }
        out += '\n';
    }
    auto checksum = Detail::Checksum64(out);
    out += "end ";
    Detail::AppendInt(out, static_cast<std::int64_t>(values_.size()));
    out += ' ';
    Detail::AppendHex64(out, checksum);
    out += '\n';
    // Cleared before the lock is released: a setter that runs during the write sets it again, and
    // that change is kept for the next save. Clearing it after the write would lose the mark.
    dirty_ = false;
    lock.unlock();
    auto status = FileSystem::WriteText(file_, out);
    if (!status) {
        Debug::LogError("Preferences not saved: " + status.Error());
        lock.lock();
        // The file still lacks these values, so a later Save must try again.
        dirty_ = true;
        return status;
    }
    return status;
}

bool PreferenceStore::HasUnsavedChanges() const {
    std::lock_guard lock(mutex_);
    // Does not load the file, so it is false before the first access.
    return dirty_;
}

template <class T>
void PreferenceStore::Put(std::string_view key, T value) {
    std::lock_guard lock(mutex_);
    // Loading has to come first: a later load would clear the map and drop the value just put in.
    EnsureLoaded();
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
    dirty_ = true;
}

// D is separate from T so that GetString can pass a string_view and build a string from it only
// when the default is needed.
template <class T, class D>
T PreferenceStore::Read(std::string_view key, D&& defaultValue) const {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    auto it = values_.find(key);
    if (it == values_.end()) return T(std::forward<D>(defaultValue));
    // Kinds are not converted: after SetFloat("x", 2.0f), GetInt("x", 7) gives 7.
    if (auto v = std::get_if<T>(&it->second)) return *v;
    return T(std::forward<D>(defaultValue));
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) { Put(key, value); }
std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    return Read<std::int32_t>(key, defaultValue);
}
std::optional<std::int32_t> PreferenceStore::TryGetInt(std::string_view key) const {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (auto v = std::get_if<std::int32_t>(&it->second)) return *v;
    return std::nullopt;
}
void PreferenceStore::SetFloat(std::string_view key, float value) { Put(key, value); }
float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    return Read<float>(key, defaultValue);
}
// Copies the text, since the store must own what it keeps after the caller's view is gone.
void PreferenceStore::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }
std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    return Read<std::string>(key, defaultValue);
}

bool PreferenceStore::HasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    // True for a key of whichever kind, so a typed getter may still return its default for it.
    return values_.find(key) != values_.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    auto it = values_.find(key);
    // Removing an absent key changes nothing and must not cause a write.
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void PreferenceStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    // Tested before the map is emptied; a mark left by an earlier change or a damaged file stays.
    if (!values_.empty()) dirty_ = true;
    values_.clear();
}

}  // namespace Engine::Storage
