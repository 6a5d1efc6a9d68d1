/*
 * Java collections, arrays, boxed values and throwables are built here as objects whose
 * constructors fill a methods table with lambdas. A Java call runs the lambda, which checks its
 * arguments and then uses the same C++ methods that tests can call directly. Map and bundle keep
 * their entries in a vector in insertion order, and each locks its own mutex inside those C++
 * methods, so the lambdas take no lock themselves. InstallCollectionClasses registers the
 * constructors and the static array functions by Java class name, and must run before those names
 * can be used.
 */
#include "platform/android/BuiltInClasses.h"

#include <algorithm>

namespace Engine::Android {

namespace {

// Picks the Java class a boxed value reports. Object, null and unlisted kinds fall to
// java.lang.Object; Box never asks for the first two, since it returns those values unboxed.
const char* BoxClassOf(JavaKind kind) {
    switch (kind) {
        case JavaKind::String: return "java.lang.String";
        case JavaKind::Boolean: return "java.lang.Boolean";
        case JavaKind::Int: return "java.lang.Integer";
        case JavaKind::Long: return "java.lang.Long";
        case JavaKind::Float: return "java.lang.Float";
        case JavaKind::Double: return "java.lang.Double";
        case JavaKind::StringArray: return "[Ljava.lang.String;";
        default: return "java.lang.Object";
    }
}

// Kind and text must both match, so an Int 1 and a String "1" are separate keys even though they
// print the same.
bool SameKey(const JavaValue& a, const JavaValue& b) { return a.Kind() == b.Kind() && a.ToString() == b.ToString(); }

// Bundle.putX(key, value): the value must be of the put's kind.
void InstallPut(SimulatedBundle& bundle, const std::string& method, JavaKind kind) {
    // The reference to the bundle is sound because the lambda is stored inside that bundle and
    // goes away with it. Method and kind are copied, as they are gone once InstallPut returns.
    bundle.methods[method] = [&bundle, method, kind](const std::vector<JavaValue>& args) {
        ExpectArguments(method, args, {JavaKind::String, kind});
        // The put's kind is passed on separately from the value, since a null value no longer
        // tells which put wrote it.
        bundle.Put(args[0].AsString(), kind, args[1]);
        return JavaValue();
    };
}

// Returns a reference into the object that args holds, so it must not be kept after args is gone.
SimulatedArray& ArrayArgument(const std::vector<JavaValue>& args, std::string_view method, bool withIndex) {
    if (withIndex)
        ExpectArguments(method, args, {JavaKind::Object, JavaKind::Int});
    else
        ExpectArguments(method, args, {JavaKind::Object});
    auto* array = dynamic_cast<SimulatedArray*>(args[0].AsObject().get());
    // The cast gives null both for a null argument and for an object of another class. The null
    // check here tells them apart, so that each gets its own Java exception.
    if (!array) {
        if (args[0].IsNull()) throw JavaException("java.lang.NullPointerException", "array is null");
        throw JavaException("java.lang.IllegalArgumentException", "Argument is not an array");
    }
    return *array;
}

}  // namespace

// The base class is initialized before value_, so the kind is read while value is still intact;
// the move comes after.
BoxedValue::BoxedValue(JavaValue value) : SimulatedObject(BoxClassOf(value.Kind())), value_(std::move(value)) {
    methods["toString"] = [this](const std::vector<JavaValue>&) { return JavaValue(value_.ToString()); };
}

// Boxing twice does no harm: a BoxedValue is itself an object and comes back unchanged. Callers
// can therefore box without knowing whether it was done before.
JavaValue Box(const JavaValue& value) {
    if (value.IsNull() || value.Kind() == JavaKind::Object) return value;
    return std::make_shared<BoxedValue>(value);
}

// ---- HashMap ----

SimulatedHashMap::SimulatedHashMap() : SimulatedObject("java.util.HashMap") {
    // These lambdas capture this, so they stay valid only while the map lives at the same address.
    // A copied map would carry lambdas that still act on the original.
    methods["put"] = [this](const std::vector<JavaValue>& args) {
        if (args.size() != 2) throw JavaException("java.lang.IllegalArgumentException", "put takes (Object, Object)");
        return Put(args[0], args[1]);
    };
    methods["get"] = [this](const std::vector<JavaValue>& args) {
        if (args.size() != 1) throw JavaException("java.lang.IllegalArgumentException", "get takes (Object)");
        // A missing key and a key stored with null both read as null here; containsKey is what
        // separates them.
        return Get(args[0]).value_or(JavaValue());
    };
    methods["containsKey"] = [this](const std::vector<JavaValue>& args) {
        if (args.size() != 1) throw JavaException("java.lang.IllegalArgumentException", "containsKey takes (Object)");
        return JavaValue(Get(args[0]).has_value());
    };
    methods["size"] = [this](const std::vector<JavaValue>&) { return JavaValue(static_cast<std::int32_t>(Size())); };
    // Works on a copy of the entries, so no lock is held while keys and values are turned into
    // text. The size test is above 1 because the opening brace is already there: the first entry
    // gets no comma, giving {a=1, b=2}.
    methods["toString"] = [this](const std::vector<JavaValue>&) {
        std::string text = "{";
        for (const auto& [key, value] : Entries())
            text += (text.size() > 1 ? ", " : "") + key.ToString() + "=" + value.ToString();
        return JavaValue(text + "}");
    };
}

// A known key keeps its place and only its value changes: putting a=1, b=2, a=3 leaves a=3, b=2,
// and the last put returns 1. The exchange hands back the old value in the same step that stores
// the new one.
JavaValue SimulatedHashMap::Put(const JavaValue& key, JavaValue value) {
    std::lock_guard lock(mutex_);
    for (auto& entry : entries_)
        if (SameKey(entry.first, key)) return std::exchange(entry.second, std::move(value));
    entries_.emplace_back(key, std::move(value));
    return {};
}

std::optional<JavaValue> SimulatedHashMap::Get(const JavaValue& key) const {
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries_)
        if (SameKey(entry.first, key)) return entry.second;
    return std::nullopt;
}

// Returns a copy made under the lock, so the caller can walk it while other puts go on. The mutex
// is not recursive, so code holding it must not call this or the other locking methods.
std::vector<std::pair<JavaValue, JavaValue>> SimulatedHashMap::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::size_t SimulatedHashMap::Size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

// ---- Bundle ----

SimulatedBundle::SimulatedBundle() : SimulatedObject("android.os.Bundle") {
    InstallPut(*this, "putString", JavaKind::String);
    InstallPut(*this, "putBoolean", JavaKind::Boolean);
    InstallPut(*this, "putInt", JavaKind::Int);
    InstallPut(*this, "putLong", JavaKind::Long);
    InstallPut(*this, "putFloat", JavaKind::Float);
    InstallPut(*this, "putDouble", JavaKind::Double);
    methods["get"] = [this](const std::vector<JavaValue>& args) {
        ExpectArguments("get", args, {JavaKind::String});
        // Find returns a copy of the entry, so boxing happens after the lock is released.
        const auto entry = Find(args[0].AsString());
        return entry ? Box(entry->value) : JavaValue();
    };
    methods["containsKey"] = [this](const std::vector<JavaValue>& args) {
        ExpectArguments("containsKey", args, {JavaKind::String});
        return JavaValue(Find(args[0].AsString()).has_value());
    };
    methods["size"] = [this](const std::vector<JavaValue>&) { return JavaValue(static_cast<std::int32_t>(Size())); };
    // The set is a snapshot: the keys are copied now, and later puts change neither its size nor
    // its toArray. It also stays usable after the bundle is gone, because its lambdas hold copies
    // and not the bundle.
    methods["keySet"] = [this](const std::vector<JavaValue>&) {
        std::vector<JavaValue> keys;
        for (const auto& entry : Entries()) keys.emplace_back(entry.key);
        auto set = std::make_shared<SimulatedObject>("java.util.Set");
        // Each call builds a new array from the captured keys, in the order in which they were
        // first put.
        set->methods["toArray"] = [keys](const std::vector<JavaValue>&) {
            std::vector<JavaValue> boxed;
            for (const auto& key : keys) boxed.push_back(Box(key));
            return JavaValue(std::make_shared<SimulatedArray>(std::move(boxed)));
        };
        set->methods["size"] = [count = keys.size()](const std::vector<JavaValue>&) {
            return JavaValue(static_cast<std::int32_t>(count));
        };
        return JavaValue(std::move(set));
    };
}

// Replaces the whole entry, kind included, but keeps its position. After putInt("a", 1) and
// putString("a", "x") there is one entry, of kind String.
void SimulatedBundle::Put(const std::string& key, JavaKind kind, JavaValue value) {
    std::lock_guard lock(mutex_);
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
    if (found != entries_.end())
        *found = Entry{key, kind, std::move(value)};
    else
        entries_.push_back(Entry{key, kind, std::move(value)});
}

std::optional<SimulatedBundle::Entry> SimulatedBundle::Find(const std::string& key) const {
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries_)
        if (entry.key == key) return entry;
    return std::nullopt;
}

std::vector<SimulatedBundle::Entry> SimulatedBundle::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::size_t SimulatedBundle::Size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

// ---- arrays and throwables ----

SimulatedArray::SimulatedArray(std::vector<JavaValue> elements) : SimulatedObject("[Ljava.lang.Object;") {
    for (auto& element : elements) elements_.push_back(Box(element));
}

SimulatedThrowable::SimulatedThrowable(std::string className, std::optional<std::string> message)
    : SimulatedObject(std::move(className)), message_(std::move(message)) {
    methods["getMessage"] = [this](const std::vector<JavaValue>&) {
        return message_ ? JavaValue(*message_) : JavaValue();
    };
    // The class name is read through this because the constructor parameter of the same name has
    // been moved from. With the message "boom" the text is "java.lang.Exception: boom"; without a
    // message it is the class name alone.
    methods["toString"] = [this](const std::vector<JavaValue>&) {
        return JavaValue(message_ ? this->className + ": " + *message_ : this->className);
    };
}

namespace detail {

void InstallCollectionClasses() {
    SimulatedClasses::RegisterConstructor("java.util.HashMap", [](const std::vector<JavaValue>& args) {
        ExpectArguments("HashMap", args, {});
        return std::make_shared<SimulatedHashMap>();
    });
    SimulatedClasses::RegisterConstructor("android.os.Bundle", [](const std::vector<JavaValue>& args) {
        ExpectArguments("Bundle", args, {});
        return std::make_shared<SimulatedBundle>();
    });
    SimulatedClasses::RegisterConstructor("java.lang.Exception", [](const std::vector<JavaValue>& args) {
        // The form without arguments is handled first, since the check below asks for one String.
        // A null String also ends up as no message, which differs from an empty message: that one
        // still prints the colon.
        if (args.empty()) return std::make_shared<SimulatedThrowable>("java.lang.Exception", std::nullopt);
        ExpectArguments("Exception", args, {JavaKind::String});
        return std::make_shared<SimulatedThrowable>(
            "java.lang.Exception", args[0].IsNull() ? std::nullopt : std::optional<std::string>(args[0].AsString()));
    });
    SimulatedClasses::RegisterStatic("java.lang.reflect.Array", "get", [](const std::vector<JavaValue>& args) {
        const auto& array = ArrayArgument(args, "get", true);
        const auto index = args[1].AsInt();
        // Valid indexes run from 0 to length - 1. For a length of 3, index 2 passes, while 3 and
        // -1 throw with the index and length in the message.
        if (index < 0 || static_cast<std::size_t>(index) >= array.Elements().size())
            throw JavaException("java.lang.ArrayIndexOutOfBoundsException",
                                "index " + std::to_string(index) + " out of bounds for length " +
                                    std::to_string(array.Elements().size()));
        return array.Elements()[static_cast<std::size_t>(index)];
    });
    SimulatedClasses::RegisterStatic("java.lang.reflect.Array", "getLength", [](const std::vector<JavaValue>& args) {
        return JavaValue(static_cast<std::int32_t>(ArrayArgument(args, "getLength", false).Elements().size()));
    });
    // Only String[] is simulated: the class is passed by name, and the array's elements are null
    // (read here as "").
    SimulatedClasses::RegisterStatic("java.lang.reflect.Array", "newInstance", [](const std::vector<JavaValue>& args) {
        ExpectArguments("newInstance", args, {JavaKind::String, JavaKind::Int});
        if (args[0].AsString() != "java.lang.String")
            throw JavaException("java.lang.IllegalArgumentException",
                                "unsupported component type " + args[0].AsString());
        // Checked before the cast to size_t, which would turn -1 into a huge length. Zero is
        // allowed and gives an empty array.
        if (args[1].AsInt() < 0)
            throw JavaException("java.lang.NegativeArraySizeException", std::to_string(args[1].AsInt()));
        // The result is a string array value and not a SimulatedArray, the type that get and
        // getLength above look for.
        return JavaValue(std::vector<std::string>(static_cast<std::size_t>(args[1].AsInt())));
    });
    // Audience Network's data-processing setting; the bridge's record is what tests read.
    SimulatedClasses::RegisterStatic(
        "com.facebook.ads.AdSettings", "setDataProcessingOptions", [](const std::vector<JavaValue>& args) {
            ExpectArguments("setDataProcessingOptions", args, {JavaKind::StringArray, JavaKind::Int, JavaKind::Int});
            return JavaValue();
        });
}

}  // namespace detail

}  // namespace Engine::Android
