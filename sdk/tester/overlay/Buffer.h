/*
 * Keeps the latest values of one type in a vector that is sized once and written round and round.
 * Add stores at writeIndex and counts samples; operator[] turns an age-ordered index into a slot,
 * and both ObjectAt and the iterator read through it, so the oldest-first order is worked out in
 * one place. Clear is the one change the untyped surface carries out; searching, inserting and
 * removing throw NotImplementedException.
 */
#pragma once

#include "platform/runtime/Exceptions.h"

#include <any>
#include <climits>
#include <cstddef>
#include <iterator>
#include <vector>

namespace Vantorin::TesterGUI {

// The untyped, read-only list surface a ring offers to code that takes any list.
class ObjectList {
public:
    virtual ~ObjectList() = default;
    virtual std::any ObjectAt(int index) const = 0;
    virtual void SetObjectAt(int index, const std::any& value) = 0;
    virtual int AddObject(const std::any& value) = 0;
    virtual bool ContainsObject(const std::any& value) const = 0;
    virtual void Clear() = 0;
    virtual bool IsReadOnly() const = 0;
    virtual bool IsFixedSize() const = 0;
    virtual int IndexOfObject(const std::any& value) const = 0;
    virtual void InsertObject(int index, const std::any& value) = 0;
    virtual void RemoveObject(const std::any& value) = 0;
    virtual void RemoveAt(int index) = 0;
    virtual void CopyTo(std::vector<std::any>& array, int index) const = 0;
    virtual int Count() const = 0;
    // Nothing to lock on: the ring is not synchronised.
    virtual const void* SyncRoot() const = 0;
    virtual bool IsSynchronized() const = 0;
};

// A ring of fixed size that overwrites its oldest entry. Index 0 is the oldest value held and Count - 1
// the newest; any index is taken modulo the size, so -1 is the newest once the ring is full. Allocates
// once. The size must be at least 1. Not synchronised; main thread.
template <class T>
class Buffer : public ObjectList {
public:
    explicit Buffer(int size) : length(size), buffer(static_cast<std::size_t>(size)) {}

    // The slot takes a copy first because the move into lastAddedValue may leave the parameter
    // empty. In a ring of 3, adding 1, 2, 3, 4 leaves the slots as 4, 2, 3 with writeIndex at 1.
    void Add(T value) {
        buffer[static_cast<std::size_t>(writeIndex)] = value;
        lastAddedValue = std::move(value);
        writeIndex = writeIndex + 1 == length ? 0 : writeIndex + 1;
        // Stops at INT_MAX instead of overflowing; Count and the wrap test need only know that the
        // total has passed the size.
        if (totalSamples < INT_MAX) ++totalSamples;
    }

    const T& operator[](int i) const {
        // Once values have been overwritten, writeIndex points at the oldest one, so it is the
        // offset for index 0. With slots 4, 2, 3 and writeIndex 1, index 0 reads slot 1 (value 2)
        // and index 2 reads slot 0 (value 4). At exactly length samples writeIndex is back at 0,
        // so no offset is needed. A negative remainder is brought into range by the loops below.
        if (totalSamples > length) i = (i + writeIndex) % length;
        while (i < 0) i += length;
        while (i >= length) i -= length;
        return buffer[static_cast<std::size_t>(i)];
    }
    [[noreturn]] void Set(int, const T&) { NotImplemented(); }
    [[noreturn]] bool Contains(const T&) const { NotImplemented(); }
    [[noreturn]] int IndexOf(const T&) const { NotImplemented(); }
    [[noreturn]] void Insert(int, const T&) { NotImplemented(); }
    [[noreturn]] bool Remove(const T&) { NotImplemented(); }

    int Count() const override { return totalSamples < length ? totalSamples : length; }
    // Resets every slot to T{}, which also lets go of what the old values held, but keeps the
    // storage. LastAddedValue still returns the last value added before the call.
    void Clear() override {
        writeIndex = 0;
        totalSamples = 0;
        for (auto& slot : buffer) slot = T{};
    }
    int TotalSamples() const { return totalSamples; }
    const T& LastAddedValue() const { return lastAddedValue; }

    // ---- the untyped surface ----
    std::any ObjectAt(int index) const override { return (*this)[index]; }
    void SetObjectAt(int, const std::any&) override {}
    int AddObject(const std::any&) override {
        throw ::Engine::NotImplementedException(
            "Please use a typed Add (this overload takes an object and is not implemented)");
    }
    bool ContainsObject(const std::any&) const override { NotImplemented(); }
    bool IsReadOnly() const override { return true; }
    bool IsFixedSize() const override { return true; }
    int IndexOfObject(const std::any&) const override { NotImplemented(); }
    void InsertObject(int, const std::any&) override { NotImplemented(); }
    void RemoveObject(const std::any&) override { NotImplemented(); }
    void RemoveAt(int) override { NotImplemented(); }
    void CopyTo(std::vector<std::any>&, int) const override { NotImplemented(); }
    const void* SyncRoot() const override { return nullptr; }
    bool IsSynchronized() const override { return false; }

    // Items 0 .. Count - 1, oldest first.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;
        Iterator(const Buffer* owner, int index) : owner_(owner), index_(index) {}
        const T& operator*() const { return (*owner_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const Iterator&) const = default;

    private:
        const Buffer* owner_;
        int index_;
    };
    Iterator begin() const { return Iterator(this, 0); }
    // The end is fixed at the Count of this moment. An Add to a full ring shifts every index by
    // one, so an iterator held across it reads a newer value.
    Iterator end() const { return Iterator(this, Count()); }

private:
    [[noreturn]] static void NotImplemented() {
        throw ::Engine::NotImplementedException("The method or operation is not implemented.");
    }

    int length;
    std::vector<T> buffer;
    int writeIndex = 0;
    int totalSamples = 0;
    T lastAddedValue{};
};

}  // namespace Vantorin::TesterGUI
