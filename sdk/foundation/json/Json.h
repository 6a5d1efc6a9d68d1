/*
 * Offers one entry point for turning registered types into JSON text or property trees and back.
 * The templates look up the type description of T and forward to untyped overloads that work on a
 * void pointer plus a TypeInfo. On the way back the untyped overload also reports which type it
 * really made, and As uses that to turn the result into a T. The container functions forward to
 * the tree functions, apart from the one that takes text.
 */
#pragma once

#include "sdk/foundation/json/JsonDeserializer.h"
#include "sdk/foundation/json/JsonParser.h"
#include "sdk/foundation/json/JsonSerializer.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

namespace Vantorin {

// The SDK's JSON facade: text, trees and objects of registered types.
class Json {
public:
    template <class T>
    static std::string SerializeToString(const T& value, bool prettyPrint = false) {
        return SerializeToString(&value, ::Engine::TypeRegistry::Instance().Describe<T>(), prettyPrint);
    }
    // The pointer carries no type of its own, so `value` must really point at an object that
    // `type` describes.
    static std::string SerializeToString(const void* value, const ::Engine::TypeInfo* type, bool prettyPrint = false);
    template <class T>
    static std::shared_ptr<PropertyTree> SerializeToPropertyTree(const T& value) {
        // Goes through text: the value is written as JSON and parsed again, so the tree holds what
        // the parser makes of that text and shares nothing with `value`.
        return GetPropertyTreeFromJson(SerializeToString(value));
    }

    static std::shared_ptr<PropertyTree> GetPropertyTreeFromJson(std::string_view input) {
        return JsonParser::ParseJsonToPropertyTree(input);
    }
    static std::string GetJsonFromPropertyTree(const PropertyTree& tree, bool prettyPrint = false) {
        return JsonParser::GetJsonFromPropertyTree(tree, prettyPrint);
    }

    // The tree may name its own type, which then replaces `type`. A caller that needs to know what
    // the returned pointer refers to should pass `madeType`; it is null whenever nothing was made.
    static std::shared_ptr<void> DeserializeFromPropertyTree(
        const ::Engine::TypeInfo* type, const std::shared_ptr<PropertyTree>& tree,
        StringNullTreatment treatment = StringNullTreatment::Default, const ::Engine::TypeInfo** madeType = nullptr);
    // The object seen as T; a made object that is not a T is a bad cast.
    template <class T>
    static std::shared_ptr<T> DeserializeFromPropertyTree(
        const std::shared_ptr<PropertyTree>& tree, StringNullTreatment treatment = StringNullTreatment::Default) {
        const ::Engine::TypeInfo* made = nullptr;
        auto object =
            DeserializeFromPropertyTree(::Engine::TypeRegistry::Instance().Describe<T>(), tree, treatment, &made);
        return As<T>(object, made);
    }
    static std::shared_ptr<void> DeserializeFromString(const ::Engine::TypeInfo* type, std::string_view input,
                                                       StringNullTreatment treatment = StringNullTreatment::Default,
                                                       const ::Engine::TypeInfo** madeType = nullptr);
    template <class T>
    static std::shared_ptr<T> DeserializeFromString(std::string_view input,
                                                    StringNullTreatment treatment = StringNullTreatment::Default) {
        // Stays null when the text does not parse, and As then returns null instead of throwing.
        const ::Engine::TypeInfo* made = nullptr;
        auto object = DeserializeFromString(::Engine::TypeRegistry::Instance().Describe<T>(), input, treatment, &made);
        return As<T>(object, made);
    }

    static std::string Enquote(std::string_view text) { return JsonUtility::Enquote(text); }
    static std::string Escape(std::string_view text) { return JsonUtility::Escape(text); }

    // Stores the object's generic fields into its provider (a node that keeps generic data is its own).
    template <class T>
    static void FillGenericDataForObject(const T& value, IGenericDataProvider& provider) {
        JsonSerializer::FillGenericDataForObject(&value, ::Engine::TypeRegistry::Instance().Describe<T>(), provider);
    }

    // The older container forms: a container is a property tree, so these serve the tree forms. Only
    // reading a container straight from text is not supported.
    [[noreturn]] static void GetContainerFromJson(std::string_view input);
    template <class T>
    static std::shared_ptr<PropertyTree> SerializeToContainer(const T& value) {
        return SerializeToPropertyTree(value);
    }
    template <class T>
    static std::shared_ptr<T> DeserializeFromContainer(const std::shared_ptr<PropertyTree>& container,
                                                       StringNullTreatment treatment = StringNullTreatment::Default) {
        return DeserializeFromPropertyTree<T>(container, treatment);
    }
    static std::string GetJsonFromContainer(const PropertyTree& container, bool prettyPrint = false) {
        return GetJsonFromPropertyTree(container, prettyPrint);
    }

private:
    // Turns an untyped result into a T using the type that was really made, which can differ from
    // T when the tree names a type itself.
    template <class T>
    static std::shared_ptr<T> As(const std::shared_ptr<void>& object, const ::Engine::TypeInfo* type) {
        // Nothing was made: this is a null result, kept apart from the bad cast below.
        if (!object || !type) return nullptr;
        const auto* target = ::Engine::TypeRegistry::Instance().Of<T>();
        auto cast = type->CastTo(object, target);
        if (!cast) throw std::bad_cast();
        // Valid only because CastTo has already moved the pointer to the T inside the object; a
        // static cast straight from the void pointer of a derived object could miss the base's
        // offset.
        return std::static_pointer_cast<T>(cast);
    }
};

}  // namespace Vantorin
