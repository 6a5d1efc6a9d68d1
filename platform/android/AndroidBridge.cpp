#include "platform/android/AndroidBridge.h"

#include "platform/runtime/CultureInfo.h"

#include <atomic>
#include <stdexcept>

namespace Engine::Android {

namespace {

std::atomic<int> liveHandles{0};

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::map<std::string, JavaMethod>> classes;
};

std::shared_ptr<SimulatedObject> MakeLocale(std::string language, std::string country) {
    auto locale = std::make_shared<SimulatedObject>("java.util.Locale");
    locale->methods["getLanguage"] = [language](const std::vector<JavaValue>&) { return JavaValue(language); };
    locale->methods["getCountry"] = [country](const std::vector<JavaValue>&) { return JavaValue(country); };
    return locale;
}

void InstallDefaultLocale(Registry& registry, JavaMethod method) {
    registry.classes["java.util.Locale"]["getDefault"] = std::move(method);
}

void InstallBuiltIns(Registry& registry) {
    registry.classes.clear();
    // The desktop's own culture stands in for the device's.
    InstallDefaultLocale(registry, [](const std::vector<JavaValue>&) {
        const auto& culture = CultureInfo::CurrentCulture();
        return JavaValue(MakeLocale(culture.TwoLetterISOLanguageName() == "iv" ? "" : culture.TwoLetterISOLanguageName(),
                                    culture.RegionName()));
    });
}

Registry& TheRegistry() {
    static Registry registry;
    static const bool installed = (InstallBuiltIns(registry), true);
    (void)installed;
    return registry;
}

}  // namespace

JavaObject::JavaObject(std::shared_ptr<SimulatedObject> made) : object(std::move(made)) {
    if (object) ++liveHandles;
}

JavaObject::JavaObject(JavaObject&& other) noexcept : object(std::move(other.object)) { other.object.reset(); }

JavaObject& JavaObject::operator=(JavaObject&& other) noexcept {
    if (this != &other) {
        Dispose();
        object = std::move(other.object);
        other.object.reset();
    }
    return *this;
}

const std::string& JavaObject::ClassName() const {
    static const std::string none;
    return object ? object->className : none;
}

JavaValue JavaObject::Call(const std::string& method, const std::vector<JavaValue>& args) const {
    if (!object) throw std::runtime_error("Call of " + method + " on a null Java object");
    const auto found = object->methods.find(method);
    if (found == object->methods.end()) throw std::runtime_error("No method " + method + " in " + object->className);
    return found->second(args);
}

std::string JavaObject::CallString(const std::string& method, const std::vector<JavaValue>& args) const {
    const auto value = Call(method, args);
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return {};
}

void JavaObject::Dispose() {
    if (object) --liveHandles;
    object.reset();
}

int JavaObject::LiveHandles() { return liveHandles.load(); }

JavaClass::JavaClass(std::string name) : className(std::move(name)) { ++liveHandles; }

JavaClass::~JavaClass() { Dispose(); }

void JavaClass::Dispose() {
    if (!released) --liveHandles;
    released = true;
}

JavaValue JavaClass::CallStatic(const std::string& method, const std::vector<JavaValue>& args) const {
    JavaMethod implementation;
    {
        auto& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        const auto type = registry.classes.find(className);
        if (type == registry.classes.end()) throw std::runtime_error("Java class not found: " + className);
        const auto found = type->second.find(method);
        if (found == type->second.end()) throw std::runtime_error("No static method " + method + " in " + className);
        implementation = found->second;
    }
    return implementation(args);
}

JavaObject JavaClass::CallStaticObject(const std::string& method, const std::vector<JavaValue>& args) const {
    auto value = CallStatic(method, args);
    if (auto* object = std::get_if<std::shared_ptr<SimulatedObject>>(&value)) return JavaObject(std::move(*object));
    return JavaObject();
}

void SimulatedClasses::RegisterStatic(const std::string& className, const std::string& method, JavaMethod implementation) {
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.classes[className][method] = std::move(implementation);
}

bool SimulatedClasses::HasClass(const std::string& className) {
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.classes.count(className) > 0;
}

void SimulatedClasses::Reset() {
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    InstallBuiltIns(registry);
}

void SimulatedClasses::SetDefaultLocale(std::string language, std::string country) {
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    InstallDefaultLocale(registry, [language, country](const std::vector<JavaValue>&) {
        return JavaValue(MakeLocale(language, country));
    });
}

void SimulatedClasses::SetNoDefaultLocale() {
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    InstallDefaultLocale(registry, [](const std::vector<JavaValue>&) { return JavaValue(); });
}

}  // namespace Engine::Android
