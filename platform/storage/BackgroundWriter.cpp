/*
 * Passes file writes from the submitting thread to one detached worker through a single block of
 * state guarded by a mutex. Submit fills a one-place slot and wakes the worker, starting it on the
 * first call. Run empties the slot, does the disk work with the mutex released, and queues an
 * outcome that TakeOutcomes later collects. Idle means that the slot is empty and nothing is
 * running.
 */
#include "platform/storage/BackgroundWriter.h"

#include "platform/storage/FileSystem.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace Engine::Storage {

struct BackgroundWriter::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::optional<Write> waiting;
    bool running = false;
    bool stopping = false;
    std::vector<Outcome> outcomes;
};

BackgroundWriter::BackgroundWriter(std::chrono::milliseconds shutdownBound)
    : shared_(std::make_shared<Shared>()), shutdownBound_(shutdownBound) {}

BackgroundWriter::~BackgroundWriter() {
    if (!started_) return;
    (void)WaitUntilIdle(shutdownBound_);
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->wake.notify_all();
}

bool BackgroundWriter::Submit(Write write) {
    bool replaced = false;
    {
        std::lock_guard lock(shared_->mutex);
        // With A running and B waiting, submitting C drops B, which never runs and leaves no
        // outcome.
        replaced = shared_->waiting.has_value();
        shared_->waiting = std::move(write);
    }
    if (!started_) {
        // The thread owns a share of the state, so it may outlive this writer when a disk hangs.
        std::thread(Run, shared_).detach();
        started_ = true;
    }
    shared_->wake.notify_one();
    return replaced;
}

bool BackgroundWriter::WaitUntilIdle(std::chrono::milliseconds bound) {
    std::unique_lock lock(shared_->mutex);
    return shared_->idle.wait_for(lock, bound, [&] { return !shared_->waiting && !shared_->running; });
}

bool BackgroundWriter::IsIdle() const {
    std::lock_guard lock(shared_->mutex);
    return !shared_->waiting && !shared_->running;
}

std::vector<BackgroundWriter::Outcome> BackgroundWriter::TakeOutcomes() {
    std::lock_guard lock(shared_->mutex);
    return std::exchange(shared_->outcomes, {});
}

void BackgroundWriter::Run(std::shared_ptr<Shared> shared) {
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&] { return shared->waiting || shared->stopping; });
        // Checking the slot rather than the stop flag lets a write still waiting at shutdown run
        // before the thread ends.
        if (!shared->waiting) return;
        Write write = std::move(*shared->waiting);
        shared->waiting.reset();
        shared->running = true;
        // Unlocked during the disk work, so Submit and IsIdle don't wait for the disk.
        lock.unlock();
        Status status = Perform(write);
        lock.lock();
        shared->running = false;
        // Queued before the lock is released, so a caller that sees the writer idle also finds
        // this outcome.
        shared->outcomes.push_back({write.path, std::move(status)});
        if (!shared->waiting) shared->idle.notify_all();
    }
}

Status BackgroundWriter::Perform(Write& write) {
    // A failed rename ends the write here, before the old file's text can be overwritten.
    if (write.keepOldAs && FileSystem::FileExists(write.path))
        if (auto moved = FileSystem::Rename(write.path, *write.keepOldAs); !moved) return moved;
    if (auto status = FileSystem::WriteText(write.path, write.text); !status) return status;
    return write.afterWritten ? write.afterWritten() : Status::Success();
}

}  // namespace Engine::Storage
