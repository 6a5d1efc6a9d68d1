#pragma once

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Vantorin {

// How a pool holds its elements: engine objects through weak handles (they read as none once the
// scene destroys them), everything else shared.
template <class T>
using PoolElement = std::conditional_t<std::is_base_of_v<::Engine::Object, T>, ::Engine::Ref<T>, std::shared_ptr<T>>;

template <class T>
class IObjectPool {
public:
    using Element = PoolElement<T>;
    virtual ~IObjectPool() = default;

    // Live elements the pool made, handed out or stored.
    virtual int Count() const = 0;
    virtual int Active() const = 0;
    virtual int Inactive() const = 0;
    // 0: no limit.
    virtual std::uint32_t MaximumInactiveElements() const = 0;
    virtual void SetMaximumInactiveElements(std::uint32_t value) = 0;
    virtual Element Get() = 0;
    virtual void Release(Element element) = 0;
    virtual void Clear() = 0;
    virtual void Populate(int size) = 0;
};

// Stores returned elements last-in-first-out and hands them out again; subclasses make and destroy
// them. Main thread only.
template <class T>
class BaseObjectPool : public IObjectPool<T> {
public:
    using Element = typename IObjectPool<T>::Element;

    int Count() const override { return count_; }
    int Active() const override { return Count() - Inactive(); }
    int Inactive() const override { return static_cast<int>(stack.size()); }
    std::uint32_t MaximumInactiveElements() const override { return maximumInactiveElements_; }
    void SetMaximumInactiveElements(std::uint32_t value) override { maximumInactiveElements_ = value; }

    // A stored element the scene destroyed meanwhile is dropped and the next one tried.
    Element Get() override {
        Element element;
        while (!stack.empty()) {
            element = std::move(stack.back());
            stack.pop_back();
            if (element) break;
            --count_;
        }
        if (!element) {
            element = CreateElement();
            // Nothing made (a template that is gone): nothing to count or hand out.
            if (!element) return element;
            ++count_;
        }
        objectsInUse.push_back(element);
        OnObjectTaken(element);
        return element;
    }

    void Populate(int size) override {
        while (static_cast<int>(stack.size()) < size) {
            Element element = CreateElement();
            if (!element) return;
            stack.push_back(std::move(element));
            ++count_;
        }
    }

    // Elements not handed out by this pool, and second releases, are ignored. Over the limit (or
    // already destroyed) the element is destroyed, and no longer counted.
    void Release(Element element) override {
        const auto inUse = std::find(objectsInUse.begin(), objectsInUse.end(), element);
        if (inUse == objectsInUse.end()) return;
        objectsInUse.erase(inUse);
        if ((maximumInactiveElements_ != 0 && stack.size() >= maximumInactiveElements_) || !element) {
            OnObjectReturned(element);
            DestroyElement(element);
            --count_;
            return;
        }
        stack.push_back(element);
        OnObjectReturned(element);
    }

    // Destroys the stored elements only; handed-out ones stay counted.
    void Clear() override {
        std::vector<Element> stored;
        stored.swap(stack);
        for (Element& element : stored) DestroyElement(element);
        count_ -= static_cast<int>(stored.size());
    }

protected:
    virtual Element CreateElement() = 0;
    virtual void DestroyElement(Element element) = 0;
    virtual void OnObjectTaken(Element) {}
    virtual void OnObjectReturned(Element) {}

    std::vector<Element> stack;
    std::vector<Element> objectsInUse;

private:
    int count_ = 0;
    std::uint32_t maximumInactiveElements_ = 0;
};

// A pool of elements made, destroyed and reset by the given functions.
template <class T>
class ObjectPool : public BaseObjectPool<T> {
public:
    using Element = typename BaseObjectPool<T>::Element;
    using Creator = std::function<Element()>;
    using Action = std::function<void(Element)>;

    ObjectPool() = default;
    ObjectPool(Creator creator, Action destructor)
        : elementCreator(std::move(creator)), elementDestructor(std::move(destructor)) {}
    ObjectPool(Creator creator, Action destructor, int initialSize)
        : ObjectPool(std::move(creator), std::move(destructor)) {
        this->Populate(initialSize);
    }
    ObjectPool(Creator creator, Action destructor, Action resetter)
        : elementCreator(std::move(creator)),
          elementDestructor(std::move(destructor)),
          elementResetter(std::move(resetter)) {}
    ObjectPool(Creator creator, Action destructor, Action resetter, int initialSize)
        : ObjectPool(std::move(creator), std::move(destructor), std::move(resetter)) {
        this->Populate(initialSize);
    }

protected:
    Element CreateElement() override {
        if (elementCreator) return elementCreator();
        if constexpr (!std::is_base_of_v<::Engine::Object, T> && std::is_default_constructible_v<T>)
            return std::make_shared<T>();
        else
            return Element();
    }
    void DestroyElement(Element element) override {
        if (elementDestructor) elementDestructor(std::move(element));
    }
    void OnObjectReturned(Element element) override {
        if (elementResetter) elementResetter(std::move(element));
    }

private:
    Creator elementCreator;
    Action elementDestructor;
    Action elementResetter;
};

}  // namespace Vantorin
