#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

// The bridge to Android classes. On the desktop the classes are simulations registered in-process;
// each keeps the names the app calls, and tests script and inspect them.
namespace Engine::Android {

class SimulatedObject;

// A value passed to or returned by a call: nothing (null), text, integer, boolean or an object.
using JavaValue = std::variant<std::monostate, std::string, std::int64_t, bool, std::shared_ptr<SimulatedObject>>;
using JavaMethod = std::function<JavaValue(const std::vector<JavaValue>& args)>;

// An instance on the simulated side, with its methods by name.
class SimulatedObject {
public:
    explicit SimulatedObject(std::string className) : className(std::move(className)) {}
    const std::string className;
    std::map<std::string, JavaMethod> methods;
};

// A handle to a Java object. Handles are released when disposed or destroyed; JavaObject::LiveHandles
// counts those not released yet.
class JavaObject {
public:
    JavaObject() = default;
    explicit JavaObject(std::shared_ptr<SimulatedObject> object);
    JavaObject(JavaObject&& other) noexcept;
    JavaObject& operator=(JavaObject&& other) noexcept;
    JavaObject(const JavaObject&) = delete;
    JavaObject& operator=(const JavaObject&) = delete;
    ~JavaObject() { Dispose(); }

    bool IsNull() const { return !object; }
    const std::string& ClassName() const;
    // An unknown method is an error (std::runtime_error naming it), as on the device.
    JavaValue Call(const std::string& method, const std::vector<JavaValue>& args = {}) const;
    std::string CallString(const std::string& method, const std::vector<JavaValue>& args = {}) const;
    void Dispose();

    static int LiveHandles();

private:
    std::shared_ptr<SimulatedObject> object;
};

// A handle to a Java class, for static calls.
class JavaClass {
public:
    explicit JavaClass(std::string className);
    ~JavaClass();
    JavaClass(const JavaClass&) = delete;
    JavaClass& operator=(const JavaClass&) = delete;

    // The class is unknown or the method missing: std::runtime_error.
    JavaValue CallStatic(const std::string& method, const std::vector<JavaValue>& args = {}) const;
    // The result as an object handle (null when the call returned none).
    JavaObject CallStaticObject(const std::string& method, const std::vector<JavaValue>& args = {}) const;
    void Dispose();

private:
    std::string className;
    bool released = false;
};

// The registry of simulated classes: static methods by class and method name.
class SimulatedClasses {
public:
    static void RegisterStatic(const std::string& className, const std::string& method, JavaMethod implementation);
    static bool HasClass(const std::string& className);
    // Back to the built-in simulations (tests call it between cases).
    static void Reset();
    // The built-in "java.util.Locale": getDefault answers the desktop's locale, or what a test set.
    static void SetDefaultLocale(std::string language, std::string country);
    static void SetNoDefaultLocale();
};

}  // namespace Engine::Android
