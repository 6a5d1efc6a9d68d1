#pragma once

#include "platform/android/AndroidBridge.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The generic Java classes the app's code passes across the bridge, simulated: "java.util.HashMap",
// "android.os.Bundle", Object[] arrays with "java.lang.reflect.Array" (and its newInstance for
// String[]), boxed values, "java.lang.Exception" and Audience Network's "com.facebook.ads.AdSettings"
// (static setDataProcessingOptions(String[], int, int)). Tests build and read them through these types.
namespace Engine::Android {

// A value boxed as a Java object ("java.lang.Integer", "java.lang.Float", "java.lang.String", ...),
// as Object[] elements and Bundle.get hand them out. Answers toString().
class BoxedValue : public SimulatedObject {
public:
    explicit BoxedValue(JavaValue value);
    const JavaValue& Value() const { return value_; }

private:
    JavaValue value_;
};
// Objects stay themselves, null stays null, every other value is boxed.
JavaValue Box(const JavaValue& value);

// "java.util.HashMap": put, get, containsKey, size. Entries keep the order of their first put; keys
// are compared by their text.
class SimulatedHashMap : public SimulatedObject {
public:
    SimulatedHashMap();
    // The value the key had, or null.
    JavaValue Put(const JavaValue& key, JavaValue value);
    std::optional<JavaValue> Get(const JavaValue& key) const;
    std::vector<std::pair<JavaValue, JavaValue>> Entries() const;
    std::size_t Size() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<JavaValue, JavaValue>> entries_;
};

// "android.os.Bundle": putString, putBoolean, putInt, putLong, putFloat, putDouble (each checks the
// kind of its value), get (the value boxed, or null), size, containsKey and keySet().toArray(). Each
// entry remembers the kind of the put that wrote it, so a putString(key, null) reads as a String entry
// whose value is null.
class SimulatedBundle : public SimulatedObject {
public:
    struct Entry {
        std::string key;
        JavaKind kind = JavaKind::Null;
        JavaValue value;
    };

    SimulatedBundle();
    void Put(const std::string& key, JavaKind kind, JavaValue value);
    std::optional<Entry> Find(const std::string& key) const;
    std::vector<Entry> Entries() const;
    std::size_t Size() const;

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

// An Object[] ("[Ljava.lang.Object;"), read with java.lang.reflect.Array.get(array, index) and
// getLength(array). Elements are boxed.
class SimulatedArray : public SimulatedObject {
public:
    explicit SimulatedArray(std::vector<JavaValue> elements);
    const std::vector<JavaValue>& Elements() const { return elements_; }

private:
    std::vector<JavaValue> elements_;
};

// "java.lang.Exception" (and other throwables made here): getMessage and toString.
class SimulatedThrowable : public SimulatedObject {
public:
    SimulatedThrowable(std::string className, std::optional<std::string> message);
    const std::optional<std::string>& Message() const { return message_; }

private:
    std::optional<std::string> message_;
};

namespace detail {
// Called by SimulatedClasses when it installs the built-ins.
void InstallCollectionClasses();
void InstallDeviceClasses();
}  // namespace detail

}  // namespace Engine::Android
