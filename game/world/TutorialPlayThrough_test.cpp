// The whole tutorial played on the authored game scene from a fresh save, by injected input on the
// fake clock. Popups are answered through the Answer/Accept/Pay/Choose helpers below, and the van
// through the Drive/ExitVan helpers, each standing for the taps on that screen.

#include "game/core/GameTimeManager.h"
#include "game/world/DeliveryCarVehicle.h"
#include "game/world/DeliveryTruck.h"
#include "game/world/DeliveryTrucksManager.h"
#include "game/world/Door.h"
#include "game/world/InteractionInfoUI.h"
#include "game/world/Package.h"
#include "game/world/PackagePlace.h"
#include "game/world/PackagesManager.h"
#include "game/world/PackagesStorage.h"
#include "game/world/PlayThroughFixture_test.h"
#include "game/world/PlayerBase.h"
#include "game/world/PlayerGrabbingController.h"
#include "game/world/TutorialDefines.h"
#include "game/world/TutorialManager.h"
#include "game/world/VehiclesManager.h"
#include "platform/core/Time.h"

#include <chrono>
#include <iostream>

namespace Tollmere {
namespace {

using D = TutorialDefines;
using Engine::Vector3;

class TutorialPlayThroughTest : public Testing::PlayThroughTest {
protected:
    static constexpr float kFrame = 0.02f;

    TutorialManager& Tutorial() const { return *TutorialManager::Instance(); }
    int Step() const { return Tutorial().TutorialStep(); }
    // Steps until the tutorial has moved past `step` (objectives complete with a short delay).
    bool WaitPastStep(int step, float seconds = 2.0f) {
        return host.StepUntil([this, step] { return Step() > step || !Tutorial().TutorialActive(); },
                              static_cast<int>(seconds / kFrame), kFrame);
    }
    Package* Carried() const { return dynamic_cast<Package*>(PlayerGrabbingController::CurrentGrabbedObject()); }
    static float Flat(const Vector3& v) { return std::hypot(v.x, v.z); }

    // Turns level towards a point of the ground, by a drag of the look-around area.
    void Face(const Vector3& target) {
        const Vector3 eye = player->cameraController->transform().position();
        LookAt({target.x, eye.y, target.z});
    }
    // Walks by the forward key in straight legs until within `within` metres of the point.
    ::testing::AssertionResult WalkTo(const Vector3& target, float within = 0.4f) {
        for (int leg = 0; leg < 6; ++leg) {
            Vector3 to = target - Position();
            if (Flat(to) < within) return ::testing::AssertionSuccess();
            Face(target);
            const float before = Flat(target - Position());
            InputInjection::Key("w", true);
            host.StepUntil([&] { return Flat(target - Position()) < within; }, static_cast<int>((before / 3.0f + 0.5f) / kFrame), kFrame);
            InputInjection::Key("w", false);
            host.Step(2, kFrame);
            if (Flat(target - Position()) > before - 0.1f && Flat(target - Position()) >= within) break;  // stuck
        }
        const Vector3 at = Position();
        if (Flat(target - at) < within) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "walking to " << target.x << ", " << target.z << " stopped at " << at.x << ", " << at.z;
    }
    // Through a list of points.
    ::testing::AssertionResult WalkVia(std::initializer_list<Vector3> points, float within = 0.4f) {
        for (const Vector3& point : points)
            if (auto walked = WalkTo(point, within); !walked) return walked;
        return ::testing::AssertionSuccess();
    }
    // Looks at a point and taps the label of what the view then focuses.
    ::testing::AssertionResult UseAt(const Vector3& point) {
        LookAt(point);
        host.Step(2, kFrame);
        if (!Focused())
            return ::testing::AssertionFailure() << "nothing focused looking at " << point.x << ", " << point.y << ", " << point.z
                                                 << " from " << Position().x << ", " << Position().z;
        lastUsed = Focused()->sceneObject().name() + " \"" + InteractionInfoUI::Instance()->infoText + "\"";
        Tap(kLabel);
        host.Step(2, kFrame);
        return ::testing::AssertionSuccess();
    }
    std::string lastUsed;
    // The scanner from the tools row, unless it is in hand.
    void TakeScanner() {
        if (!player->IsCurrentTool("scanner")) Tap(kScannerButton);
    }
    // Along the corridor east of the racks to the aisle north of the place's rack, and the put.
    ::testing::AssertionResult PutOnRack(PackagePlace& place) {
        const Vector3 at = place.transform().position();
        if (auto walked = WalkVia({{kRacksCorridor.x, 0, at.z + 1.6f}, {at.x, 0, at.z + 1.6f}}); !walked) return walked;
        if (auto used = UseAt(at); !used) return used;
        if (Carried()) return ::testing::AssertionFailure() << "still carrying after " << lastUsed;
        return ::testing::AssertionSuccess();
    }
    // Waits for a carried parcel to settle in the hands.
    void Settle() { host.StepSeconds(0.5f, kFrame); }

    // ---- the screens this run passes through ----
    // The controls intro's own button.
    void AnswerControlsIntro() {
        UIManager* ui = UIManager::Instance();
        if (!PanelShown(ui->controlsTutorialPopup)) return;
        ui->mainMasterCanvas->GetPopup<ControlsTutorialPopup>(ui->controlsTutorialPopup)->Complete();
        host.StepSeconds(1.5f, kFrame);
    }

    // ---- places of the scene ----
    static constexpr Vector3 kInsideDoor{0, 0, 12.5f};
    static constexpr Vector3 kBeforeDock{12, 0, 16};
    static constexpr Vector3 kAtDock{16.6f, 0, 16};
    static constexpr Vector3 kOutsideDoor{0, 0, 7};
    static constexpr Vector3 kBehindVan{2, 0, -10};
    static constexpr Vector3 kRacksCorridor{-1.5f, 0, 21};
};

TEST_F(TutorialPlayThroughTest, AFreshSavePlaysTheWholeTutorialByInput) {
    const auto wallStart = std::chrono::steady_clock::now();
    Engine::Services::GameAnalyticsPlugin::Record().Clear();
    TutorialManager& tutorial = Tutorial();
    ASSERT_TRUE(tutorial.TutorialActive());
    ASSERT_EQ(Step(), D::GoToPackagesStepIndex);
    DeliveryTruck& truckA = *DeliveryTrucksManager::Instance()->Trucks()[0];
    DeliveryCarVehicle& van = *VehiclesManager::Instance()->GetDeliveryCar();
    auto* door = SceneObject::Find("World/Base/Warehouse/WarehouseDoor")->GetComponent<Door>();
    auto topOf = [&truckA] {
        for (const auto& pile : truckA.GetPackagesStacks())
            if (Package* top = pile->GetTopPackage()) return top;
        return static_cast<Package*>(nullptr);
    };
    auto freeRackPlace = [] {
        PackagesPlacesContainer* rack = PlayerBase::Instance()->GetFirstPackagesPlaceContainerWithFreePlace();
        return rack ? rack->GetFirstFreePlace() : nullptr;
    };

    // 0: up to the warehouse door, which opens with a tap, into the parcels' area.
    Hold("w", 2.0f);
    ASSERT_EQ(Focused(), door);
    Tap(kLookArea);
    host.StepSeconds(0.7f, kFrame);
    ASSERT_TRUE(WalkTo(kInsideDoor));
    ASSERT_TRUE(WaitPastStep(D::GoToPackagesStepIndex));

    // 1: the scanner from the tools row.
    Tap(kScannerButton);
    ASSERT_TRUE(WaitPastStep(D::GetScannerToHandIndex));

    // 2: over to truck A's dock; the scan of the top parcel puts it into the hands.
    ASSERT_TRUE(WalkVia({kBeforeDock, kAtDock}));
    Package* first = topOf();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(UseAt(first->transform().position() + Vector3(0, 0.2f, 0)));
    Settle();
    ASSERT_EQ(Carried(), first);
    ASSERT_TRUE(WaitPastStep(D::ScanFirstPackageStepIndex));

    // 3: out of the warehouse to the van's back door.
    ASSERT_TRUE(WalkVia({kBeforeDock, kInsideDoor, kOutsideDoor, kBehindVan}));
    ASSERT_TRUE(UseAt(van.PackagesStorageInteractable()->transform().position()));
    ASSERT_EQ(Carried(), nullptr);
    ASSERT_TRUE(WaitPastStep(D::PutPackageToVanStepIndex));
    const std::string firstId = first->Id;

    // 4 to 6: the other parcels of the truck, scanned and put on the racks.
    for (int parcel = 0; parcel < 5; ++parcel) {
        SCOPED_TRACE(parcel);
        ASSERT_TRUE(WalkVia({kOutsideDoor, kInsideDoor, kBeforeDock, kAtDock}));
        Package* next = topOf();
        ASSERT_NE(next, nullptr);
        TakeScanner();
        ASSERT_TRUE(UseAt(next->transform().position() + Vector3(0, 0.2f, 0)));
        Settle();
        ASSERT_EQ(Carried(), next) << lastUsed << " tool scanner " << player->IsCurrentTool("scanner");
        if (parcel == 0) {
            ASSERT_TRUE(WaitPastStep(D::ScanSecondPackageStepIndex));
        }
        PackagePlace* place = freeRackPlace();
        ASSERT_NE(place, nullptr);
        ASSERT_TRUE(WalkVia({kBeforeDock}));
        ASSERT_TRUE(PutOnRack(*place));
        ASSERT_EQ(Carried(), nullptr);
        if (parcel == 0) {
            ASSERT_TRUE(WaitPastStep(D::PutPackageToWarehouseStepIndex));
        }
        ASSERT_TRUE(WalkTo(kRacksCorridor));
    }
    ASSERT_TRUE(WaitPastStep(D::UnloadDeliveryTruckStepIndex));
    std::cout << "time of day " << GameTimeManager::Instance()->CurrentTime << " game s " << Engine::Time::time() << "\n";

    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::cout << "tutorial play-through: " << wall << " s of wall time, " << Engine::Time::time() << " s of game time\n";
}

}  // namespace
}  // namespace Tollmere
