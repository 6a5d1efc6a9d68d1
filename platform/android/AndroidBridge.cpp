/*
 * Stands in for the Java side of Android with C++ functions registered under class and member
 * names. JavaClass and JavaObject are the handles callers use; a call through them finds its
 * implementation in one process-wide registry, or on the object itself, is added to a call log and
 * then runs with the registry unlocked. Arguments and results travel as JavaValue, whose getters
 * insist on the exact kind, and failures reach the caller as JavaException. The registry fills
 * itself with the built-in classes on first use, and Reset brings it back to that state.
 */
#include "platform/android/AndroidBridge.h"

#include "platform/android/AppServiceClasses.h"
#include "platform/android/BuiltInClasses.h"
#include "platform/android/FirebaseClasses.h"
#include "platform/android/FirebaseRemoteConfigClasses.h"
#include "platform/android/HouseAdClasses.h"
#include "platform/android/TikTokClasses.h"
#include "platform/android/OpenRtbWebViewClasses.h"
#include "platform/android/PlatformThread.h"
#include "platform/android/PrivacyClasses.h"
#include "platform/android/RuntimePermissions.h"
#include "platform/android/SimulatedDevice.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/runtime/CultureInfo.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <deque>
#include <mutex>
#include <set>

namespace Engine::Android {

namespace {

// Counts the JavaObject handles that hold an object and the JavaClass handles not yet released.
// Moving a handle leaves it unchanged, so a number that keeps growing points to handles that are
// not being disposed. It is atomic because handles may be made and dropped on different threads.
std::atomic<int> liveHandles{0};

// Static methods receive only their arguments, instance methods also the object they are called
// on. An empty constructor means that the class exists but cannot be created with New.
struct ClassEntry {
    std::map<std::string, JavaMethod> statics;
    std::map<std::string, JavaInstanceMethod> methods;
    std::map<std::string, JavaValue> staticFields;
    JavaConstructor constructor;
};

// The mutex guards all three containers and is not recursive. Code that holds it must not record a
// call, register anything or run a simulated method, since each of these can lock it again. Absent
// names are kept apart from the classes, so a hidden class keeps its registrations and can be
// brought back.
struct Registry {
    std::mutex mutex;
    std::map<std::string, ClassEntry> classes;
    std::set<std::string> absent;
    std::deque<JavaCall> calls;
};

// Gives the registry without triggering the installation. InstallBuiltIns needs this, and other
// code goes through Classes().
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

void InstallBuiltIns();

// The built-ins are installed on first use; their own registrations must not wait for themselves.
thread_local bool installing = false;
// The installers register through Classes() and so come back here on the same thread, where a
// second call_once on the same flag would deadlock. The flag is per thread, so another thread
// still waits in call_once until the first installation is complete.
void EnsureInstalled() {
    if (installing) return;
    static std::once_flag once;
    std::call_once(once, [] { InstallBuiltIns(); });
}

Registry& Classes() {
    EnsureInstalled();
    return TheRegistry();
}

// A class that can be found, under the registry's lock.
ClassEntry& FindClass(Registry& registry, const std::string& className) {
    // A class marked absent fails in the same way as one that was not registered at all. The
    // reference points into the registry, so callers copy what they need before they release the
    // lock.
    const auto found = registry.classes.find(className);
    if (found == registry.classes.end() || registry.absent.count(className)) throw ClassNotFoundException(className);
    return found->second;
}

void RecordCall(JavaCallKind kind, const std::string& className, const std::string& member,
                const std::vector<JavaValue>& args) {
    // This locks the registry itself, so callers have to leave their own locked block first. It
    // also notes whether the call came from the main thread.
    SimulatedClasses::Record(JavaCall{kind, className, member, args, MainThreadQueue::IsMainThread()});
}

// Whatever a simulation throws reaches the caller as a Java exception, as it would on the device.
template <class Run>
auto AsJavaCall(Run&& run) -> decltype(run()) {
    try {
        return run();
    } catch (const JavaException&) {
        // JavaException derives from std::runtime_error, so without this first handler the next
        // one would catch it and replace its Java class name with RuntimeException.
        throw;
    } catch (const std::exception& e) {
        throw JavaException("java.lang.RuntimeException", e.what());
    } catch (...) {
        throw JavaException("java.lang.RuntimeException", "unknown failure");
    }
}

[[noreturn]] void ThrowWrongKind(JavaKind wanted, JavaKind got) {
    throw JavaException("java.lang.ClassCastException",
                        std::string(ToString(got)) + " cannot be read as " + ToString(wanted));
}

// ---- Java's number texts ----

// Java prints the shortest digits that read back to the same value: plain between 10^-3 and 10^7,
// else as d.dddE<n>; there is always a digit after the point.
template <class Float>
std::string JavaFloatingText(Float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Zero is handled apart because it lies below 10^-3 and would otherwise come out in the
    // exponent form. The sign bit keeps -0.0 distinct.
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    char buffer[64];
    // Without a precision, to_chars writes the shortest digits that read back to the same value.
    // 1234.5 becomes "1.2345e+03", from which the digits "12345" and the exponent 3 are taken. The
    // minus sign is lost with the other non-digits and is added again from the value.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string text(buffer, written.ptr);
    const auto e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c >= '0' && c <= '9') digits += c;
    const int exponent = std::stoi(text.substr(e + 1));
    const std::string sign = value < 0 ? "-" : "";
    const Float magnitude = std::fabs(value);
    if (magnitude >= Float(1e-3) && magnitude < Float(1e7)) {
        std::string whole, fraction;
        if (exponent >= 0) {
            // For 1234.5 the first exponent + 1 = 4 digits form "1234" and the rest is "5". For
            // 100 there is only the digit "1", so the next line pads it with two zeros and the
            // empty fraction becomes "0", giving "100.0".
            whole = digits.substr(0, std::min<std::size_t>(digits.size(), exponent + 1));
            whole.append(exponent + 1 > static_cast<int>(whole.size()) ? exponent + 1 - whole.size() : 0, '0');
            fraction = static_cast<int>(digits.size()) > exponent + 1 ? digits.substr(exponent + 1) : "";
        } else {
            whole = "0";
            // The exponent is negative here. 0.05 has the digit "5" and the exponent -2, so one
            // zero goes in front and the result is "0.05".
            fraction = std::string(-exponent - 1, '0') + digits;
        }
        return sign + whole + "." + (fraction.empty() ? "0" : fraction);
    }
    // 15000000 has the digits "15" and the exponent 7 and gives "1.5E7". A single digit still gets
    // its ".0".
    const std::string fraction = digits.size() > 1 ? digits.substr(1) : "0";
    return sign + digits.substr(0, 1) + "." + fraction + "E" + std::to_string(exponent);
}

// ---- built-ins ----

std::shared_ptr<SimulatedObject> MakeLocale(std::string language, std::string country) {
    // The methods sit on the object itself, so they work without any instance methods registered
    // for java.util.Locale. Each lambda holds its own copy of the text.
    auto locale = std::make_shared<SimulatedObject>("java.util.Locale");
    locale->methods["getLanguage"] = [language](const std::vector<JavaValue>&) { return JavaValue(language); };
    locale->methods["getCountry"] = [country](const std::vector<JavaValue>&) { return JavaValue(country); };
    return locale;
}

void InstallDesktopLocale() {
    // The desktop's own culture stands in for the device's.
    SimulatedClasses::RegisterStatic("java.util.Locale", "getDefault", [](const std::vector<JavaValue>&) {
        // The culture is read on each call and not at installation, so a later change of culture
        // is seen. "iv" is the code of the invariant culture, which has no language, so it is
        // passed on as an empty one.
        const auto& culture = CultureInfo::CurrentCulture();
        return JavaValue(
            MakeLocale(culture.TwoLetterISOLanguageName() == "iv" ? "" : culture.TwoLetterISOLanguageName(),
                       culture.RegionName()));
    });
}

void InstallBuiltIns() {
    // Reset also calls this directly, outside call_once, so the flag has to be set here and not in
    // EnsureInstalled.
    installing = true;
    {
        auto& registry = TheRegistry();
        // The lock is limited to this block because the installers below take it again for every
        // registration. Clearing also drops what tests registered, which classes they hid and the
        // recorded calls.
        std::lock_guard lock(registry.mutex);
        registry.classes.clear();
        registry.absent.clear();
        registry.calls.clear();
    }
    InstallDesktopLocale();
    detail::InstallCollectionClasses();
    detail::InstallDeviceClasses();
    detail::InstallPrivacyClasses();
    detail::InstallFirebaseClasses();
    detail::InstallFirebaseRemoteConfigClasses();
    detail::InstallAppServiceClasses();
    detail::InstallHouseAdClasses();
    detail::InstallTikTokClasses();
    detail::InstallOpenRtbWebViewClasses();
    installing = false;
}

}  // namespace

// ---- values ----

const char* ToString(JavaKind kind) {
    switch (kind) {
        case JavaKind::Null: return "null";
        case JavaKind::String: return "String";
        case JavaKind::Boolean: return "boolean";
        case JavaKind::Int: return "int";
        case JavaKind::Long: return "long";
        case JavaKind::Float: return "float";
        case JavaKind::Double: return "double";
        case JavaKind::StringArray: return "String[]";
        case JavaKind::Object: return "Object";
    }
    return "?";
}

// A null pointer becomes Java's null instead of a string, and an empty text stays a string.
JavaValue::JavaValue(const char* text) {
    if (text) value_ = std::string(text);
}

// A null pointer is stored as the Null kind. Code that has seen the Object kind can therefore use
// the pointer without checking it again.
JavaValue::JavaValue(std::shared_ptr<SimulatedObject> object) {
    if (object) value_ = std::move(object);
}

JavaValue::JavaValue(const JavaObject& object) : JavaValue(object.Object()) {}

JavaKind JavaValue::Kind() const {
    // The order has to match the order of the alternatives in the variant, because the index is
    // used directly. A new alternative needs its entry at the same position.
    static constexpr JavaKind kinds[] = {JavaKind::Null,   JavaKind::String,      JavaKind::Boolean,
                                         JavaKind::Int,    JavaKind::Long,        JavaKind::Float,
                                         JavaKind::Double, JavaKind::StringArray, JavaKind::Object};
    return kinds[value_.index()];
}

std::string JavaValue::AsString() const {
    // Null reads as an empty string, as it reads as a null pointer in AsObject. The number,
    // boolean and array getters throw on it instead.
    if (IsNull()) return {};
    if (const auto* text = std::get_if<std::string>(&value_)) return *text;
    // A string boxed as an object (an Object[] element, a Bundle value) still reads as its text.
    if (const auto* object = std::get_if<std::shared_ptr<SimulatedObject>>(&value_);
        object && (*object)->className == "java.lang.String")
        return (*object)->ToString();
    ThrowWrongKind(JavaKind::String, Kind());
}

bool JavaValue::AsBool() const {
    if (const auto* v = std::get_if<bool>(&value_)) return *v;
    ThrowWrongKind(JavaKind::Boolean, Kind());
}

std::int32_t JavaValue::AsInt() const {
    if (const auto* v = std::get_if<std::int32_t>(&value_)) return *v;
    ThrowWrongKind(JavaKind::Int, Kind());
}

std::int64_t JavaValue::AsLong() const {
    // Nothing is widened or narrowed: a value stored as int does not read as long, and the other
    // way round. The simulated method has to return exactly the kind its caller asks for.
    if (const auto* v = std::get_if<std::int64_t>(&value_)) return *v;
    ThrowWrongKind(JavaKind::Long, Kind());
}

float JavaValue::AsFloat() const {
    if (const auto* v = std::get_if<float>(&value_)) return *v;
    ThrowWrongKind(JavaKind::Float, Kind());
}

double JavaValue::AsDouble() const {
    if (const auto* v = std::get_if<double>(&value_)) return *v;
    ThrowWrongKind(JavaKind::Double, Kind());
}

const std::vector<std::string>& JavaValue::AsStringArray() const {
    if (const auto* v = std::get_if<std::vector<std::string>>(&value_)) return *v;
    ThrowWrongKind(JavaKind::StringArray, Kind());
}

std::shared_ptr<SimulatedObject> JavaValue::AsObject() const {
    if (IsNull()) return nullptr;
    if (const auto* v = std::get_if<std::shared_ptr<SimulatedObject>>(&value_)) return *v;
    ThrowWrongKind(JavaKind::Object, Kind());
}

std::string JavaValue::ToString() const {
    switch (Kind()) {
        case JavaKind::Null: return "null";
        case JavaKind::String: return std::get<std::string>(value_);
        case JavaKind::Boolean: return std::get<bool>(value_) ? "true" : "false";
        case JavaKind::Int: return std::to_string(std::get<std::int32_t>(value_));
        case JavaKind::Long: return std::to_string(std::get<std::int64_t>(value_));
        case JavaKind::Float: return JavaFloatingText(std::get<float>(value_));
        case JavaKind::Double: return JavaFloatingText(std::get<double>(value_));
        case JavaKind::StringArray: {
            std::string text = "[";
            for (const auto& s : std::get<std::vector<std::string>>(value_)) text += (text.size() > 1 ? ", " : "") + s;
            return text + "]";
        }
        // Asking an object for its text may run a simulated toString, which looks into the
        // registry, so this must not happen while the registry is locked.
        case JavaKind::Object: return std::get<std::shared_ptr<SimulatedObject>>(value_)->ToString();
    }
    return {};
}

std::string JavaValue::Describe() const {
    switch (Kind()) {
        case JavaKind::Null: return "null";
        case JavaKind::String: return "String \"" + ToString() + "\"";
        // Only the class name is given, so describing a recorded call does not run the object's
        // own toString.
        case JavaKind::Object: return std::get<std::shared_ptr<SimulatedObject>>(value_)->className;
        // The qualification is needed because the member ToString hides the free function of the
        // same name.
        default: return std::string(Android::ToString(Kind())) + " " + ToString();
    }
}

// ---- failures ----

JavaException::JavaException(std::string javaClassName, std::string message)
    : std::runtime_error(javaClassName + ": " + message),
      javaClassName_(std::move(javaClassName)),
      message_(std::move(message)) {}

void ExpectArguments(std::string_view method, const std::vector<JavaValue>& args,
                     std::initializer_list<JavaKind> kinds) {
    ExpectArguments(method, args, std::vector<JavaKind>(kinds));
}

void ExpectArguments(std::string_view method, const std::vector<JavaValue>& args, const std::vector<JavaKind>& kinds) {
    // The sizes are compared first and the loop runs only while everything fits, so kinds[i] stays
    // in range when the counts differ.
    bool fits = args.size() == kinds.size();
    for (std::size_t i = 0; fits && i < args.size(); ++i) {
        const JavaKind wanted = kinds[i];
        const JavaKind got = args[i].Kind();
        // Null is accepted for strings, string arrays and objects, which are references in Java,
        // but not for primitives. A null given for an int is reported as "takes (int), was given
        // (null)".
        const bool nullable =
            wanted == JavaKind::String || wanted == JavaKind::StringArray || wanted == JavaKind::Object;
        fits = got == wanted || (got == JavaKind::Null && nullable);
    }
    if (fits) return;
    std::string expected, given;
    for (JavaKind kind : kinds) expected += (expected.empty() ? "" : ", ") + std::string(ToString(kind));
    for (const auto& arg : args) given += (given.empty() ? "" : ", ") + std::string(ToString(arg.Kind()));
    throw JavaException("java.lang.IllegalArgumentException",
                        std::string(method) + " takes (" + expected + "), was given (" + given + ")");
}

// ---- objects ----

void SimulatedObject::SetField(const std::string& name, JavaValue value) {
    std::lock_guard lock(fieldsMutex_);
    fields_[name] = std::move(value);
}

std::optional<JavaValue> SimulatedObject::Field(const std::string& name) const {
    std::lock_guard lock(fieldsMutex_);
    const auto found = fields_.find(name);
    // An empty optional means that the field does not exist. A field that holds Java's null comes
    // back as a value of the Null kind, and callers treat the two differently.
    if (found == fields_.end()) return std::nullopt;
    return found->second;
}

JavaValue SimulatedObject::Invoke(const std::string& method, const std::vector<JavaValue>& args) {
    // A method set on this one object wins over the one registered for its class.
    if (const auto own = methods.find(method); own != methods.end()) return own->second(args);
    JavaInstanceMethod implementation;
    {
        auto& registry = Classes();
        std::lock_guard lock(registry.mutex);
        if (const auto type = registry.classes.find(className); type != registry.classes.end())
            if (const auto found = type->second.methods.find(method); found != type->second.methods.end())
                implementation = found->second;
    }
    if (!implementation) throw NoSuchMethodException(className, method);
    return implementation(*this, args);
}

std::string SimulatedObject::ToString() {
    try {
        return Invoke("toString", {}).AsString();
    } catch (const NoSuchMethodException&) {
        // Only a missing method leads to this fallback, which shows the class name and the low 24
        // bits of the address in decimal. Other failures of toString go on to the caller.
        return className + "@" + std::to_string(reinterpret_cast<std::uintptr_t>(this) & 0xffffff);
    }
}

void JavaProxy::Implement(const std::string& method, JavaMethod handler) {
    std::lock_guard lock(handlersMutex_);
    handlers_[method] = std::move(handler);
}

JavaValue JavaProxy::Invoke(const std::string& method, const std::vector<JavaValue>& args) {
    // The call is recorded before the handler is looked up, so a callback that nobody implemented
    // still shows in the log.
    RecordCall(JavaCallKind::Listener, className, method, args);
    JavaMethod handler;
    {
        std::lock_guard lock(handlersMutex_);
        // The handler is copied out so that it runs unlocked and may itself replace handlers with
        // Implement.
        if (const auto found = handlers_.find(method); found != handlers_.end()) handler = found->second;
    }
    if (!handler) throw NoSuchMethodException(className, method);
    return AsJavaCall([&] { return handler(args); });
}

// ---- handles ----

JavaObject::JavaObject(std::shared_ptr<SimulatedObject> made) : object_(std::move(made)) {
    // A handle on nothing is not counted, which matches Dispose, where only a handle that holds an
    // object lowers the count.
    if (object_) ++liveHandles;
}

// The object passes from one handle to the other and the emptied one no longer counts, so the
// total needs no change.
JavaObject::JavaObject(JavaObject&& other) noexcept : object_(std::move(other.object_)) { other.object_.reset(); }

JavaObject& JavaObject::operator=(JavaObject&& other) noexcept {
    // Without this check, moving a handle onto itself would dispose the object it is meant to
    // keep.
    if (this != &other) {
        Dispose();
        object_ = std::move(other.object_);
        other.object_.reset();
    }
    return *this;
}

JavaObject JavaObject::New(const std::string& className, const std::vector<JavaValue>& args) {
    JavaConstructor constructor;
    {
        auto& registry = Classes();
        std::lock_guard lock(registry.mutex);
        // An unknown or absent class throws here, before anything is recorded. A known class
        // without a constructor is recorded first and then fails as a missing "<init>".
        constructor = FindClass(registry, className).constructor;
    }
    RecordCall(JavaCallKind::Constructor, className, "<init>", args);
    if (!constructor) throw NoSuchMethodException(className, "<init>");
    auto made = AsJavaCall([&] { return constructor(args); });
    if (!made) throw JavaException("java.lang.InstantiationException", className);
    return JavaObject(std::move(made));
}

const std::string& JavaObject::ClassName() const {
    // A reference is returned, so the empty name for a null handle has to outlive the call.
    static const std::string none;
    return object_ ? object_->className : none;
}

JavaValue JavaObject::Call(const std::string& method, const std::vector<JavaValue>& args) const {
    if (!object_) throw JavaException("java.lang.NullPointerException", "call of " + method + " on a null object");
    auto object = object_;  // held: the call may dispose this handle
    // A proxy records the calls that reach it itself.
    if (!std::dynamic_pointer_cast<JavaProxy>(object))
        RecordCall(JavaCallKind::Instance, object->className, method, args);
    return AsJavaCall([&] { return object->Invoke(method, args); });
}

JavaObject JavaObject::CallObject(const std::string& method, const std::vector<JavaValue>& args) const {
    // A null result gives an empty handle and no exception. Only a later call or field read on
    // that handle throws.
    return JavaObject(Call(method, args).AsObject());
}

std::string JavaObject::CallString(const std::string& method, const std::vector<JavaValue>& args) const {
    return Call(method, args).AsString();
}

bool JavaObject::CallBool(const std::string& method, const std::vector<JavaValue>& args) const {
    return Call(method, args).AsBool();
}

std::int32_t JavaObject::CallInt(const std::string& method, const std::vector<JavaValue>& args) const {
    return Call(method, args).AsInt();
}

std::int64_t JavaObject::CallLong(const std::string& method, const std::vector<JavaValue>& args) const {
    return Call(method, args).AsLong();
}

JavaValue JavaObject::Get(const std::string& field) const {
    if (!object_) throw JavaException("java.lang.NullPointerException", "read of " + field + " on a null object");
    RecordCall(JavaCallKind::Field, object_->className, field, {});
    // Only fields set on this object are searched; there is no fallback to its class. The read has
    // already been recorded, even if the field turns out to be missing.
    auto value = object_->Field(field);
    if (!value) throw NoSuchFieldException(object_->className, field);
    return *value;
}

JavaObject JavaObject::GetObject(const std::string& field) const { return JavaObject(Get(field).AsObject()); }

void JavaObject::Dispose() {
    // The count falls only while an object is held, so disposing twice lowers it once.
    if (object_) --liveHandles;
    object_.reset();
}

int JavaObject::LiveHandles() { return liveHandles.load(); }

JavaClass::JavaClass(std::string name) : className_(std::move(name)) {
    {
        auto& registry = Classes();
        std::lock_guard lock(registry.mutex);
        // The lookup is there for its exception. It comes before the count is raised because a
        // constructor that throws runs no destructor, and the count would stay too high.
        FindClass(registry, className_);
    }
    ++liveHandles;
}

JavaClass::~JavaClass() { Dispose(); }

void JavaClass::Dispose() {
    // The destructor calls this again after an explicit Dispose, and the flag keeps the handle
    // from being subtracted twice.
    if (!released_) --liveHandles;
    released_ = true;
}

JavaValue JavaClass::CallStatic(const std::string& method, const std::vector<JavaValue>& args) const {
    JavaMethod implementation;
    {
        auto& registry = Classes();
        std::lock_guard lock(registry.mutex);
        // The class is looked up anew on each call, so one marked absent after this handle was
        // made throws from then on. A method registered later is also found through an existing
        // handle.
        const auto& type = FindClass(registry, className_);
        if (const auto found = type.statics.find(method); found != type.statics.end()) implementation = found->second;
    }
    RecordCall(JavaCallKind::Static, className_, method, args);
    if (!implementation) throw NoSuchMethodException(className_, method);
    return AsJavaCall([&] { return implementation(args); });
}

JavaObject JavaClass::CallStaticObject(const std::string& method, const std::vector<JavaValue>& args) const {
    return JavaObject(CallStatic(method, args).AsObject());
}

JavaValue JavaClass::GetStatic(const std::string& field) const {
    std::optional<JavaValue> value;
    {
        auto& registry = Classes();
        std::lock_guard lock(registry.mutex);
        const auto& type = FindClass(registry, className_);
        // The value is copied so that the lock can be released before the read is recorded,
        // because recording locks the registry again.
        if (const auto found = type.staticFields.find(field); found != type.staticFields.end()) value = found->second;
    }
    RecordCall(JavaCallKind::StaticField, className_, field, {});
    if (!value) throw NoSuchFieldException(className_, field);
    return *value;
}

JavaObject JavaClass::GetStaticObject(const std::string& field) const {
    return JavaObject(GetStatic(field).AsObject());
}

std::shared_ptr<SimulatedObject> JavaClass::ClassObject() const {
    auto type = std::make_shared<SimulatedObject>("java.lang.Class");
    // The name is copied into the lambda, so the class object may outlive the handle it came from.
    type->methods["getName"] = [name = className_](const std::vector<JavaValue>&) { return JavaValue(name); };
    type->methods["toString"] = [name = className_](const std::vector<JavaValue>&) {
        return JavaValue("class " + name);
    };
    return type;
}

// ---- the registry ----

std::string JavaCall::ToString() const {
    std::string text = className + "." + member;
    // Field reads have no argument list and end here, while a call without arguments still gets
    // its brackets: "java.util.Locale.getDefault()".
    if (kind == JavaCallKind::StaticField || kind == JavaCallKind::Field) return text;
    text += "(";
    for (std::size_t i = 0; i < args.size(); ++i) text += (i ? ", " : "") + args[i].Describe();
    return text + ")";
}

void SimulatedClasses::RegisterStatic(const std::string& className, const std::string& method,
                                      JavaMethod implementation) {
    auto& registry = Classes();
    std::lock_guard lock(registry.mutex);
    // The class entry is created if it does not exist yet, and an earlier method of the same name
    // is replaced. This is how a test overrides a built-in. Registering does not lift an absence
    // set by SetAbsent.
    registry.classes[className].statics[method] = std::move(implementation);
}

void SimulatedClasses::RegisterConstructor(const std::string& className, JavaConstructor constructor) {
    auto& registry = Classes();
    std::lock_guard lock(registry.mutex);
    registry.classes[className].constructor = std::move(constructor);
}

void SimulatedClasses::RegisterMethod(const std::string& className, const std::string& method,
                                      JavaInstanceMethod implementation) {
    auto& registry = Classes();
    std::lock_guard lock(registry.mutex);
    registry.classes[className].methods[method] = std::move(implementation);
}

void SimulatedClasses::RegisterStaticField(const std::string& className, const std::string& field, JavaValue value) {
    auto& registry = Classes();
    std::lock_guard lock(registry.mutex);
    registry.classes[className].staticFields[field] = std::move(value);
}

void SimulatedClasses::SetAbsent(const std::string& className, bool absent) {
    auto& registry = Classes();
    std::lock_guard lock(registry.mutex);
    if (absent)
        registry.absent.insert(className);
    else
        registry.absent.erase(className);
}

bool SimulatedClasses::HasClass(const std::string& className) {
    auto& registry = Classes();
    std::lock_guard lock(registry.mutex);
    // The same condition as in FindClass, answered without an exception.
    return registry.classes.count(className) > 0 && registry.absent.count(className) == 0;
}

std::vector<JavaCall> SimulatedClasses::Calls() {
    auto& registry = Classes();
    std::lock_guard lock(registry.mutex);
    // The result is a copy, so it does not change while other threads go on recording.
    return {registry.calls.begin(), registry.calls.end()};
}

std::vector<JavaCall> SimulatedClasses::CallsTo(std::string_view className, std::string_view member) {
    std::vector<JavaCall> matching;
    // An empty member name matches all members of the class. The loop works on the copy from
    // Calls(), so the entries can be moved out without touching the log.
    for (auto& call : Calls())
        if (call.className == className && (member.empty() || call.member == member))
            matching.push_back(std::move(call));
    return matching;
}

void SimulatedClasses::ClearCalls() {
    auto& registry = Classes();
    std::lock_guard lock(registry.mutex);
    registry.calls.clear();
}

void SimulatedClasses::Record(JavaCall call) {
    auto& registry = Classes();
    std::lock_guard lock(registry.mutex);
    // The oldest entries are dropped beyond the limit. After long activity the log no longer holds
    // everything, so clear it shortly before the part to be checked.
    registry.calls.push_back(std::move(call));
    while (registry.calls.size() > MaxRecordedCalls) registry.calls.pop_front();
}

void SimulatedClasses::Reset() {
    // The one-time installation has to be used up first. Otherwise the next access through
    // Classes() would still run it and clear the registry a second time.
    EnsureInstalled();
    PlatformThread::Reset();
    InstallBuiltIns();
    SimulatedDevice::Reset();
    RuntimePermissions::Reset();
}

void SimulatedClasses::SetDefaultLocale(std::string language, std::string country) {
    // This replaces the getter that reads the desktop culture and stays in place until the next
    // Reset installs that one again. Each call returns a new locale object.
    RegisterStatic("java.util.Locale", "getDefault", [language, country](const std::vector<JavaValue>&) {
        return JavaValue(MakeLocale(language, country));
    });
}

void SimulatedClasses::SetNoDefaultLocale() {
    // The method still exists but returns Java's null, so CallStaticObject gives an empty handle
    // where a missing method would throw.
    RegisterStatic("java.util.Locale", "getDefault", [](const std::vector<JavaValue>&) { return JavaValue(); });
}

}  // namespace Engine::Android
