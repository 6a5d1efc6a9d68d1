#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/Result.h"

namespace Engine::Storage {

// Writes whole files on a thread of its own, so that the frame that asks for a write only hands the
// text over. Writes run one at a time, in the order they were handed over. At most one write waits
// behind the running one: a write handed over while another waits replaces it, since only the newest
// state has to reach the disk.
//
// A write may first move the file it replaces aside (kept under another name) and may run a follow-up
// step once its file is on the disk (another file that names it). Hand-over, waiting and outcomes
// belong to one thread (the main thread). Destroying the writer lets the running and the waiting
// write finish, for up to the bound given to the constructor; past it, the thread is left to finish
// on its own, holding only its own copy of the work.
class BackgroundWriter {
public:
    struct Write {
        std::filesystem::path path;
        std::string text;
        // When set and `path` exists, the old file is renamed to this first, never replacing a file.
        std::optional<std::filesystem::path> keepOldAs;
        // Runs on the writer thread once the file is on the disk.
        std::function<Status()> afterWritten;
    };
    struct Outcome {
        std::filesystem::path path;
        Status status;
    };

    explicit BackgroundWriter(std::chrono::milliseconds shutdownBound = std::chrono::seconds(3));
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // True when it replaced a write that was still waiting.
    bool Submit(Write write);
    // True once every write handed over has finished; false when the bound passed first.
    bool WaitUntilIdle(std::chrono::milliseconds bound);
    bool IsIdle() const;
    // Outcomes of the writes finished since the last call, oldest first.
    std::vector<Outcome> TakeOutcomes();

private:
    struct Shared;
    static void Run(std::shared_ptr<Shared> shared);
    static Status Perform(Write& write);

    std::shared_ptr<Shared> shared_;
    std::chrono::milliseconds shutdownBound_;
    bool started_ = false;
};

}  // namespace Engine::Storage
