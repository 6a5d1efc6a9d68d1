#pragma once

#include "game/world/parcels/Package.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"
#include "platform/core/Debug.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Vector2.h"
#include "platform/runtime/Format.h"
#include "platform/scene/Templates.h"
#include "platform/ui/RectTransform.h"

#include <functional>
#include <memory>
#include <vector>

namespace Engine::Render {
struct Sprite;
}
namespace Engine::UI {
class Image;
class Text;
}  // namespace Engine::UI
namespace VorlGames::VorlUI::Runtime::Scripts::Components {
class UIButton;
}

namespace Tollmere {

// One row of a list: draws the item it was given.
template <class TData>
class ListElement : public Engine::Behaviour {
public:
    TData data{};

    void SetData(TData value) { data = std::move(value); }
    virtual void Render() = 0;
};

// A list built from a row template, one row per item. Rows are copies of `elementPrefab` made under
// `container`; row i sits `cellStep` further per column and per line from the template's own place,
// `columns` to a line, so that every row can be tapped.
template <class TElement, class TData>
class ElementsListUI : public Engine::Behaviour {
public:
    std::vector<TData> dataList;
    Engine::Ref<Engine::SceneObject> elementPrefab;
    Engine::Ref<Engine::UI::RectTransform> container;
    int columns = 1;
    Engine::Vector2 cellStep{0.0f, 0.0f};

    std::vector<Engine::Ref<TElement>>& Elements() { return elements_; }

    void SetDataList(std::vector<TData> list) { dataList = std::move(list); }

    virtual void RecreateElements() {
        auto& rows = Elements();
        // The engine removes them at the end of the frame; they are out of the list at once.
        for (auto& row : rows)
            if (TElement* element = row.get()) Engine::Object::Destroy(&element->sceneObject());
        rows.clear();
        for (const TData& item : dataList) Append(item);
    }

    // None, with an error line, when the template is missing or carries no row.
    TElement* CreateElement(const TData& item) {
        Engine::SceneObject* prefab = elementPrefab.get();
        if (!prefab) {
            Engine::Debug::LogError(Engine::Format("List '{0}': no row template", sceneObject().name()));
            return nullptr;
        }
        Engine::UI::RectTransform* parent = container.get();
        Engine::SceneObject* copy =
            Engine::Templates::Clone(*prefab, parent ? static_cast<Engine::Transform*>(parent) : nullptr);
        if (!copy) return nullptr;
        auto* element = copy->GetComponent<TElement>();
        if (!element) {
            Engine::Debug::LogError(
                Engine::Format("List '{0}': the row template carries no row", sceneObject().name()));
            Engine::Object::Destroy(copy);
            return nullptr;
        }
        element->SetData(item);
        return element;
    }

    void RenderAll() {
        for (auto& row : Elements())
            if (TElement* element = row.get()) element->Render();
    }

protected:
    // Creates, places, shows and keeps one row.
    void Append(const TData& item) {
        TElement* element = CreateElement(item);
        if (!element) return;
        auto& rows = Elements();
        Place(*element, static_cast<int>(rows.size()));
        element->sceneObject().SetActive(true);
        rows.emplace_back(element);
    }

private:
    void Place(TElement& element, int index) const {
        auto* rect = dynamic_cast<Engine::UI::RectTransform*>(&element.sceneObject().transform());
        const Engine::SceneObject* prefab = elementPrefab.get();
        auto* origin = prefab ? dynamic_cast<const Engine::UI::RectTransform*>(&prefab->transform()) : nullptr;
        if (!rect || !origin) return;
        const int perLine = columns > 0 ? columns : 1;
        Engine::Vector2 position = origin->anchoredPosition();
        position.x += cellStep.x * static_cast<float>(index % perLine);
        position.y -= cellStep.y * static_cast<float>(index / perLine);
        rect->SetAnchoredPosition(position);
    }

    std::vector<Engine::Ref<TElement>> elements_;
};

// A parcel place of a storage: the parcel with its size icon, order kind and due-day ribbon, or an
// empty place; a filled place's button takes the parcel out.
class PackageElementUI : public ListElement<Engine::Ref<Package>> {
public:
    Engine::Ref<Engine::SceneObject> filledContainer, emptyContainer;
    Engine::Ref<Engine::UI::Text> nameLabel;
    Engine::Ref<Engine::UI::Image> packageImage, backgroundImage;
    Engine::Ref<VorlGames::VorlUI::Runtime::Scripts::Components::UIButton> button;
    Engine::Ref<Engine::UI::Image> ribbonImage;
    Engine::Ref<Engine::UI::Text> ribbonInfo;
    std::shared_ptr<Engine::Render::Sprite> backgroundDeliverySprite, backgroundPickupSprite, bigPackageIcon,
        mediumPackageIcon, smallPackageIcon;
    Engine::Color ribbonPriorityColor = Engine::Color::white();
    Engine::Color ribbonDelayedColor = Engine::Color::white();
    std::function<void(Package*)> onTakeClick;

    void SetTakeAction(std::function<void(Package*)> callback) { onTakeClick = std::move(callback); }
    void OnTakeButtonClick();
    void Render() override;
};

// One delivery order as plain lines of text.
class DeliveryOrderElementUI : public ListElement<DeliveryOrder> {
public:
    Engine::Ref<Engine::UI::Text> nameLabel, orderTypeLabel, destinationLabel, baseRewardLabel, extraRewardLabel,
        expireDayLabel;

    void Render() override;
};

// The parcel places of a storage: one row per parcel, then empty rows up to `size`.
class PackagesListUI : public ElementsListUI<PackageElementUI, Engine::Ref<Package>> {
public:
    int size = 0;

    void SetListSize(int count) { size = count; }
    void RecreateElements() override;
};

class DeliveryOrdersListUI : public ElementsListUI<DeliveryOrderElementUI, DeliveryOrder> {};

}  // namespace Tollmere
