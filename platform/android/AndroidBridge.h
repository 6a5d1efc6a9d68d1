#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

// The bridge to Android classes: handles to Java classes (static calls and fields) and objects
// (constructors, instance calls and fields), and listener proxies, objects of ours that implement a
// Java interface.
//
// On the desktop the Java side is an in-process registry of simulated classes. Each simulation keeps
// the class, method and field names the app calls, acts as a plausible device by default, and is
// scripted and inspected by tests: SimulatedClasses registers classes, marks them absent, and keeps
// the record of every call made through the bridge. The built-ins are "java.util.Locale",
// "java.util.HashMap", "android.os.Bundle", "java.lang.Exception", "java.lang.reflect.Array",
// "android.os.Looper" with the main thread and its uncaught-exception handler, the engine's player
// class with its current activity (SimulatedDevice.h), and the app's own consent and
// advertising-identifier classes (PrivacyClasses.h), their Firebase classes (FirebaseClasses.h) and
// the classes behind push messaging, game services, reviews and permissions (AppServiceClasses.h).
//
// Threads: calls may be made from any thread. Listener calls from the Java side arrive on the
// platform thread (PlatformThread.h), never on the main thread; a listener hands its work to the main
// thread itself.
//
// Failures are exceptions, all of them JavaException (a std::runtime_error): a missing class is a
// ClassNotFoundException naming it, a missing method or field a NoSuchMethodException or
// NoSuchFieldException, and anything the Java method raised (arguments of the wrong kind included) a
// JavaException with the Java exception's class and message. No call crashes the process.
namespace Engine::Android {

class SimulatedObject;
class JavaObject;

// The kinds a Java value can have across the bridge.
enum class JavaKind { Null, String, Boolean, Int, Long, Float, Double, StringArray, Object };
// The Java spelling of a kind: "null", "String", "boolean", "int", "long", "float", "double",
// "String[]", "Object".
const char* ToString(JavaKind kind);

// A value passed to or returned by a call. Numbers keep their Java width: an int, a long, a float
// and a double are four different kinds.
class JavaValue {
public:
    JavaValue() = default;  // null
    JavaValue(std::nullptr_t) {}
    JavaValue(std::string text) : value_(std::move(text)) {}
    JavaValue(const char* text);  // a null pointer is a null value
    JavaValue(bool value) : value_(value) {}
    JavaValue(std::int32_t value) : value_(value) {}
    JavaValue(std::int64_t value) : value_(value) {}
    JavaValue(float value) : value_(value) {}
    JavaValue(double value) : value_(value) {}
    JavaValue(std::vector<std::string> strings) : value_(std::move(strings)) {}
    JavaValue(std::shared_ptr<SimulatedObject> object);  // a null pointer is a null value
    template <class T>
    requires(std::is_base_of_v<SimulatedObject, T> && !std::is_same_v<T, SimulatedObject>)
        JavaValue(std::shared_ptr<T> object)
        : JavaValue(std::shared_ptr<SimulatedObject>(std::move(object))) {}
    JavaValue(const JavaObject& object);  // the object the handle refers to (null for a null handle)

    JavaKind Kind() const;
    bool IsNull() const { return Kind() == JavaKind::Null; }

    // Typed reads. Another kind is a JavaException of class "java.lang.ClassCastException"; AsString
    // and AsObject also take null (as "" and as a null pointer).
    std::string AsString() const;
    bool AsBool() const;
    std::int32_t AsInt() const;
    std::int64_t AsLong() const;
    float AsFloat() const;
    double AsDouble() const;
    const std::vector<std::string>& AsStringArray() const;
    std::shared_ptr<SimulatedObject> AsObject() const;

    // Java's text of the value: "null", "true", "15", "1.5", "1.0", an object's toString().
    std::string ToString() const;
    // The kind and the text, for call records and messages: String "a", int 15, null.
    std::string Describe() const;

    bool operator==(const JavaValue& other) const { return value_ == other.value_; }

private:
    using Storage = std::variant<std::monostate, std::string, bool, std::int32_t, std::int64_t, float, double,
                                 std::vector<std::string>, std::shared_ptr<SimulatedObject>>;
    Storage value_;
};

// ---- failures ----

// An exception raised on the Java side. what() is "class: message", as Java prints it.
class JavaException : public std::runtime_error {
public:
    JavaException(std::string javaClassName, std::string message);
    // The Java exception's class, e.g. "java.lang.IllegalArgumentException".
    const std::string& JavaClassName() const { return javaClassName_; }
    const std::string& Message() const { return message_; }

private:
    std::string javaClassName_;
    std::string message_;
};

class ClassNotFoundException : public JavaException {
public:
    explicit ClassNotFoundException(const std::string& className)
        : JavaException("java.lang.ClassNotFoundException", className), className_(className) {}
    const std::string& ClassName() const { return className_; }

private:
    std::string className_;
};

class NoSuchMethodException : public JavaException {
public:
    NoSuchMethodException(const std::string& className, const std::string& method)
        : JavaException("java.lang.NoSuchMethodError", className + "." + method) {}
};

class NoSuchFieldException : public JavaException {
public:
    NoSuchFieldException(const std::string& className, const std::string& field)
        : JavaException("java.lang.NoSuchFieldError", className + "." + field) {}
};

// For simulations: throws an IllegalArgumentException naming the method when the arguments do not
// have the given kinds. Null passes for String, String[] and Object.
void ExpectArguments(std::string_view method, const std::vector<JavaValue>& args,
                     std::initializer_list<JavaKind> kinds);
void ExpectArguments(std::string_view method, const std::vector<JavaValue>& args, const std::vector<JavaKind>& kinds);

// ---- the Java side ----

using JavaMethod = std::function<JavaValue(const std::vector<JavaValue>& args)>;
using JavaInstanceMethod = std::function<JavaValue(SimulatedObject& self, const std::vector<JavaValue>& args)>;
using JavaConstructor = std::function<std::shared_ptr<SimulatedObject>(const std::vector<JavaValue>& args)>;

// An instance on the Java side. Always made with std::make_shared (the bridge and listener calls
// hold it while they use it). Methods are looked up on the object first, then among the instance
// methods its class registered.
class SimulatedObject : public std::enable_shared_from_this<SimulatedObject> {
public:
    explicit SimulatedObject(std::string className) : className(std::move(className)) {}
    virtual ~SimulatedObject() = default;
    SimulatedObject(const SimulatedObject&) = delete;
    SimulatedObject& operator=(const SimulatedObject&) = delete;

    const std::string className;
    // Methods of this one object; set them up before the object is shared.
    std::map<std::string, JavaMethod> methods;

    // Fields, read through JavaObject::Get. Any thread.
    void SetField(const std::string& name, JavaValue value);
    std::optional<JavaValue> Field(const std::string& name) const;

    // Runs a method by name. A proxy overrides it to reach our side.
    virtual JavaValue Invoke(const std::string& method, const std::vector<JavaValue>& args);
    // Java's toString(): the object's own "toString" when it has one, else "class@id".
    std::string ToString();

private:
    mutable std::mutex fieldsMutex_;
    std::map<std::string, JavaValue> fields_;
};

// An object of ours implementing a Java interface, handed to the Java side as a listener. The Java
// side invokes its methods by name, on the platform thread; each invocation is recorded. A method the
// proxy does not implement is a NoSuchMethodException on the Java side. Make it with std::make_shared;
// the Java side keeps it alive while it holds it, so handlers may use the proxy itself freely but
// must reach anything else (a service, a scene object) through the main thread.
class JavaProxy : public SimulatedObject {
public:
    explicit JavaProxy(std::string interfaceName) : SimulatedObject(std::move(interfaceName)) {}
    const std::string& InterfaceName() const { return className; }

    void Implement(const std::string& method, JavaMethod handler);
    JavaValue Invoke(const std::string& method, const std::vector<JavaValue>& args) override;

private:
    std::mutex handlersMutex_;
    std::map<std::string, JavaMethod> handlers_;
};

// ---- handles ----

// A handle to a Java object. Handles are released when disposed or destroyed;
// JavaObject::LiveHandles counts those (object and class handles) not released yet.
class JavaObject {
public:
    JavaObject() = default;
    explicit JavaObject(std::shared_ptr<SimulatedObject> object);
    JavaObject(JavaObject&& other) noexcept;
    JavaObject& operator=(JavaObject&& other) noexcept;
    JavaObject(const JavaObject&) = delete;
    JavaObject& operator=(const JavaObject&) = delete;
    ~JavaObject() { Dispose(); }

    // `new className(args)`: ClassNotFoundException, or NoSuchMethodException when the class has no
    // constructor.
    static JavaObject New(const std::string& className, const std::vector<JavaValue>& args = {});

    bool IsNull() const { return !object_; }
    const std::string& ClassName() const;
    const std::shared_ptr<SimulatedObject>& Object() const { return object_; }

    JavaValue Call(const std::string& method, const std::vector<JavaValue>& args = {}) const;
    // Typed forms: the result must have the kind (JavaException "java.lang.ClassCastException"
    // otherwise). CallString reads null as ""; CallObject gives a null handle for null.
    JavaObject CallObject(const std::string& method, const std::vector<JavaValue>& args = {}) const;
    std::string CallString(const std::string& method, const std::vector<JavaValue>& args = {}) const;
    bool CallBool(const std::string& method, const std::vector<JavaValue>& args = {}) const;
    std::int32_t CallInt(const std::string& method, const std::vector<JavaValue>& args = {}) const;
    std::int64_t CallLong(const std::string& method, const std::vector<JavaValue>& args = {}) const;

    // A field of the object: NoSuchFieldException when it has none of that name.
    JavaValue Get(const std::string& field) const;
    JavaObject GetObject(const std::string& field) const;

    void Dispose();

    static int LiveHandles();

private:
    std::shared_ptr<SimulatedObject> object_;
};

// A handle to a Java class, for static calls and fields. Opening it finds the class: an unknown class,
// or one registered as absent, is a ClassNotFoundException naming it.
class JavaClass {
public:
    explicit JavaClass(std::string className);
    ~JavaClass();
    JavaClass(const JavaClass&) = delete;
    JavaClass& operator=(const JavaClass&) = delete;

    const std::string& ClassName() const { return className_; }

    // NoSuchMethodException for a method the class does not have.
    JavaValue CallStatic(const std::string& method, const std::vector<JavaValue>& args = {}) const;
    // The result as an object handle (null when the call returned none).
    JavaObject CallStaticObject(const std::string& method, const std::vector<JavaValue>& args = {}) const;
    // NoSuchFieldException for a field the class does not have.
    JavaValue GetStatic(const std::string& field) const;
    JavaObject GetStaticObject(const std::string& field) const;
    // The class itself as a Java object ("java.lang.Class", getName() answers the class name), to pass
    // where a method takes a class.
    std::shared_ptr<SimulatedObject> ClassObject() const;
    void Dispose();

private:
    std::string className_;
    bool released_ = false;
};

// ---- the registry ----

enum class JavaCallKind { Constructor, Static, StaticField, Instance, Field, Listener };

// One call through the bridge, or from the Java side to a listener of ours.
struct JavaCall {
    JavaCallKind kind = JavaCallKind::Static;
    std::string className;  // for a listener call, the interface
    std::string member;     // method or field; "<init>" for a constructor
    std::vector<JavaValue> args;
    bool onMainThread = false;

    // "com.example.Tracker.trackCustomEvent(String \"e\", null)".
    std::string ToString() const;
};

// The registry of simulated classes. Registering replaces what a class had under that name. Reset
// goes back to the built-ins alone: tests call it between cases (it also drops the call record, the
// scripted device and permissions, and calls not yet delivered by the platform thread).
//
// A simulation of one of the app's bridge classes, answering its listener two frames later:
//
//   SimulatedClasses::RegisterStatic("com.example.review.Review", "launch", [](const std::vector<JavaValue>& args) {
//       ExpectArguments("launch", args, {JavaKind::Object});
//       PlatformThread::CallListener(args[0].AsObject(), "OnFinished", {}, 2);
//       return JavaValue();
//   });
//
//   auto listener = std::make_shared<JavaProxy>("com.example.review.ReviewListener");
//   listener->Implement("OnFinished", [](const std::vector<JavaValue>&) { ...hand over to the main thread...; return
//   JavaValue(); }); JavaClass("com.example.review.Review").CallStatic("launch", {listener});
class SimulatedClasses {
public:
    static void RegisterStatic(const std::string& className, const std::string& method, JavaMethod implementation);
    static void RegisterConstructor(const std::string& className, JavaConstructor constructor);
    // An instance method of every object of the class.
    static void RegisterMethod(const std::string& className, const std::string& method,
                               JavaInstanceMethod implementation);
    static void RegisterStaticField(const std::string& className, const std::string& field, JavaValue value);
    // An absent class cannot be found, registered or not: the app was built without it.
    static void SetAbsent(const std::string& className, bool absent = true);
    // Registered and not absent.
    static bool HasClass(const std::string& className);

    // Calls in the order they were made. Only the newest MaxRecordedCalls are kept, so a long desktop
    // run does not grow without end.
    static constexpr std::size_t MaxRecordedCalls = 4096;
    static std::vector<JavaCall> Calls();
    // Calls of one class (and one member, when given).
    static std::vector<JavaCall> CallsTo(std::string_view className, std::string_view member = {});
    static void ClearCalls();
    // The bridge records its calls itself; simulations record what reaches them another way.
    static void Record(JavaCall call);

    static void Reset();
    // The built-in "java.util.Locale": getDefault answers the desktop's locale, or what a test set.
    static void SetDefaultLocale(std::string language, std::string country);
    static void SetNoDefaultLocale();
};

}  // namespace Engine::Android
