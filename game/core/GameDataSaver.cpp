/*
 * Holds the player's progress in one in-memory database and moves it to and from a ring of save
 * slot files. LoadData picks the good slot with the highest sequence number, or starts from the
 * template, and then raises OnDataLoaded; until then SaveData does nothing. Getters and plain
 * setters work on the database alone; SaveData turns it into text and hands that to the writer for
 * the next slot. The preference naming the last slot says where the rotation stands. Outcomes of
 * writes are collected later, by the next save or wait, and a failed one asks for another save.
 */
#include "game/core/GameDataSaver.h"

#include "platform/core/Debug.h"
#include "platform/core/Time.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Number.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/PersistentData.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"
#include "studio/common/Logger.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>
#include <cmath>
#include <limits>

namespace Tollmere {
namespace {

using Engine::Debug;
using Engine::Storage::FileSystem;
using Engine::Storage::Preferences;

constexpr int kSlotCount = static_cast<int>(GameDataSaver::saveNames.size());
constexpr float kSecondsPerDay = 86400.0f;
// How long a load waits for the writes before it.
constexpr std::chrono::milliseconds kWriteBound{3000};

std::string FieldPath(const std::string& table, const std::string& entry, const std::string& field) {
    return table + "/" + entry + "/" + field;
}

void LogCaught(std::exception_ptr error) {
    Debug::LogError(Engine::Format("Exception catch: {0}", VorlGames::Common::DescribeException(error)));
}

// The slot pointer must reach the disk with the slot it names, or a crash before the app's next
// orderly quit would send the next load to an older slot.
void PersistPreferences() {
    if (auto status = Preferences::Save(); !status)
        Debug::LogWarning("DataSaver: preferences not saved: " + status.Error());
}

// The text must be one whole number: "12x" stops the parse before the end and gives nothing.
// FromBinary can still refuse the number, and that comes back as an empty optional too.
std::optional<Engine::DateTime> ParseExitTime(const std::string& text) {
    std::int64_t data = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), data);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    try {
        return Engine::DateTime::FromBinary(data);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

constexpr std::string_view kAdsLimitsDateFormat = "yyyy-MM-dd HH:mm:ss";

}  // namespace

GameDataSaver::GameDataSaver() {
    // Never empty, so raising it needs no check.
    e_OnCloudSaveInitialized.Add([](bool) {});
    RegisterSaveRecords();
}

// ---- Slots -------------------------------------------------------------------------------------

int GameDataSaver::GetLastSaveIndex() { return Preferences::GetInt(LastSaveIndexKey, 0); }
void GameDataSaver::SetLastSaveIndex(int index) { Preferences::SetInt(LastSaveIndexKey, index); }

std::filesystem::path GameDataSaver::GetPath(int index) {
    if (index < 0 || index >= kSlotCount)
        throw std::out_of_range("save slot " + std::to_string(index) + " does not exist");
    return Engine::Storage::PersistentData::PathFor(saveNames[static_cast<std::size_t>(index)]);
}

void GameDataSaver::StartLoad() { e_OnCloudSaveInitialized.Raise(false); }

// Must follow WaitForWrites, as in LoadData and ClearLocalSave: a write still in progress may have
// its temporary file beside the slot, and this would delete it. A file that can't be deleted is
// only logged.
void GameDataSaver::RemoveLeftoverTemporaryFiles() {
    std::vector<std::filesystem::path> targets;
    for (int i = 0; i < kSlotCount; ++i) targets.push_back(GetPath(i));
    targets.push_back(Engine::Storage::PersistentData::PathFor(Preferences::FileName));
    for (const auto& target : targets) {
        for (const auto& leftover : FileSystem::LeftoverTemporaryFiles(target)) {
            if (auto status = FileSystem::Delete(leftover); !status)
                Debug::LogWarning("DataSaver: leftover temporary file not removed: " + status.Error());
            else
                Debug::Log("DataSaver: removed the leftover temporary file " + leftover.filename().string());
        }
    }
}

// Slots without a readable time are passed over, and equal times keep the lower index. With no
// time at all the answer is 0. Needs saveFilePaths, which LoadData fills.
int GameDataSaver::NewestSlotByModificationTime() const {
    int newest = 0;
    std::optional<std::chrono::system_clock::time_point> best;
    for (int i = 0; i < kSlotCount; ++i) {
        auto time = FileSystem::ModificationTime(saveFilePaths[static_cast<std::size_t>(i)]);
        if (time && (!best || time.Value() > *best)) {
            best = time.Value();
            newest = i;
        }
    }
    return newest;
}

// Waits, clears what an earlier load left behind, fills the database from a slot or the template,
// replaces impossible values and only then announces the data. A second call loads again but
// doesn't raise OnDataLoaded again, because DataReady fires once.
void GameDataSaver::LoadData(bool forceNew) {
    // A load reads what the writes before it left on the disk.
    (void)WaitForWrites(kWriteBound);
    for (int i = 0; i < kSlotCount; ++i) saveFilePaths[static_cast<std::size_t>(i)] = GetPath(i);
    RemoveLeftoverTemporaryFiles();
    rejectedSlots_.clear();
    startedOverRejectedSlots_ = false;
    protectedSlot_ = -1;
    lastHandedOver_.reset();
    sequence_ = 0;
    bool anySlot = false;
    for (const auto& path : saveFilePaths) anySlot = anySlot || FileSystem::FileExists(path);

    if (forceNew || !anySlot) {
        // The slots are not judged on this path, so the highest number has to be looked up
        // separately; with it the new game is numbered above what is on the disk. With no slot at
        // all sequence_ stays 0 and the template is written as it is.
        if (anySlot) sequence_ = HighestSequenceOnDisk();
        CreateInitialSave();
    } else {
        LoadNewestSlot();
    }
    // Has to come before DataReady, or listeners of OnDataLoaded would read the values it
    // replaces.
    RefuseOutOfRangeValues();
    DataReady();
}

// Reads all the slots first and chooses afterwards. The good slot with the highest number wins;
// only when no good slot has a number does the walk over unnumbered ones begin, and when that
// fails too a new game starts.
void GameDataSaver::LoadNewestSlot() {
    std::array<SlotRead, kSlotCount> reads;
    for (int i = 0; i < kSlotCount; ++i) reads[static_cast<std::size_t>(i)] = ReadSlot(i);
    invalidPathIndices.clear();
    int best = -1;
    for (int i = 0; i < kSlotCount; ++i) {
        const auto& read = reads[static_cast<std::size_t>(i)];
        // Rejected slots count here too, as long as their number could be read. With 7 (good), 9
        // (lacks a field) and 8 (good), the slot numbered 8 is loaded but sequence_ becomes 9, so
        // the next save is numbered 10 and ranks above all three.
        if (read.sequence) sequence_ = std::max(sequence_, *read.sequence);
        if (read.good && read.sequence &&
            (best < 0 || *read.sequence > *reads[static_cast<std::size_t>(best)].sequence))
            best = i;
    }
    if (best >= 0) {
        for (int i = 0; i < kSlotCount; ++i)
            if (reads[static_cast<std::size_t>(i)].exists && !reads[static_cast<std::size_t>(i)].good)
                invalidPathIndices.push_back(i);
        Debug::Log(Engine::Format("DataSaver: loaded slot {0} (sequence {1})",
                                  saveNames[static_cast<std::size_t>(best)],
                                  *reads[static_cast<std::size_t>(best)].sequence));
    } else {
        best = WalkUnnumberedSlots(reads);
        if (best >= 0)
            Debug::Log(Engine::Format("DataSaver: loaded slot {0} (written before slots were numbered)",
                                      saveNames[static_cast<std::size_t>(best)]));
    }
    // Must come before CreateInitialSave, which asks KeepAsideNameFor whether slot 0 holds a
    // rejected file that has to be moved first.
    NoteRejectedSlots(reads);
    if (best < 0) {
        startedOverRejectedSlots_ = !rejectedSlots_.empty();
        if (startedOverRejectedSlots_)
            Debug::LogError("DataSaver: no slot could be used; a new game starts beside them");
        CreateInitialSave();
        return;
    }
    loadTryIndex = best;
    // The loaded slot is the newest good progress on the disk, so IncrementSaveFileIndex steps
    // over it for the next save.
    protectedSlot_ = best;
    FollowNewestSlot(reads, best);
    database = std::move(reads[static_cast<std::size_t>(best)].content);
    database.SetFileName(std::string(saveNames[static_cast<std::size_t>(best)]));
}

// The rotation goes on after the newest slot when the preference lags behind it or names none; a
// preference on a slot that could not be read stays, so that slot is the last one written over.
void GameDataSaver::FollowNewestSlot(const std::array<SlotRead, kSlotCount>& reads, int loaded) {
    const std::optional<std::int32_t> stored = Preferences::TryGetInt(LastSaveIndexKey);
    if (stored && *stored >= 0 && *stored < kSlotCount) {
        const auto& named = reads[static_cast<std::size_t>(*stored)];
        // Example: the preference names slot 0 and slot 1 is loaded. If slot 0 is good, the
        // preference moves to 1. If slot 0 exists but was rejected, the preference stays at 0; the
        // next save would then be slot 1, which protectedSlot_ makes it skip.
        if (*stored == loaded || (named.exists && !named.good)) return;
        Debug::Log(
            Engine::Format("DataSaver: the slot preference named {0}, older than {1}; the rotation goes on after {1}",
                           saveNames[static_cast<std::size_t>(*stored)], saveNames[static_cast<std::size_t>(loaded)]));
    }
    SetLastSaveIndex(loaded);
}

int GameDataSaver::WalkStartIndex() const {
    // Without a usable pointer the walk would start at slot 0, and the template could then
    // overwrite newer slots: start at the newest file instead.
    const std::optional<std::int32_t> stored = Preferences::TryGetInt(LastSaveIndexKey);
    int index = stored.value_or(-1);
    if (stored && index >= 0 && index < kSlotCount) return index;
    const int newest = NewestSlotByModificationTime();
    const std::string newestName(saveNames[static_cast<std::size_t>(newest)]);
    if (stored)
        Debug::LogWarning(Engine::Format(
            "DataSaver: last save index {0} names no slot; starting at the newest slot {1}", index, newestName));
    else
        Debug::LogWarning("DataSaver: no readable last save index; starting at the newest slot " + newestName);
    SetLastSaveIndex(newest);
    return newest;
}

// Walks backwards from the last slot written, since the slot before it should hold the next older
// save: from 2 it tries 1, then 0, then the highest index. Absent and rejected slots go into
// invalidPathIndices, and the walk ends with -1 once that list has kSlotCount entries.
// LoadNewestSlot must therefore clear it first; old entries would end the walk early.
int GameDataSaver::WalkUnnumberedSlots(std::array<SlotRead, kSlotCount>& reads) {
    int index = WalkStartIndex();
    for (;;) {
        loadTryIndex = index;
        if (reads[static_cast<std::size_t>(index)].good) return index;
        DecrementIndexAsInvalidAndTryNextLoad(index);
        if (static_cast<int>(invalidPathIndices.size()) >= kSlotCount) return -1;
        index = index - 1 < 0 ? kSlotCount - 1 : index - 1;
    }
}

// Slots that can't be read or carry no number count as 0. Required fields are not checked, because
// a damaged slot's number still has to be exceeded.
std::int32_t GameDataSaver::HighestSequenceOnDisk() const {
    std::int32_t highest = 0;
    for (const auto& path : saveFilePaths) {
        Engine::Storage::Database content;
        if (FileSystem::FileExists(path) && content.LoadFile(path))
            highest = std::max(highest, content.GetInt(mainTableId, saveSlotEntryId, saveSequenceField).value_or(0));
    }
    return highest;
}

// Reports a slot's state in its result: an absent file leaves `exists` false, an unusable one
// leaves `good` false with a reason. Only existing slots with `good` false are later treated as
// rejected. The live database isn't touched until LoadNewestSlot has picked a slot.
GameDataSaver::SlotRead GameDataSaver::ReadSlot(int index) const {
    SlotRead read;
    const auto& path = saveFilePaths[static_cast<std::size_t>(index)];
    const std::string name(saveNames[static_cast<std::size_t>(index)]);
    try {
        read.exists = FileSystem::FileExists(path);
        if (!read.exists) return read;
        if (auto status = read.content.LoadFile(path); !status) {
            read.reason = "unreadable: " + status.Error();
            Debug::LogWarning("DataSaver: slot " + name + " is " + read.reason);
            return read;
        }
        // Read before the required fields are checked, so a slot that is rejected below still
        // passes its number on to sequence_.
        read.sequence = read.content.GetInt(mainTableId, saveSlotEntryId, saveSequenceField);
        if (auto missing = MissingRequiredField(read.content)) {
            read.reason = "lacks " + *missing;
            Debug::LogWarning("DataSaver: slot " + name + " " + read.reason);
            return read;
        }
        read.good = true;
    } catch (...) {
        LogCaught(std::current_exception());
        read.reason = "unreadable: " + VorlGames::Common::DescribeException(std::current_exception());
    }
    return read;
}

void GameDataSaver::NoteRejectedSlots(const std::array<SlotRead, kSlotCount>& reads) {
    for (int i = 0; i < kSlotCount; ++i) {
        const auto& read = reads[static_cast<std::size_t>(i)];
        if (!read.exists || read.good) continue;
        rejectedSlots_.push_back({i, read.reason, false});
        Debug::LogWarning(
            Engine::Format("DataSaver: slot {0} was rejected ({1}); it is kept aside before anything is "
                           "written over it",
                           saveNames[static_cast<std::size_t>(i)], read.reason));
    }
}

// "save_1.rejected-20261228-041500", with "-2", "-3", ... when that name is taken.
std::optional<std::filesystem::path> GameDataSaver::KeepAsideNameFor(int index) const {
    // Only a name is made here; CreateInitialSave does the rename itself, and SaveData passes the
    // name to the writer. A slot that wasn't rejected, or was already moved, gives nothing and is
    // simply written over.
    auto rejected = std::find_if(rejectedSlots_.begin(), rejectedSlots_.end(),
                                 [&](const RejectedSlot& slot) { return slot.index == index; });
    if (rejected == rejectedSlots_.end() || rejected->keptAside) return std::nullopt;
    const auto slot = GetPath(index);
    const std::string stem =
        slot.filename().string() + ".rejected-" + Engine::DateTime::UtcNow().ToString("yyyyMMdd-HHmmss");
    auto name = slot.parent_path() / stem;
    for (int n = 2; FileSystem::Exists(name); ++n) name = slot.parent_path() / (stem + "-" + std::to_string(n));
    Debug::LogWarning(Engine::Format("DataSaver: slot {0} ({1}) is kept as {2}", slot.filename().string(),
                                     rejected->reason, name.filename().string()));
    return name;
}

// Lists the fields the Plain getters depend on, apart from the fuel price, which has
// ExistFuelPrice. A new field read through those getters belongs here as well: otherwise a slot
// lacking it would be accepted and the getter would throw in the middle of the game. An entry here
// also rejects slots saved without the field, so optional values need a default instead, as in
// GetRandomPickupPackagesSpawnedCount.
std::vector<GameDataSaver::RequiredField> GameDataSaver::RequiredFields() const {
    using Engine::Storage::FieldKind;
    std::vector<RequiredField> fields;
    for (const auto* field : {&moneyField, &dayTimeField, &tutorialStepProgressField, &earnedMoneyFromDelivery})
        fields.push_back({mainTableId, playerEntryId, *field, FieldKind::Float});
    for (const auto* field : {&premiumField, &gameRunsField, &dayNumberField, &levelField, &expField,
                              &tutorialStepField, &scannedPackagesCount, &deliveredPackagesCount,
                              &pickedUpPackagesCount, &stockedPackagesCount, &shippedDeliveryTrucksCount})
        fields.push_back({mainTableId, playerEntryId, *field, FieldKind::Int});
    fields.push_back({packagesTableId, packagesEntryId, packagesIdsField, FieldKind::StringList});
    fields.push_back(
        {contractsTableId, deliveryContractsEntryId, deliveryContractsUnlockedIdsField, FieldKind::StringList});
    fields.push_back(
        {contractsTableId, upgradeContractsEntryId, upgradeContractsUnlockedIdsField, FieldKind::StringList});
    return fields;
}

std::optional<std::string> GameDataSaver::MissingRequiredField(const Engine::Storage::Database& content) const {
    // The kind has to match exactly: a Float field that the slot holds as an Int counts as
    // missing. The answer names the first mismatch as "table/entry/field".
    for (const auto& required : RequiredFields())
        if (content.KindOf(required.table, required.entry, required.field) != required.kind)
            return FieldPath(required.table, required.entry, required.field);
    return std::nullopt;
}

bool GameDataSaver::HasRequiredDataForValidSave() const { return !MissingRequiredField(database); }

// Only notes the slot; the step to the next index is taken by WalkUnnumberedSlots.
void GameDataSaver::DecrementIndexAsInvalidAndTryNextLoad(int index) { invalidPathIndices.push_back(index); }

// Fills the database from the template and puts the new game into slot 0, with the preference set
// to match, so the first SaveData goes on to the slot after it. Without a usable template the
// database is left empty.
void GameDataSaver::CreateInitialSave() {
    SetLastSaveIndex(0);
    PersistPreferences();
    database.SetFileName(std::string(saveNames[0]));
    auto text = Engine::Storage::Resources::LoadText(initialSaveFileName);
    if (!text) {
        Debug::LogError("DataSaver: the template save '" + initialSaveFileName + "' is missing; starting empty");
        database.Clear();
        return;
    }
    // Read from the text itself, so a failed write below still starts the game from the template.
    if (auto status = database.LoadFromText(*text, initialSaveFileName); !status) {
        Debug::LogError("DataSaver: the template save is damaged: " + status.Error());
        database.Clear();
    }
    // Beside numbered slots the new game must be numbered above them, or the next load would take
    // an older game over it.
    std::string written = *text;
    if (sequence_ > 0) {
        try {
            // With slots numbered up to 41 the new game is written as 42. sequence_ moves only
            // after Snapshot has succeeded; if it throws, the raw template text is written
            // instead.
            written = Snapshot(sequence_ + 1);
            ++sequence_;
        } catch (...) {
            LogCaught(std::current_exception());
        }
    }
    bool write = true;
    if (auto aside = KeepAsideNameFor(0)) {
        // The rejected file is moved away before the write. If the move fails, slot 0 stays as it
        // is and the new game lives in memory until the first SaveData.
        if (auto moved = FileSystem::Rename(GetPath(0), *aside); !moved) {
            // Never write over what the player may still want back.
            Debug::LogError("DataSaver: the rejected slot save could not be kept aside: " + moved.Error());
            write = false;
        } else {
            for (auto& slot : rejectedSlots_) slot.keptAside = slot.keptAside || slot.index == 0;
        }
    }
    if (write)
        if (auto status = FileSystem::WriteText(GetPath(0), written); !status)
            Debug::LogError("DataSaver: the template save could not be written: " + status.Error());
}

// Tests the template by itself, with the same field check that slots get, in a database of its own
// so that a running game isn't disturbed. An empty result means that no problem was found;
// otherwise the text says what is wrong.
std::optional<std::string> GameDataSaver::CheckInitialSave() const {
    auto text = Engine::Storage::Resources::LoadText(initialSaveFileName);
    if (!text) return "the template save '" + initialSaveFileName + "' is missing";
    Engine::Storage::Database content;
    if (auto status = content.LoadFromText(*text, initialSaveFileName); !status)
        return "the template save is damaged: " + status.Error();
    if (auto missing = MissingRequiredField(content)) return "the template save lacks " + *missing;
    return std::nullopt;
}

// A damaged slot can hold values that read fine but that no game reaches; such a value is replaced
// by the template's, as money that is not a number is.
void GameDataSaver::RefuseOutOfRangeValues() {
    // Loaded on first use and then kept, so a load without bad values doesn't read the template
    // here and one with several reads it once. If the template can't be read either, the lookups
    // below fall back to 0.
    std::optional<Engine::Storage::Database> initial;
    auto initialValue = [&]() -> const Engine::Storage::Database& {
        if (!initial) {
            initial.emplace();
            if (auto text = Engine::Storage::Resources::LoadText(initialSaveFileName))
                (void)initial->LoadFromText(*text);
        }
        return *initial;
    };
    auto refuse = [&](const std::string& field, const std::string& shown, auto replace) {
        Debug::LogWarning("DataSaver: the saved " + field + " (" + shown +
                          ") is out of range; the new game's value is used");
        replace(initialValue());
    };
    // The day time must lie between 0 and 86400, with 86400 itself excluded: 86399.5 stays, while
    // 86400, -1, NaN and infinity are replaced. A missing field is left alone.
    if (auto time = database.GetFloat(mainTableId, playerEntryId, dayTimeField);
        time && !(std::isfinite(*time) && *time >= 0.0f && *time < kSecondsPerDay)) {
        refuse(dayTimeField, Engine::Number::ToString(*time), [&](const Engine::Storage::Database& initialSave) {
            database.SetFloat(mainTableId, playerEntryId, dayTimeField,
                              initialSave.GetFloat(mainTableId, playerEntryId, dayTimeField).value_or(0.0f));
        });
    }
    for (const auto* field : {&dayNumberField, &levelField, &expField}) {
        auto value = database.GetInt(mainTableId, playerEntryId, *field);
        // Zero is accepted and a missing field is left alone. The max below keeps a negative
        // number in the template from coming back in.
        if (!value || *value >= 0) continue;
        refuse(*field, std::to_string(*value), [&](const Engine::Storage::Database& initialSave) {
            database.SetInt(mainTableId, playerEntryId, *field,
                            std::max(0, initialSave.GetInt(mainTableId, playerEntryId, *field).value_or(0)));
        });
    }
}

// Fires once for the life of the object. The flag is set before the event, because SaveData
// returns early without it and a listener may want to save.
void GameDataSaver::DataReady() {
    if (dataLoaded) return;
    Debug::LogWarning("DataReady");
    dataLoaded = true;
    OnDataLoaded.Raise();
}

// Moves the rotation on by one and wraps to 0 after the last slot; a result outside the slots also
// becomes 0. If the preference stands at 1 and slot 2 was the one loaded, 2 is skipped. The
// preference is already changed on return, so a caller that then fails has to put it back, as
// SaveData does.
int GameDataSaver::IncrementSaveFileIndex() {
    int index = GetLastSaveIndex() + 1;
    if (index < 0 || index >= kSlotCount) index = 0;
    // A pointer that lags behind the slots (a kill between a slot and its pointer) must not send
    // the first write over the newest progress.
    if (index == protectedSlot_) index = (index + 1) % kSlotCount;
    SetLastSaveIndex(index);
    return index;
}

// Writes the number into the live database first, because the text is made from it. If ToText
// fails, the number stays there but sequence_ hasn't moved, so the next attempt uses the same
// number again.
std::string GameDataSaver::Snapshot(std::int32_t number) {
    database.AddInt(mainTableId, saveSlotEntryId, saveSequenceField, number);
    auto text = database.ToText();
    if (!text) throw SaveWriteException(text.Error());
    return std::move(text).Value();
}

void GameDataSaver::SaveData() {
    if (!dataLoaded) return;
    // Callers sit deep in gameplay: a failed write is logged here and never reaches them.
    try {
        Debug::LogWarning("DATA SAVER : SAVE DATA");
        // Cleared before the outcomes are collected: a failed earlier write sets it again, which
        // asks for one more timed save after this one.
        needSave = false;
        // Comes before previousIndex is read, because a failed write may move the preference back,
        // and that corrected value is the one to return to.
        CollectWriteOutcomes();
        const int previousIndex = GetLastSaveIndex();
        const int index = IncrementSaveFileIndex();
        const std::int32_t number = sequence_ + 1;
        std::string text;
        try {
            // The text is finished here, so the writer needs no access to the database and
            // gameplay can go on changing it while the file is written.
            text = Snapshot(number);
        } catch (...) {
            SetLastSaveIndex(previousIndex);
            throw;
        }
        sequence_ = number;
        protectedSlot_ = -1;
        database.SetFileName(std::string(saveNames[static_cast<std::size_t>(index)]));
        // Remembered so that CollectWriteOutcomes can undo this step of the preference if the
        // write fails.
        lastHandedOver_ = HandedOverWrite{index, previousIndex, number};
        // The slot pointer follows its slot to the disk, never ahead of it. A write still waiting is
        // dropped for this newer one: its slot keeps an older complete file.
        writer_.Submit({GetPath(index), std::move(text), KeepAsideNameFor(index), [] { return Preferences::Save(); }});
    } catch (...) {
        needSave = true;
        LogCaught(std::current_exception());
    }
}

void GameDataSaver::CollectWriteOutcomes() {
    for (auto& outcome : writer_.TakeOutcomes()) {
        lastWriteFailed_ = !outcome.status;
        // A rejected file counts as kept aside only after its slot was written successfully. After
        // a failure the next save to that slot asks for a keep-aside name again.
        for (auto& slot : rejectedSlots_)
            if (GetPath(slot.index) == outcome.path && outcome.status) slot.keptAside = true;
        if (outcome.status) continue;
        Debug::LogError("DataSaver: the save to " + outcome.path.filename().string() +
                        " failed: " + outcome.status.Error() + "; the next save tries again");
        // The preference goes back only if the failed write was the last one handed over, the
        // preference still names its slot and the writer is idle. In other cases the preference no
        // longer belongs to this write alone and is left as it stands.
        needSave = true;
        // The write was atomic, so the slot still holds its older file: point back at the newest good one.
        if (lastHandedOver_ && GetPath(lastHandedOver_->index) == outcome.path &&
            GetLastSaveIndex() == lastHandedOver_->index && writer_.IsIdle())
            SetLastSaveIndex(lastHandedOver_->previousIndex);
    }
}

// Blocks the caller for at most about `bound`. Running out of time is logged and answered with
// false, and the outcomes that did arrive are collected either way.
bool GameDataSaver::WaitForWrites(std::chrono::milliseconds bound) {
    const bool finished = writer_.WaitUntilIdle(bound);
    if (!finished)
        Debug::LogError(
            Engine::Format("DataSaver: the save writer did not finish within {0} ms; the newest save may not "
                           "be on the disk",
                           bound.count()));
    CollectWriteOutcomes();
    return finished;
}

// With `force` the save runs at once, whether or not anything is pending; without it the change
// only waits for TimedSave.
void GameDataSaver::SaveIfNeed(bool force) {
    if (force)
        SaveData();
    else
        needSave = true;
}

void GameDataSaver::PerformTimedSave() {
    // Set for a failed save too, since SaveData logs its failures and returns. A retry therefore
    // waits for saveTimeout instead of running on every Update.
    lastSaveTime = Engine::Time::time();
    SaveData();
}

void GameDataSaver::TimedSave() {
    // Example with a saveTimeout of 10: after a timed save at 100, a change marked at 104 is
    // written by the first Update at 110 or later, and one marked at 200 by the next Update. Saves
    // forced through SaveIfNeed don't move lastSaveTime.
    if (needSave && Engine::Time::time() - lastSaveTime >= saveTimeout) PerformTimedSave();
}

void GameDataSaver::Update() { TimedSave(); }

void GameDataSaver::ClearLocalSave() {
    // A write still on its way would bring a slot back after the wipe.
    if (auto* saver = Instance()) (void)saver->WaitForWrites(kWriteBound);
    // Each slot has its own try, so one that can't be deleted doesn't keep the others. Only files
    // go: the database in memory and the slot preference stay, so a later SaveData would write the
    // old progress again unless LoadData has run first.
    for (int i = 0; i < kSlotCount; ++i) {
        try {
            auto path = GetPath(i);
            if (!FileSystem::FileExists(path)) continue;
            if (auto status = FileSystem::Delete(path); !status) throw SaveWriteException(status.Error());
        } catch (...) {
            LogCaught(std::current_exception());
        }
    }
    RemoveLeftoverTemporaryFiles();
}

// ---- Typed access --------------------------------------------------------------------------------

std::int32_t GameDataSaver::PlainInt(const std::string& table, const std::string& entry,
                                     const std::string& field) const {
    // A missing field and one of another kind both throw, because a quiet fallback to 0 could be
    // saved over real progress. Loaded slots have passed MissingRequiredField, so the required
    // fields are there.
    if (auto value = database.GetInt(table, entry, field)) return *value;
    throw MissingSaveFieldException("save field " + FieldPath(table, entry, field) + " is missing or not an int");
}

float GameDataSaver::PlainFloat(const std::string& table, const std::string& entry, const std::string& field) const {
    if (auto value = database.GetFloat(table, entry, field)) return *value;
    throw MissingSaveFieldException("save field " + FieldPath(table, entry, field) + " is missing or not a float");
}

Engine::Storage::StringList GameDataSaver::PlainStringList(const std::string& table, const std::string& entry,
                                                           const std::string& field) const {
    if (auto value = database.GetStringList(table, entry, field)) return value;
    throw MissingSaveFieldException("save field " + FieldPath(table, entry, field) +
                                    " is missing or not a string list");
}

std::int32_t GameDataSaver::GetGameRuns() const { return PlainInt(mainTableId, playerEntryId, gameRunsField); }

// Without `force` the new count stays in the database and doesn't set needSave; it goes out with
// the next save that something else asks for. The setters below work the same way unless they end
// in SaveIfNeed.
void GameDataSaver::IncreaseGameRuns(bool force) {
    database.SetInt(mainTableId, playerEntryId, gameRunsField, GetGameRuns() + 1);
    if (force) SaveData();
}

Engine::DateTime GameDataSaver::GetGameExitTime() const {
    std::string text;
    if (database.TryGetString(mainTableId, playerEntryId, gameExitTimeField, text)) {
        if (auto time = ParseExitTime(text)) return *time;
    }
    // The caller subtracts this from UTC now: none stored means no time away.
    return Engine::DateTime::UtcNow();
}

void GameDataSaver::SetGameExitTime(const Engine::DateTime& time) {
    database.SetString(mainTableId, playerEntryId, gameExitTimeField, std::to_string(time.ToBinary()));
}

float GameDataSaver::GetMoneyCurrency() const { return PlainFloat(mainTableId, playerEntryId, moneyField); }
void GameDataSaver::SetMoneyCurrency(double value) {
    database.SetFloat(mainTableId, playerEntryId, moneyField, static_cast<float>(value));
}

std::int32_t GameDataSaver::GetPremiumCurrency() const { return PlainInt(mainTableId, playerEntryId, premiumField); }
void GameDataSaver::SetPremiumCurrency(double value) {
    // Cuts toward zero and clamps before the cast, because casting a double outside the int range
    // is undefined. 7.9 becomes 7, -7.9 becomes -7, 3000000000 becomes 2147483647 and NaN becomes
    // 0. GameCurrency<int> converts in the same way, so the saved amount matches the live one.
    double truncated = std::isnan(value) ? 0.0 : std::trunc(value);
    truncated = std::clamp(truncated, double(std::numeric_limits<std::int32_t>::min()),
                           double(std::numeric_limits<std::int32_t>::max()));
    database.SetInt(mainTableId, playerEntryId, premiumField, static_cast<std::int32_t>(truncated));
}

float GameDataSaver::GetDayTime() const { return PlainFloat(mainTableId, playerEntryId, dayTimeField); }
void GameDataSaver::SetDayTime(float value) { database.SetFloat(mainTableId, playerEntryId, dayTimeField, value); }
std::int32_t GameDataSaver::GetDayNumber() const { return PlainInt(mainTableId, playerEntryId, dayNumberField); }
void GameDataSaver::SetDayNumber(std::int32_t value) {
    database.SetInt(mainTableId, playerEntryId, dayNumberField, value);
}
std::int32_t GameDataSaver::GetLevel() const { return PlainInt(mainTableId, playerEntryId, levelField); }
void GameDataSaver::SetLevel(std::int32_t value) { database.SetInt(mainTableId, playerEntryId, levelField, value); }
std::int32_t GameDataSaver::GetExp() const { return PlainInt(mainTableId, playerEntryId, expField); }
void GameDataSaver::SetExp(std::int32_t value) { database.SetInt(mainTableId, playerEntryId, expField, value); }
std::int32_t GameDataSaver::GetTutorialStep() const { return PlainInt(mainTableId, playerEntryId, tutorialStepField); }
void GameDataSaver::SetTutorialStep(std::int32_t value) {
    database.SetInt(mainTableId, playerEntryId, tutorialStepField, value);
}
float GameDataSaver::GetTutorialStepProgress() const {
    return PlainFloat(mainTableId, playerEntryId, tutorialStepProgressField);
}
void GameDataSaver::SetTutorialStepProgress(float value) {
    database.SetFloat(mainTableId, playerEntryId, tutorialStepProgressField, value);
}

std::int32_t GameDataSaver::GetScannedPackagesCount() const {
    return PlainInt(mainTableId, playerEntryId, scannedPackagesCount);
}
void GameDataSaver::SetScannedPackagesCount(std::int32_t value) {
    database.SetInt(mainTableId, playerEntryId, scannedPackagesCount, value);
}
std::int32_t GameDataSaver::GetDeliveredPackagesCount() const {
    return PlainInt(mainTableId, playerEntryId, deliveredPackagesCount);
}
void GameDataSaver::SetDeliveredPackagesCount(std::int32_t value) {
    database.SetInt(mainTableId, playerEntryId, deliveredPackagesCount, value);
}
void GameDataSaver::IncreaseDeliveredPackagesCount() { SetDeliveredPackagesCount(GetDeliveredPackagesCount() + 1); }
std::int32_t GameDataSaver::GetPickedUpPackagesCount() const {
    return PlainInt(mainTableId, playerEntryId, pickedUpPackagesCount);
}
void GameDataSaver::SetPickedUpPackagesCount(std::int32_t value) {
    database.SetInt(mainTableId, playerEntryId, pickedUpPackagesCount, value);
}
void GameDataSaver::IncreasePickedUpPackagesCount() { SetPickedUpPackagesCount(GetPickedUpPackagesCount() + 1); }
std::int32_t GameDataSaver::GetStockedPackagesCount() const {
    return PlainInt(mainTableId, playerEntryId, stockedPackagesCount);
}
void GameDataSaver::SetStockedPackagesCount(std::int32_t value) {
    database.SetInt(mainTableId, playerEntryId, stockedPackagesCount, value);
}
void GameDataSaver::IncreaseStockedPackagesCount() { SetStockedPackagesCount(GetStockedPackagesCount() + 1); }
float GameDataSaver::GetEarnedMoneyFromDelivery() const {
    return PlainFloat(mainTableId, playerEntryId, earnedMoneyFromDelivery);
}
void GameDataSaver::SetEarnedMoneyFromDelivery(float value) {
    database.SetFloat(mainTableId, playerEntryId, earnedMoneyFromDelivery, value);
}
void GameDataSaver::IncreaseEarnedMoneyFromDelivery(float earnedMoney) {
    SetEarnedMoneyFromDelivery(GetEarnedMoneyFromDelivery() + earnedMoney);
}
// Not const, because GetOrAddStringList may put a list into the database. The field isn't a
// required one, so a slot without it is still accepted.
Engine::Storage::StringList GameDataSaver::GetMinimapRouteTargets() {
    return database.GetOrAddStringList(mainTableId, playerEntryId, minimapRouteTargets);
}
void GameDataSaver::SetMinimapRouteTargets(std::vector<std::string> targets) {
    database.AddStringList(mainTableId, playerEntryId, minimapRouteTargets,
                           std::make_shared<std::vector<std::string>>(std::move(targets)));
}
std::int32_t GameDataSaver::GetShippedDeliveryTrucksCount() const {
    return PlainInt(mainTableId, playerEntryId, shippedDeliveryTrucksCount);
}
void GameDataSaver::SetShippedDeliveryTrucksCount(std::int32_t value) {
    database.SetInt(mainTableId, playerEntryId, shippedDeliveryTrucksCount, value);
}
void GameDataSaver::IncreaseShippedDeliveryTrucksCount() {
    SetShippedDeliveryTrucksCount(GetShippedDeliveryTrucksCount() + 1);
}

// The fuel price isn't a required field. Ask this before GetFuelPrice, which throws when no price
// is stored.
bool GameDataSaver::ExistFuelPrice() const {
    return database.Exists(mainTableId, gasStationEntryId, gasStationFuelPriceEntryId);
}
float GameDataSaver::GetFuelPrice() const {
    return PlainFloat(mainTableId, gasStationEntryId, gasStationFuelPriceEntryId);
}
void GameDataSaver::SetFuelPrice(float value) {
    database.AddFloat(mainTableId, gasStationEntryId, gasStationFuelPriceEntryId, value);
}

// ---- Packages ------------------------------------------------------------------------------------

Engine::Storage::StringList GameDataSaver::GetPackagesIds() const {
    return PlainStringList(packagesTableId, packagesEntryId, packagesIdsField);
}
void GameDataSaver::SetPackagesIds(std::vector<std::string> ids) {
    database.AddStringList(packagesTableId, packagesEntryId, packagesIdsField,
                           std::make_shared<std::vector<std::string>>(std::move(ids)));
}

std::vector<std::shared_ptr<PackageDatabox>> GameDataSaver::GetPackages() const {
    std::vector<std::shared_ptr<PackageDatabox>> packages;
    for (const auto& id : *GetPackagesIds())
        packages.push_back(
            database.GetRecord<PackageDatabox>(packagesTableId, packagesEntryId, packagesPrefixField + id));
    return packages;
}

void GameDataSaver::SetPackages(const std::vector<IdentifiedPackage>& packages, bool force) {
    // Removing the entry first drops the records of packages that are gone. If "a" and "b" are
    // replaced by "b" alone, the record of "a" would otherwise stay in later saves. The id list
    // sits in the same entry, so it has to be written after the removal.
    database.RemoveEntry(packagesTableId, packagesEntryId);
    std::vector<std::string> ids;
    ids.reserve(packages.size());
    for (const auto& [id, record] : packages) ids.push_back(id);
    SetPackagesIds(std::move(ids));
    for (const auto& [id, record] : packages)
        if (record) database.AddRecord(packagesTableId, packagesEntryId, packagesPrefixField + id, record);
    SaveIfNeed(force);
}

// Zero when nothing was stored: these pickup fields aren't required, so slots without them are
// accepted.
std::int32_t GameDataSaver::GetRandomPickupPackagesSpawnedCount() const {
    return database.GetInt(packagesTableId, randomPackagesPickupsEntryId, randomPackagesPickupsSpawnedCount)
        .value_or(0);
}
void GameDataSaver::SetRandomPickupPackagesSpawnedCount(std::int32_t value) {
    database.AddInt(packagesTableId, randomPackagesPickupsEntryId, randomPackagesPickupsSpawnedCount, value);
}
Engine::Storage::IntList GameDataSaver::GetRandomPickupPackagesToSpawnTimes() {
    return database.GetOrAddIntList(packagesTableId, randomPackagesPickupsEntryId, randomPickupPackagesToSpawnTimes);
}
void GameDataSaver::SetRandomPickupPackagesToSpawnTimes(std::vector<std::int32_t> times) {
    database.AddIntList(packagesTableId, randomPackagesPickupsEntryId, randomPickupPackagesToSpawnTimes,
                        std::make_shared<std::vector<std::int32_t>>(std::move(times)));
}

// ---- Environment ---------------------------------------------------------------------------------

std::shared_ptr<DeliveryCarDatabox> GameDataSaver::GetDeliveryCarData() {
    // The first request creates and stores the record, so the caller gets one even from a save
    // without it. The other getters built on GetOrAddRecord behave alike.
    return database.GetOrAddRecord<DeliveryCarDatabox>(environmentTableId, vehiclesEntryId, deliveryCarField);
}
void GameDataSaver::SetDeliveryCarData(std::shared_ptr<DeliveryCarDatabox> record) {
    database.AddRecord(environmentTableId, vehiclesEntryId, deliveryCarField, std::move(record));
}
std::shared_ptr<ForkliftDatabox> GameDataSaver::GetForkliftData() {
    return database.GetOrAddRecord<ForkliftDatabox>(environmentTableId, vehiclesEntryId, forkliftField);
}
void GameDataSaver::SetForkliftData(std::shared_ptr<ForkliftDatabox> record) {
    database.AddRecord(environmentTableId, vehiclesEntryId, forkliftField, std::move(record));
}

void GameDataSaver::ResetAdLimitsIfNeeded(AdsLimitsDatabox& record) const {
    const auto now = Engine::DateTime::UtcNow();
    // The limits run for 24 hours from the last reset, not by calendar day: a reset at 18:00 UTC
    // holds until 18:00 the next day. `due` starts as true, so a date that can't be parsed leads
    // to a reset. The stored date moves only with a reset; moving it at each call would keep
    // putting the next one off.
    Engine::DateTime lastRefresh;
    bool due = true;
    if (Engine::DateTime::TryParse(record.LastRefreshDateUTC, lastRefresh))
        due = now - lastRefresh >= Engine::TimeSpan::FromDays(1);
    else
        // Only a damaged save holds such a date: start a fresh day rather than keep stale counters.
        Debug::LogWarning("DataSaver: unreadable ad limits date '" + record.LastRefreshDateUTC + "'; limits reset");
    if (!due) return;
    record.TodaysFuelDiscounts = 0;
    record.TodaysShipmentRewardDoublers = 0;
    record.LastRefreshDateUTC = now.ToString(kAdsLimitsDateFormat);
}

std::shared_ptr<AdsLimitsDatabox> GameDataSaver::GetAdsLimitsData() {
    if (auto record = database.GetRecord<AdsLimitsDatabox>(environmentTableId, adsLimitsEntryId, adsLimitsField)) {
        ResetAdLimitsIfNeeded(*record);
        return record;
    }
    auto record = std::make_shared<AdsLimitsDatabox>();
    record->LastRefreshDateUTC = Engine::DateTime::UtcNow().ToString(kAdsLimitsDateFormat);
    database.AddRecord(environmentTableId, adsLimitsEntryId, adsLimitsField, record);
    return record;
}

void GameDataSaver::IncrementAdLimitsTodaysFuelDiscounts() { IncrementAdLimit(&AdsLimitsDatabox::TodaysFuelDiscounts); }

void GameDataSaver::IncrementAdLimitsTodaysShipmentRewardDoublers() {
    IncrementAdLimit(&AdsLimitsDatabox::TodaysShipmentRewardDoublers);
}

// The pointer to member picks the counter. GetAdsLimitsData resets an expired day first, so with a
// stale count of 3 the result is 1, not 4. The record is put back so that the change is part of
// the next save.
void GameDataSaver::IncrementAdLimit(std::int32_t AdsLimitsDatabox::*counter) {
    auto record = GetAdsLimitsData();
    (*record).*counter += 1;
    ResetAdLimitsIfNeeded(*record);
    database.AddRecord(environmentTableId, adsLimitsEntryId, adsLimitsField, record);
}

std::shared_ptr<AchievementsDatabox> GameDataSaver::GetAchievementsData() {
    return database.GetOrAddRecord<AchievementsDatabox>(environmentTableId, achievementsEntryId, achievementsField);
}
void GameDataSaver::SetAchievementsData(std::shared_ptr<AchievementsDatabox> record) {
    database.AddRecord(environmentTableId, achievementsEntryId, achievementsField, std::move(record));
}
std::shared_ptr<RateUsDatabox> GameDataSaver::GetRateUsData() {
    return database.GetOrAddRecord<RateUsDatabox>(environmentTableId, rateUsEntryId, rateUsField);
}
void GameDataSaver::SetRateUsData(std::shared_ptr<RateUsDatabox> record) {
    database.AddRecord(environmentTableId, rateUsEntryId, rateUsField, std::move(record));
}
// Trucks share one entry and are told apart by the id in the field name, so getter and setter must
// be given the same id.
std::shared_ptr<DeliveryTruckDatabox> GameDataSaver::GetDeliveryTruckData(const std::string& id) {
    return database.GetOrAddRecord<DeliveryTruckDatabox>(environmentTableId, deliveryEntryId,
                                                         deliveryTruckPrefixField + id);
}
void GameDataSaver::SetDeliveryTruckData(const std::string& id, std::shared_ptr<DeliveryTruckDatabox> record) {
    database.AddRecord(environmentTableId, deliveryEntryId, deliveryTruckPrefixField + id, std::move(record));
}
std::shared_ptr<RackDatabox> GameDataSaver::GetRackData(int id) {
    return database.GetOrAddRecord<RackDatabox>(environmentTableId, playerBaseRacksEntryId,
                                                playerBaseRackPrefixField + std::to_string(id));
}
void GameDataSaver::SetRackData(int id, std::shared_ptr<RackDatabox> record) {
    database.AddRecord(environmentTableId, playerBaseRacksEntryId, playerBaseRackPrefixField + std::to_string(id),
                       std::move(record));
}

// ---- Contracts -----------------------------------------------------------------------------------

GameDataSaver::ContractList GameDataSaver::ContractsOf(const std::string& entry, const std::string& idsField,
                                                       const std::string& prefix) const {
    // Delivery and upgrade contracts share this code and differ only in entry, id field and
    // prefix. The result follows the order of the id list.
    ContractList contracts;
    for (const auto& id : *PlainStringList(contractsTableId, entry, idsField))
        contracts.push_back(database.GetRecord<ContractDatabox>(contractsTableId, entry, prefix + id));
    return contracts;
}

void GameDataSaver::ReplaceContracts(const std::string& entry, const std::string& idsField, const std::string& prefix,
                                     const ContractList& contracts, bool force) {
    // As in SetPackages, the old entry goes first and takes the old id list with it. Null
    // contracts are skipped in both loops alike, so that each listed id has its record.
    database.RemoveEntry(contractsTableId, entry);
    auto ids = std::make_shared<std::vector<std::string>>();
    for (const auto& contract : contracts)
        if (contract) ids->push_back(contract->Id);
    database.AddStringList(contractsTableId, entry, idsField, ids);
    for (const auto& contract : contracts)
        if (contract) database.AddRecord(contractsTableId, entry, prefix + contract->Id, contract);
    SaveIfNeed(force);
}

Engine::Storage::StringList GameDataSaver::GetDeliveryContractsUnlockedIds() const {
    return PlainStringList(contractsTableId, deliveryContractsEntryId, deliveryContractsUnlockedIdsField);
}
// Replaces the id list alone. ContractsOf looks up just the ids listed, so a contract whose id is
// left out is no longer returned, though its record remains until ReplaceContracts removes the
// entry.
void GameDataSaver::SetDeliveryContractsUnlockedIds(std::vector<std::string> ids) {
    database.AddStringList(contractsTableId, deliveryContractsEntryId, deliveryContractsUnlockedIdsField,
                           std::make_shared<std::vector<std::string>>(std::move(ids)));
}
GameDataSaver::ContractList GameDataSaver::GetDeliveryContractsData() const {
    return ContractsOf(deliveryContractsEntryId, deliveryContractsUnlockedIdsField, deliveryContractPrefixField);
}
void GameDataSaver::SetDeliveryContractsData(const ContractList& deliveryContracts, bool force) {
    ReplaceContracts(deliveryContractsEntryId, deliveryContractsUnlockedIdsField, deliveryContractPrefixField,
                     deliveryContracts, force);
}
Engine::Storage::StringList GameDataSaver::GetUpgradeContractsUnlockedIds() const {
    return PlainStringList(contractsTableId, upgradeContractsEntryId, upgradeContractsUnlockedIdsField);
}
void GameDataSaver::SetUpgradeContractsUnlockedIds(std::vector<std::string> ids) {
    database.AddStringList(contractsTableId, upgradeContractsEntryId, upgradeContractsUnlockedIdsField,
                           std::make_shared<std::vector<std::string>>(std::move(ids)));
}
GameDataSaver::ContractList GameDataSaver::GetUpgradeContractsData() const {
    return ContractsOf(upgradeContractsEntryId, upgradeContractsUnlockedIdsField, upgradeContractsPrefixField);
}
// With `force` false the contracts wait in the database for TimedSave; with true SaveData runs
// before this returns.
void GameDataSaver::SetUpgradeContractsData(const ContractList& contracts, bool force) {
    ReplaceContracts(upgradeContractsEntryId, upgradeContractsUnlockedIdsField, upgradeContractsPrefixField, contracts,
                     force);
}

}  // namespace Tollmere
