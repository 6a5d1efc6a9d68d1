// The tutorial played on the authored game scene from a fresh save, by injected input on the fake
// clock: the controls intro by the stick and a drag, walking, looking, taps on the world and the HUD,
// the map and the menu, the van driven by fingers held on the driving screen's pedals and steering
// buttons, and every popup answered by taps on its buttons, to "TUTORIAL_COMPLETE_ALL" and a reload.

#include "game/core/GameCurrencies.h"
#include "game/core/GameTimeManager.h"
#include "game/core/LevelManager.h"
#include "game/ui/DrivingVehicleUIView.h"
#include "game/ui/MenuViewContractScreens.h"
#include "game/ui/framework/UIButton.h"
#include "game/world/contracts/UpgradesContractsManager.h"
#include "game/world/contracts/DeliveryContract.h"
#include "game/world/contracts/UpgradeContract.h"
#include "game/world/vehicles/GasStation.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/trucks/DeliveryTruck.h"
#include "game/world/trucks/DeliveryTrucksManager.h"
#include "game/world/interaction/Door.h"
#include "game/ui/MenuViewMapScreen.h"
#include "game/world/city/CityManager.h"
#include "game/world/city/Customers.h"
#include "game/world/minimap/GameMinimapItem.h"
#include "game/world/vehicles/Vehicle.h"
#include "platform/minimap/MinimapRenderer.h"
#include "platform/minimap/RoadNetwork.h"
#include "game/world/city/FastTravelManager.h"
#include "platform/core/FloatMath.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Toggle.h"
#include "platform/input/EventSystem.h"
#include "platform/vehicles/CarController.h"
#include "game/world/interaction/InteractionInfoUI.h"
#include "game/world/parcels/Package.h"
#include "game/world/parcels/PackagePlace.h"
#include "game/world/parcels/PackagesManager.h"
#include "game/world/parcels/PackagesStorage.h"
#include "game/world/PlayThroughFixture_test.h"
#include "game/world/player/PlayerBase.h"
#include "game/world/player/PlayerGrabbingController.h"
#include "game/world/tutorial/TutorialDefines.h"
#include "game/world/tutorial/TutorialManager.h"
#include "game/world/tutorial/TutorialObjectives.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "platform/core/Random.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Collider.h"
#include "platform/core/Time.h"
#include "platform/testing/LogCapture.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <iostream>

namespace Tollmere {
namespace {

using D = TutorialDefines;
using Engine::Vector3;

class TutorialPlayThroughTest : public Testing::PlayThroughTest {
protected:
    // One seed, so that the first run's orders, spots and customers are the same on every run.
    void SetUp() override {
        previousRandom_ = Engine::Random::SetSource(std::make_shared<Engine::XorShiftRandom>(7));
        playControlsIntro_ = true;
        Testing::PlayThroughTest::SetUp();
    }
    void TearDown() override {
        if (TutorialManager::Instance())
            std::cout << "tutorial step reached: " << Step() << ", deliveries "
                      << GameDataSaver::Instance()->GetDeliveredPackagesCount() << ", game time "
                      << Engine::Time::time() << " s, "
                      << (Tutorial().CurrentObjective() ? Tutorial().CurrentObjective()->GetDescription()
                                                        : std::string())
                      << "\n";
        Engine::Random::SetSource(previousRandom_);
    }
    std::shared_ptr<Engine::IRandomSource> previousRandom_;

    static constexpr float kFrame = 0.02f;

    void PlayTheTutorial();
    // Waits that no input steers run at this time scale: the same game seconds in fewer frames.
    static constexpr float kFastForward = 20.0f;
    bool FastForwardUntil(const std::function<bool()>& done, float maxGameSeconds) {
        GameTimeManager* clock = GameTimeManager::Instance();
        clock->AddTimeScaleModifier(this, kFastForward);
        const bool reached =
            host_.StepUntil(done, static_cast<int>(maxGameSeconds / (kFastForward * kFrame)) + 1, kFrame);
        clock->RemoveTimeScaleModifier(this);
        return reached;
    }

    TutorialManager& Tutorial() const { return *TutorialManager::Instance(); }
    int Step() const { return Tutorial().TutorialStep(); }
    // Steps until the tutorial has moved past `step` (objectives complete with a short delay) and
    // the next step has been shown, half a second later.
    bool WaitPastStep(int step, float seconds = 2.0f) {
        if (!host_.StepUntil([this, step] { return Step() > step || !Tutorial().TutorialActive(); },
                             static_cast<int>(seconds / kFrame), kFrame))
            return false;
        host_.StepSeconds(0.55f, kFrame);
        return true;
    }
    Package* Carried() const { return dynamic_cast<Package*>(PlayerGrabbingController::CurrentGrabbedObject()); }
    static float Flat(const Vector3& v) { return std::hypot(v.x, v.z); }

    // The rate-us question comes up after a paid delivery, over the look-around area; the player
    // closes it by its close button.
    void CloseRateUs() {
        UIManager* ui = UIManager::Instance();
        if (!PanelShown(ui->rateUsPopup)) return;
        host_.StepSeconds(0.5f, kFrame);  // its show animation has played
        ASSERT_TRUE(
            TapChild(*ui->mainMasterCanvas->GetPopup<RateUsPopup>(ui->rateUsPopup), "Content/Panel/CloseButton"));
        host_.StepSeconds(0.5f, kFrame);
        ASSERT_FALSE(PanelShown(ui->rateUsPopup));
    }
    // The fixture's turn, in drags that stay on the look-around area however far the turn.
    void LookAt(const Vector3& target) {
        CloseRateUs();
        const Engine::Vector2 by = Testing::LookAroundDragTowards(*player_, target);
        const int drags = static_cast<int>(std::ceil(std::max(std::abs(by.x), std::abs(by.y)) / 400.0f));
        for (int i = 0; i < std::max(drags, 1); ++i)
            Drag(kLookArea, by * (1.0f / static_cast<float>(std::max(drags, 1))));
    }
    // Turns level towards a point of the ground, by a drag of the look-around area.
    void Face(const Vector3& target) {
        const Vector3 eye = player_->cameraController->transform().position();
        LookAt({target.x, eye.y, target.z});
    }
    // Walks to a point, round the van's side when the van stands in the way.
    ::testing::AssertionResult WalkTo(const Vector3& target, float within = 0.4f) {
        DeliveryCarVehicle* van = VehiclesManager::Instance()->GetDeliveryCar();
        if (van && !player_->InVehicleDeliveryCar() && Flat(van->transform().position() - Position()) < 12.0f) {
            const Vector3 centre = van->transform().position();
            Vector3 forward = van->transform().forward();
            forward.y = 0;
            forward = forward.normalized();
            const Vector3 right = Vector3::Cross(Vector3::up(), forward);
            auto along = [&](const Vector3& p) { return Vector3::Dot(p - centre, forward); };
            auto aside = [&](const Vector3& p) { return Vector3::Dot(p - centre, right); };
            const float meAlong = along(Position()), toAlong = along(target);
            const bool crosses = (meAlong < -2.8f && toAlong > -2.8f) || (meAlong > 2.8f && toAlong < 2.8f);
            const bool inLine = std::abs(aside(Position())) < 2.0f || std::abs(aside(target)) < 2.0f;
            if (crosses && inLine) {
                const float side = aside(target) + aside(Position()) >= 0.0f ? 1.0f : -1.0f;
                const Vector3 a = centre + forward * std::clamp(meAlong, -3.6f, 3.6f) + right * (side * 2.4f);
                const Vector3 b = centre + forward * std::clamp(toAlong, -3.6f, 3.6f) + right * (side * 2.4f);
                if (auto walked = WalkStraightTo({a.x, 0, a.z}, 0.6f); !walked) return walked;
                if (auto walked = WalkStraightTo({b.x, 0, b.z}, 0.6f); !walked) return walked;
            }
        }
        return WalkStraightTo(target, within);
    }
    // Walks by the forward key in straight legs until within `within` metres of the point.
    ::testing::AssertionResult WalkStraightTo(const Vector3& target, float within = 0.4f) {
        for (int leg = 0; leg < 10; ++leg) {
            Vector3 to = target - Position();
            if (Flat(to) < within) return ::testing::AssertionSuccess();
            Face(target);
            const float before = Flat(target - Position());
            InputInjection::Key("w", true);
            host_.StepUntil([&] { return Flat(target - Position()) < within; },
                            static_cast<int>((before / 3.0f + 0.5f) / kFrame), kFrame);
            InputInjection::Key("w", false);
            host_.Step(2, kFrame);
            if (Flat(target - Position()) > before - 0.1f && Flat(target - Position()) >= within) {
                // Blocked: a step to the side, alternately right and left, and on.
                Hold(leg % 2 == 0 ? "d" : "a", 0.4f + 0.3f * static_cast<float>(leg));
            }
        }
        const Vector3 at = Position();
        if (Flat(target - at) < within) return ::testing::AssertionSuccess();
        const Vector3 van = Van().transform().position();
        std::string near;
        for (Engine::Collider* c : Engine::Physics::OverlapSphere(at + Vector3(0, 1, 0), 1.5f))
            near += c->sceneObject().name() + " ";
        return ::testing::AssertionFailure()
               << near << "walking to " << target.x << ", " << target.z << " stopped at " << at.x << ", " << at.z
               << " (the van at " << van.x << ", " << van.z << ")";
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
        host_.Step(2, kFrame);
        if (!Focused())
            return ::testing::AssertionFailure() << "nothing focused looking at " << point.x << ", " << point.y << ", "
                                                 << point.z << " from " << Position().x << ", " << Position().z;
        lastUsed_ = Focused()->sceneObject().name() + " \"" + InteractionInfoUI::Instance()->infoText + "\"";
        Tap(kLabel);
        host_.Step(2, kFrame);
        return ::testing::AssertionSuccess();
    }
    std::string lastUsed_;
    // The scanner from the tools row, unless it is in hand.
    void TakeScanner() {
        if (!player_->IsCurrentTool("scanner")) Tap(kScannerButton);
    }
    // Along the corridor east of the racks to the aisle north of the place's rack, and the put.
    ::testing::AssertionResult PutOnRack(PackagePlace& place) {
        const Vector3 at = place.transform().position();
        if (auto walked = WalkToRackPlace(place); !walked) return walked;
        if (auto used = UseAt(at); !used) return used;
        if (Carried()) return ::testing::AssertionFailure() << "still carrying after " << lastUsed_;
        return ::testing::AssertionSuccess();
    }
    // Waits for a carried parcel to settle in the hands.
    void Settle() { host_.StepSeconds(0.5f, kFrame); }

    // A tap on the centre of a UI object of the main canvas.
    ::testing::AssertionResult TapUI(const std::string& path) {
        SceneObject* object = SceneObject::Find(path);
        auto* rect = object ? dynamic_cast<Engine::UI::RectTransform*>(&object->transform()) : nullptr;
        if (!rect || !object->activeInHierarchy()) return ::testing::AssertionFailure() << path << " is not shown";
        const Engine::Rect area = rect->screenRect();
        Tap({area.x + area.width / 2, area.y + area.height / 2});
        return ::testing::AssertionSuccess();
    }
    // A tap on the centre of a shown popup's element.
    ::testing::AssertionResult TapChild(Engine::Component& popup, const std::string& path) {
        Engine::Transform* found = path.empty() ? &popup.transform() : popup.transform().Find(path);
        auto* rect = found ? dynamic_cast<Engine::UI::RectTransform*>(found) : nullptr;
        if (!rect || !found->sceneObject().activeInHierarchy())
            return ::testing::AssertionFailure() << path << " is not shown";
        Tap(rect->screenRect().center());
        return ::testing::AssertionSuccess();
    }
    // The menu's map tab from the top bar's map button.
    ::testing::AssertionResult OpenMap() {
        Tap(kMapButton);
        host_.StepSeconds(0.5f, kFrame);
        if (!PanelShown(UIManager::Instance()->menu)) return ::testing::AssertionFailure() << "the map did not open";
        return ::testing::AssertionSuccess();
    }
    // A tap on the map where an item shows.
    ::testing::AssertionResult TapOnMap(GameMinimapItem& item) {
        auto* screen = dynamic_cast<MenuViewMapScreen*>(UIManager::Instance()->GetMenuView()->mapScreen.get());
        Engine::Minimap::MinimapRenderer* renderer = screen ? screen->minimapRenderer.get() : nullptr;
        Engine::Vector2 at;
        bool pinned = false;
        if (!renderer || !renderer->TryGetViewportPosition(item, at, pinned))
            return ::testing::AssertionFailure() << "not on the map";
        const Engine::Rect view = renderer->viewRect;
        Tap({view.x + at.x * view.width, view.y + at.y * view.height});
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult CloseMenu() {
        if (auto tapped = TapUI("MainMasterCanvas/Menu/Panel/CloseButton"); !tapped) return tapped;
        host_.StepSeconds(0.6f, kFrame);
        if (PanelShown(UIManager::Instance()->menu)) return ::testing::AssertionFailure() << "the menu stayed";
        return ::testing::AssertionSuccess();
    }

    // ---- the van, driven by fingers held on the driving screen's pedals and steering buttons ----
    DeliveryCarVehicle& Van() const { return *VehiclesManager::Instance()->GetDeliveryCar(); }
    // What the screen shows, for failure lines: the panels and the UI under the throttle pedal.
    static std::string Shown() {
        std::string out;
        for (const auto& r : Engine::Input::EventSystem::current()->RaycastAll(HudButton("Throttle")))
            out += r.object->name() + " ";
        out += "; panels";
        for (const auto& panel : VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel::VisiblePanels)
            if (panel) out += " " + panel->sceneObject().name();
        return out;
    }
    static DrivingVehicleUIView* Hud() { return Engine::Object::FindFirstComponent<DrivingVehicleUIView>(true); }
    static Engine::Vector2 HudButton(const std::string& name) {
        DrivingVehicleUIView* hud = Hud();
        Engine::Transform* found = hud ? hud->transform().Find("Panel/" + name) : nullptr;
        EXPECT_NE(dynamic_cast<Engine::UI::RectTransform*>(found), nullptr) << name;
        return Testing::ScreenCentreOf(found);
    }
    static constexpr int kThrottleFinger = 5, kBrakeFinger = 6, kSteerFinger = 7;
    struct HeldPedals {
        bool throttle = false;
        bool brake = false;
        int steer = 0;  // -1 the left button, 1 the right one
        float steerDuty = 0.0f;
    } held_;
    static const char* SteerButton(int side) { return side < 0 ? "Left" : "Right"; }
    // The fingers put down or lifted for this frame's wanted controls. The steering buttons turn
    // the wheel fully; a part turn holds the button for that share of the frames. A switch from one
    // side to the other lifts the finger a frame before it goes down on the other button.
    void SetPedals(bool throttle, bool brake, float steer) {
        using Engine::Input::InputInjection;
        if (throttle != held_.throttle) {
            if (throttle)
                InputInjection::TouchDown(kThrottleFinger, HudButton("Throttle"));
            else
                InputInjection::TouchUp(kThrottleFinger, HudButton("Throttle"));
            held_.throttle = throttle;
        }
        if (brake != held_.brake) {
            if (brake)
                InputInjection::TouchDown(kBrakeFinger, HudButton("Brake"));
            else
                InputInjection::TouchUp(kBrakeFinger, HudButton("Brake"));
            held_.brake = brake;
        }
        held_.steerDuty += std::abs(steer);
        int side = 0;
        if (held_.steerDuty >= 1.0f) {
            held_.steerDuty -= 1.0f;
            side = steer < 0.0f ? -1 : 1;
        }
        if (side != held_.steer) {
            if (held_.steer != 0) {
                InputInjection::TouchUp(kSteerFinger, HudButton(SteerButton(held_.steer)));
                held_.steer = 0;
            } else {
                InputInjection::TouchDown(kSteerFinger, HudButton(SteerButton(side)));
                held_.steer = side;
            }
        }
    }
    // Every finger lifted off the driving screen.
    void ReleasePedals() {
        using Engine::Input::InputInjection;
        if (held_.throttle) InputInjection::TouchUp(kThrottleFinger, HudButton("Throttle"));
        if (held_.brake) InputInjection::TouchUp(kBrakeFinger, HudButton("Brake"));
        if (held_.steer != 0) InputInjection::TouchUp(kSteerFinger, HudButton(SteerButton(held_.steer)));
        held_ = {};
        host_.Step(1, kFrame);
    }
    // The fastest the van went forwards in the drives since it was last reset.
    float topSpeed_ = 0.0f;
    // Steers towards a point at a speed.
    ::testing::AssertionResult DriveTo(const Vector3& target, float kmh = 30.0f, float within = 4.0f) {
        DeliveryCarVehicle& van = Van();
        if (!PanelShown(UIManager::Instance()->playerVehicleInputs))
            return ::testing::AssertionFailure() << "the driving screen is not shown";
        bool reversing = false;
        int frame = 0, backing = 0, forwards = 0;
        float lastSteer = 0.0f, backSteer = 0.0f;
        Vector3 checkedAt = van.transform().position();
        const bool reached = host_.StepUntil(
            [&] {
                const Vector3 at = van.transform().position();
                Vector3 to = target - at;
                to.y = 0;
                if (to.magnitude() < within) return true;
                // Held up (a figure crossing, a post): back off a little, the wheel the other way.
                if (backing > 0) {
                    --backing;
                    SetPedals(false, true, backSteer);
                    return false;
                }
                const Vector3 forward = van.transform().forward();
                const float angle = Vector3::SignedAngle({forward.x, 0, forward.z}, to, Vector3::up());
                const float speed = van.CarController()->speed;
                topSpeed_ = std::max(topSpeed_, speed);
                if (++frame % 75 == 0) {
                    if ((at - checkedAt).magnitude() < 0.5f && !reversing) {
                        backing = 60;
                        backSteer = lastSteer == 0.0f ? 0.0f : (lastSteer > 0.0f ? -1.0f : 1.0f);
                        SetPedals(false, true, backSteer);
                        return false;
                    }
                    // Backed into something while turning round: forwards a while, the wheel the other way.
                    if ((at - checkedAt).magnitude() < 0.5f && reversing) {
                        reversing = false;
                        forwards = 60;
                    }
                    checkedAt = at;
                }
                if (forwards > 0) {
                    --forwards;
                    SetPedals(speed<12.0f, false, angle> 0.0f ? 1.0f : -1.0f);
                    return false;
                }
                // Facing away: backwards with the wheel the other way, until the target is ahead enough.
                if (std::abs(angle) > 100.0f) reversing = true;
                if (std::abs(angle) < 50.0f) reversing = false;
                if (reversing) {
                    lastSteer = angle > 0.0f ? -1.0f : 1.0f;
                    SetPedals(false, true, lastSteer);
                    return false;
                }
                lastSteer = std::clamp(angle / 30.0f, -1.0f, 1.0f);
                // Slower near the point, where the next leg may turn off.
                const float wanted = std::abs(angle) > 45.0f ? 12.0f : std::min(kmh, 10.0f + 2.0f * to.magnitude());
                // Too fast for a turn ahead: the brake, which only reverses at a standstill.
                SetPedals(speed<wanted, speed> wanted + 4.0f, lastSteer);
                return false;
            },
            6000, kFrame);
        ReleasePedals();
        if (!reached)
            return ::testing::AssertionFailure()
                   << "driving to " << target.x << ", " << target.z << " stopped at " << van.transform().position().x
                   << ", " << van.transform().position().z << "; over the pedal: " << Shown();
        return ::testing::AssertionSuccess();
    }
    // The van brought to a stand: the brake while it rolls forwards, the throttle while it rolls
    // backwards, and near a standstill no pedal, since the brake reverses from there.
    void StopVan() {
        int still = 0;
        host_.StepUntil(
            [&] {
                const float speed = Van().CarController()->speed;
                still = std::abs(speed) < 0.3f ? still + 1 : 0;
                if (still >= 5) return true;
                SetPedals(speed<-2.0f, speed> 2.0f, 0.0f);
                return false;
            },
            500, kFrame);
        ReleasePedals();
    }
    ::testing::AssertionResult DriveVia(std::initializer_list<Vector3> points) {
        for (const Vector3& point : points)
            if (auto driven = DriveTo(point); !driven) return driven;
        return ::testing::AssertionSuccess();
    }
    // The roads run east-west at z -40, -80 and -120 and north-south at x -40, 0 and 40; the base's
    // gate opens onto the first at x 0.
    static float NearestRoadZ(float z) {
        const float roads[] = {-40.0f, -80.0f, -120.0f};
        return *std::min_element(std::begin(roads), std::end(roads),
                                 [z](float a, float b) { return std::abs(a - z) < std::abs(b - z); });
    }
    // The half of each east-west road the van keeps to, clear of the spots that lie on the road.
    static float LaneZ(float roadZ) { return roadZ == -40.0f ? -37.0f : roadZ - 4.0f; }
    // From the yard or the avenue at x 0 to a stop short of a spot of the city, within its van
    // trigger and clear of where its customer stands.
    ::testing::AssertionResult DriveToSpotFromTheCentre(const Vector3& spot) {
        const float roadZ = NearestRoadZ(spot.z);
        const float along = spot.x >= 0.0f ? 1.0f : -1.0f;
        const float laneZ = LaneZ(roadZ);
        const float stopZ = spot.z + std::clamp(laneZ - spot.z, -3.5f, 3.5f);
        const Vector3 approach{spot.x - along * 20.0f, 0, laneZ};
        const Vector3 aligned{spot.x - along * 11.0f, 0, stopZ};
        // Straight along the road; the van's nose, 2.5 m ahead of its centre, reaches into the trigger.
        const Vector3 stop{spot.x - along * 5.5f, 0, stopZ};
        if (roadZ != -40.0f)
            if (auto driven = DriveTo({0, 0, laneZ}); !driven) return driven;
        if (auto driven = DriveTo(approach); !driven) return driven;
        if (auto driven = DriveTo(aligned, 12.0f, 1.5f); !driven) return driven;
        if (auto driven = DriveTo(stop, 8.0f, 1.0f); !driven) return driven;
        StopVan();
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult DriveOutOfTheYard() { return DriveVia({{2, 0, -26}, {1, 0, -33}, {0, 0, -37}}); }
    // Backwards, the rear steered to a point, as the brake pedal does at a standstill.
    ::testing::AssertionResult ReverseTo(const Vector3& target) {
        DeliveryCarVehicle& van = Van();
        const bool reached = host_.StepUntil(
            [&] {
                Vector3 to = target - van.transform().position();
                to.y = 0;
                if (to.magnitude() < 2.0f) return true;
                const Vector3 forward = van.transform().forward();
                const float angle = Vector3::SignedAngle({-forward.x, 0, -forward.z}, to, Vector3::up());
                SetPedals(false, std::abs(van.CarController()->speed) < 10.0f, std::clamp(-angle / 30.0f, -1.0f, 1.0f));
                return false;
            },
            4000, kFrame);
        ReleasePedals();
        StopVan();
        if (!reached)
            return ::testing::AssertionFailure()
                   << "reversing to " << target.x << ", " << target.z << " stopped at " << van.transform().position().x
                   << ", " << van.transform().position().z;
        return ::testing::AssertionSuccess();
    }
    // From a stop on a road back to the avenue at x 0 with forward turns only: on to the crossing
    // ahead (backwards to the one behind when there is none), along the cross road to another
    // east-west road, and back along it.
    ::testing::AssertionResult DriveFromRoadToTheCentre() {
        const Vector3 at = Van().transform().position();
        const float roadZ = NearestRoadZ(at.z);
        const float heading = Van().transform().forward().x >= 0.0f ? 1.0f : -1.0f;
        const float crossings[] = {-40.0f, 0.0f, 40.0f};
        std::optional<float> ahead;
        for (float x : crossings)
            if ((x - at.x) * heading > 3.0f && (!ahead || std::abs(x - at.x) < std::abs(*ahead - at.x))) ahead = x;
        if (!ahead) {
            ahead = heading * 40.0f;
            if (auto reversed = ReverseTo({*ahead - heading * 8.0f, 0, LaneZ(roadZ)}); !reversed) return reversed;
        }
        const float laneZ = LaneZ(roadZ);
        const float otherZ = LaneZ(roadZ == -40.0f ? -80.0f : -40.0f);
        // The centre is south of the avenue: arriving northwards, the van has room to turn off
        // before the yard's fence.
        if (*ahead == 0.0f) return DriveVia({{0, 0, laneZ}, {0, 0, -46}});
        if (otherZ == LaneZ(-40.0f))
            return DriveVia({{*ahead, 0, laneZ}, {*ahead, 0, otherZ}, {0, 0, -37}, {0, 0, -46}});
        return DriveVia({{*ahead, 0, laneZ}, {*ahead, 0, otherZ}, {0, 0, otherZ}, {0, 0, -46}});
    }
    ::testing::AssertionResult DriveIntoTheYard() {
        // From the centre south of the avenue, straight north and slowly through the gate.
        if (Flat(Van().transform().position() - Vector3(0, 0, -46)) > 6.0f)
            if (auto driven = DriveTo({0, 0, -46}); !driven) return driven;
        for (const Vector3& point :
             {Vector3{0.5f, 0, -38}, Vector3{1.5f, 0, -31}, Vector3{2, 0, -24}, Vector3{2, 0, -16}})
            if (auto driven = DriveTo(point, 12.0f, 2.0f); !driven) return driven;
        StopVan();
        return ::testing::AssertionSuccess();
    }
    // The driving screen's exit button.
    ::testing::AssertionResult ExitVan() {
        if (!PanelShown(UIManager::Instance()->playerVehicleInputs))
            return ::testing::AssertionFailure() << "the driving screen is not shown";
        Tap(HudButton("ExitButton"));
        host_.StepSeconds(0.3f, kFrame);
        if (player_->InVehicle()) return ::testing::AssertionFailure() << "cannot get out";
        return ::testing::AssertionSuccess();
    }
    // On foot, to behind the van and the tap on its back door.
    ::testing::AssertionResult UseVanBackdoor() {
        DeliveryCarVehicle& van = Van();
        const Vector3 door = van.PackagesStorageInteractable()->transform().position();
        Vector3 back = van.Backdoor()->position() - van.transform().position();
        back.y = 0;
        back = back.normalized();
        const Vector3 stand = van.Backdoor()->position() + back * 1.0f;
        // Round the van on the side the player is on.
        const Vector3 centre = van.transform().position();
        Vector3 right = van.transform().right();
        right.y = 0;
        right = right.normalized();
        const float side = Vector3::Dot(Position() - centre, right) >= 0.0f ? 1.0f : -1.0f;
        const float ahead = Vector3::Dot(Position() - centre, -back);
        const Vector3 alongside = centre + right * (side * 2.4f) - back * ahead;
        const Vector3 corner = stand + right * (side * 2.4f);
        if (Vector3::Dot(Position() - centre, back) < Vector3::Dot(stand - centre, back) - 0.5f)
            if (auto walked = WalkVia({{alongside.x, 0, alongside.z}, {corner.x, 0, corner.z}}, 0.5f); !walked)
                return walked;
        if (auto walked = WalkTo({stand.x, 0, stand.z}, 0.5f); !walked) return walked;
        return UseAt(door);
    }

    ::testing::AssertionResult WalkToRackPlace(PackagePlace& place) {
        const Vector3 at = place.transform().position();
        return WalkVia({{kRacksCorridor.x, 0, at.z + 1.6f}, {at.x, 0, at.z + 1.6f}});
    }
    // From the van up to a customer spot, where its customer shows.
    ::testing::AssertionResult WalkUpToCustomer(NpcCityPoint& spot) {
        const Vector3 at = spot.transform().position();
        // From behind the van round its side towards the spot, when the van stands in between.
        {
            DeliveryCarVehicle& van = Van();
            const Vector3 centre = van.transform().position();
            Vector3 forward = van.transform().forward();
            forward.y = 0;
            forward = forward.normalized();
            Vector3 right = van.transform().right();
            right.y = 0;
            right = right.normalized();
            const float me = Vector3::Dot(Position() - centre, forward);
            const float them = Vector3::Dot(at - centre, forward);
            if ((me < -1.0f && them > -1.0f) || (me > 1.0f && them < 1.0f)) {
                const float side = Vector3::Dot(at - centre, right) >= 0.0f ? 1.0f : -1.0f;
                const Vector3 a = centre + forward * me + right * (side * 2.4f);
                const Vector3 b = centre + forward * (me < 0.0f ? 3.5f : -3.5f) + right * (side * 2.4f);
                if (auto walked = WalkVia({{a.x, 0, a.z}, {b.x, 0, b.z}}, 0.6f); !walked) return walked;
            }
        }
        Vector3 from = Position() - at;
        from.y = 0;
        const Vector3 stand = at + from.normalized() * 1.8f;
        // The customer who shows on the way may stand in it; near enough to hand over is enough.
        if (auto walked = WalkTo(stand, 0.4f); !walked && !(spot.IsNpcActive() && Flat(at - Position()) < 2.8f))
            return walked;
        host_.Step(5, kFrame);
        if (!spot.GetNpc() || !spot.IsNpcActive()) return ::testing::AssertionFailure() << "no customer at the spot";
        return ::testing::AssertionSuccess();
    }
    // Looks at the spot's customer and taps; when something stands between, from another side.
    ::testing::AssertionResult UseCustomer(NpcCityPoint& spot) {
        const Vector3 at = spot.transform().position();
        // Customers answer the hands, not the scanner.
        if (!player_->IsCurrentTool("hands") && !Carried()) Tap(kHandsButton);
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!spot.GetNpc()) return ::testing::AssertionFailure() << "the customer left";
            LookAt(spot.GetNpc()->transform().position() + Vector3(0, 1.2f, 0));
            host_.Step(2, kFrame);
            if (Focused()) return UseAt(spot.GetNpc()->transform().position() + Vector3(0, 1.2f, 0));
            Vector3 from = Position() - at;
            from.y = 0;
            const Vector3 side = Vector3::Cross(Vector3::up(), from.normalized());
            const Vector3 next = at + side * 1.8f;
            if (auto walked = WalkTo({next.x, 0, next.z}, 0.4f); !walked && Flat(at - Position()) > 2.8f) return walked;
        }
        std::string panels;
        for (const auto& panel : VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel::VisiblePanels)
            if (panel) panels += panel->sceneObject().name() + " ";
        std::string hits;
        auto& cam = player_->cameraController->transform();
        for (const auto& hit : Engine::Physics::RaycastAll(cam.position(), cam.forward(), 4.0f, -1))
            hits += hit.collider->sceneObject().name() + "@" + std::to_string(hit.distance) + " ";
        const Vector3 npc = spot.GetNpc()->transform().position();
        for (const auto& r : Engine::Input::EventSystem::current()->RaycastAll(kLookArea))
            hits += " ui:" + r.object->name();
        hits += " allowRotate " + std::to_string(player_->MovementController()->AllowRotate()) + " allowMove " +
                std::to_string(player_->MovementController()->AllowMove());
        return ::testing::AssertionFailure()
               << "the customer is never in view; panels " << panels << " hits " << hits << " eye " << cam.position().x
               << "," << cam.position().y << "," << cam.position().z << " fwd " << cam.forward().x << ","
               << cam.forward().y << "," << cam.forward().z << " npc " << npc.x << "," << npc.y << "," << npc.z;
    }
    // Up to a customer spot with its parcel in the hands: the customer shows, takes it, and a second
    // later its money is collected.
    ::testing::AssertionResult DeliverTo(NpcCityPoint& spot) {
        if (auto walked = WalkUpToCustomer(spot); !walked) return walked;
        auto* customer = dynamic_cast<WaitForDeliveryNpc*>(spot.GetNpc());
        if (!customer)
            return ::testing::AssertionFailure()
                   << "not a delivery customer: " << (spot.GetNpc() ? spot.GetNpc()->sceneObject().name() : "none")
                   << " waiting parcel " << (spot.GetPackage() ? spot.GetPackage()->Id : "none") << " delivery "
                   << spot.HasDeliveryPackage() << " pick-up " << spot.HasPickupPackage();
        if (auto used = UseCustomer(spot); !used) return used;
        if (!customer->deliveryDone) return ::testing::AssertionFailure() << "not handed over: " << lastUsed_;
        host_.StepSeconds(1.1f, kFrame);
        NpcMoneyInteractable* money = customer->moneyInteractable.get();
        if (!money) return ::testing::AssertionFailure() << "no money";
        if (auto used = UseAt(money->transform().position()); !used) return used;
        host_.StepSeconds(0.3f, kFrame);
        if (money->sceneObject().activeSelf())
            return ::testing::AssertionFailure() << "money not collected: " << lastUsed_;
        return ::testing::AssertionSuccess();
    }

    // Round the van's front or back to its door's side, and in by the door.
    ::testing::AssertionResult EnterVan() {
        DeliveryCarVehicle& van = Van();
        const Vector3 centre = van.transform().position();
        const Vector3 door = van.MainEnterDoor()->transform().position();
        Vector3 right = van.transform().right();
        right.y = 0;
        right = right.normalized();
        Vector3 forward = van.transform().forward();
        forward.y = 0;
        forward = forward.normalized();
        const float doorSide = Vector3::Dot(door - centre, right) >= 0.0f ? 1.0f : -1.0f;
        const Vector3 stand = door + right * (doorSide * 1.4f);
        if (Vector3::Dot(Position() - centre, right) * doorSide < 0.5f) {
            const float end = Vector3::Dot(Position() - centre, forward) >= 0.0f ? 1.0f : -1.0f;
            const Vector3 past = centre + forward * (end * 4.5f);
            const Vector3 pastSide = past + right * (doorSide * 2.0f);
            if (auto walked = WalkVia({{past.x, 0, past.z}, {pastSide.x, 0, pastSide.z}}, 0.6f); !walked) return walked;
        }
        if (auto walked = WalkTo({stand.x, 0, stand.z}, 0.5f); !walked) return walked;
        if (auto used = UseAt(door); !used) return used;
        if (!player_->InVehicleDeliveryCar()) return ::testing::AssertionFailure() << "not in the van: " << lastUsed_;
        return ::testing::AssertionSuccess();
    }

    // Each racked parcel taken off its place, carried out and put into the van; back inside after.
    void LoadIntoVan(const std::vector<Engine::Ref<Package>>& parcels) {
        for (const auto& parcel : parcels) {
            ASSERT_TRUE(parcel);
            if (!player_->IsCurrentTool("hands")) Tap(kHandsButton);
            PackagePlace* place = parcel->PackagePlace.get();
            ASSERT_NE(place, nullptr);
            ASSERT_TRUE(WalkToRackPlace(*place));
            ASSERT_TRUE(UseAt(place->transform().position()));
            Settle();
            ASSERT_EQ(Carried(), parcel.get()) << lastUsed_;
            ASSERT_TRUE(WalkVia({kRacksCorridor, kInsideDoor, kOutsideDoor}));
            ASSERT_TRUE(UseVanBackdoor());
            ASSERT_EQ(Carried(), nullptr) << lastUsed_;
            ASSERT_TRUE(WalkTo(kOutsideDoor));
            ASSERT_TRUE(WalkTo(kInsideDoor));
        }
    }

    // Out of the yard, each parcel to its customer and back to the centre between them; the van is
    // left on the avenue at x 0 with the player in it.
    void DeliverAll(const std::vector<Engine::Ref<Package>>& parcels, bool fromTheYard = true) {
        if (fromTheYard) {
            ASSERT_TRUE(DriveOutOfTheYard());
        }
        for (const auto& parcel : parcels) {
            ASSERT_TRUE(parcel);
            NpcCityPoint* spot = CityManager::Instance()->FindNpcCityPoint(parcel->DeliveryOrder->CityPointId);
            ASSERT_NE(spot, nullptr);
            SCOPED_TRACE(parcel->Id + " to spot " + std::to_string(spot->Id()));
            ASSERT_TRUE(DriveToSpotFromTheCentre(spot->transform().position()));
            ASSERT_TRUE(ExitVan());
            ASSERT_TRUE(UseVanBackdoor());
            ASSERT_NO_FATAL_FAILURE(TakeFromStorage(*parcel));
            ASSERT_EQ(Carried(), parcel.get());
            ASSERT_TRUE(DeliverTo(*spot));
            ASSERT_TRUE(EnterVan());
            ASSERT_TRUE(DriveFromRoadToTheCentre());
        }
    }
    // From the centre, each pick-up taken from its customer and put into the van; back to the centre.
    void CollectPickups(const std::vector<Package*>& pickups, std::vector<Engine::Ref<Package>>& collected) {
        std::vector<Engine::Ref<Package>> refs;
        for (Package* pickup : pickups) refs.emplace_back(*pickup);
        for (const auto& parcel : refs) {
            ASSERT_TRUE(parcel);
            NpcCityPoint* spot = CityManager::Instance()->FindNpcCityPoint(parcel->DeliveryOrder->CityPointId);
            ASSERT_NE(spot, nullptr);
            SCOPED_TRACE("pick-up " + parcel->Id + " at spot " + std::to_string(spot->Id()));
            ASSERT_TRUE(DriveToSpotFromTheCentre(spot->transform().position()));
            ASSERT_TRUE(ExitVan());
            // A customer who does not show (out of its hours) is left for another day.
            if (WalkUpToCustomer(*spot)) {
                ASSERT_TRUE(UseCustomer(*spot));
                Settle();
                ASSERT_EQ(Carried(), parcel.get()) << lastUsed_;
                ASSERT_TRUE(UseVanBackdoor());
                ASSERT_EQ(Carried(), nullptr) << lastUsed_;
                collected.push_back(parcel);
            }
            ASSERT_TRUE(EnterVan());
            ASSERT_TRUE(DriveFromRoadToTheCentre());
        }
    }
    // The menu from the top bar, on a tab by its toggle.
    ::testing::AssertionResult OpenMenuTab(int tab) {
        Tap(kMenuButton);
        host_.StepSeconds(0.5f, kFrame);
        if (!PanelShown(UIManager::Instance()->menu)) return ::testing::AssertionFailure() << "the menu did not open";
        if (auto tapped = TapUI("MainMasterCanvas/Menu/Panel/Tabs/Tab" + std::to_string(tab)); !tapped) return tapped;
        host_.StepSeconds(0.3f, kFrame);
        return ::testing::AssertionSuccess();
    }
    // The upgrades tab's buy button of a contract.
    ::testing::AssertionResult BuyInMenu(const UpgradeContract& contract) {
        if (auto opened = OpenMenuTab(0); !opened) return opened;
        MenuViewUpgradeContractsScreen* screen = UIManager::Instance()->GetMenuView()->upgradeContractsScreen.get();
        for (const auto& row : screen->upgradeContractElements)
            if (row && row->upgradeContract.get() == &contract) {
                if (!row->unlockButton) return ::testing::AssertionFailure() << "no buy button";
                Engine::Rect area =
                    static_cast<Engine::UI::RectTransform&>(row->unlockButton->transform()).screenRect();
                // A locked upgrade reads "Unlock" first (its first level is free), then "Upgrade".
                const int level = contract.Level();
                for (int tap = 0; tap < 2 && contract.Level() == level; ++tap) {
                    Tap({area.x + area.width / 2, area.y + area.height / 2});
                    host_.StepSeconds(0.3f, kFrame);
                }
                if (contract.Level() == level) return ::testing::AssertionFailure() << "the upgrade was not bought";
                return CloseMenu();
            }
        return ::testing::AssertionFailure() << "no row for the contract";
    }
    ::testing::AssertionResult BuyInMenu(const DeliveryContract& contract) {
        if (auto opened = OpenMenuTab(1); !opened) return opened;
        MenuViewDeliveryContractsScreen* screen = UIManager::Instance()->GetMenuView()->deliveryContractsScreen.get();
        for (const auto& row : screen->deliveryContractElements)
            if (row && row->deliveryContract.get() == &contract) {
                if (!row->unlockButton) return ::testing::AssertionFailure() << "no buy button";
                Engine::Rect area =
                    static_cast<Engine::UI::RectTransform&>(row->unlockButton->transform()).screenRect();
                Tap({area.x + area.width / 2, area.y + area.height / 2});
                host_.StepSeconds(0.5f, kFrame);
                return CloseMenu();
            }
        return ::testing::AssertionFailure() << "no row for the contract";
    }
    void PrintState(const char* when) {
        std::cout << when << ": money " << GameCurrencies::Instance()->GetAmount(GameCurrencies::MoneyCurrency.get())
                  << " level " << GameDataSaver::Instance()->GetLevel() << " exp " << LevelManager::Instance()->GetExp()
                  << "/" << LevelManager::Instance()->GetExpForNextLevel(LevelManager::Instance()->GetLevel())
                  << " racked " << PlayerBase::Instance()->GetPackagesOnPlacesCount() << " day "
                  << GameTimeManager::Instance()->CurrentDayNumber << " time "
                  << GameTimeManager::Instance()->CurrentTime << " step " << Step() << "\n";
    }

    DeliveryTruck& TruckA() const { return *DeliveryTrucksManager::Instance()->Trucks()[0]; }
    static Package* TopOf(const DeliveryTruck& truck) {
        for (const auto& pile : truck.GetPackagesStacks())
            if (Package* top = pile->GetTopPackage()) return top;
        return nullptr;
    }
    static PackagePlace* FreeRackPlace() {
        PackagesPlacesContainer* rack = PlayerBase::Instance()->GetFirstPackagesPlaceContainerWithFreePlace();
        return rack ? rack->GetFirstFreePlace() : nullptr;
    }
    static bool Waiting(const DeliveryTruck& truck) {
        return truck.sceneObject().activeInHierarchy() && truck.ComeToday && !truck.Shipped && !truck.IsGhostActive();
    }
    // From inside the warehouse: the parcels of the trucks at the docks scanned there and put on the
    // racks while there is room.
    void UnloadTrucks() {
        for (DeliveryTruck* truck : DeliveryTrucksManager::Instance()->Trucks()) {
            if (!Waiting(*truck)) continue;
            const float dockZ = truck->transform().position().z;
            while (Package* next = TopOf(*truck)) {
                PackagePlace* place = FreeRackPlace();
                if (!place) return;
                ASSERT_TRUE(WalkVia({kRacksCorridor, {kBeforeDock.x, 0, dockZ}, {kAtDock.x, 0, dockZ}}));
                TakeScanner();
                ASSERT_TRUE(UseAt(next->transform().position() + Vector3(0, 0.2f, 0)));
                Settle();
                ASSERT_EQ(Carried(), next) << lastUsed_;
                ASSERT_TRUE(WalkVia({{kBeforeDock.x, 0, dockZ}}));
                ASSERT_TRUE(PutOnRack(*place));
                ASSERT_TRUE(WalkTo(kRacksCorridor));
            }
        }
    }
    // The racked parcels to deliver, as many as the van has room for.
    std::vector<Engine::Ref<Package>> RackedForTheVan() const {
        PackagesStorage& hold = *Van().GetPackagesStorage();
        int room = hold.GetMaxStorage() - hold.GetPackagesInsideCount();
        std::vector<Engine::Ref<Package>> out;
        for (Package* parcel : PackagesManager::Instance()->GetPackages())
            if (room > 0 && parcel->PackagePlace && parcel->DeliveryOrder->Type == DeliveryOrderType::DeliveryToCity) {
                out.emplace_back(*parcel);
                --room;
            }
        return out;
    }
    std::vector<Engine::Ref<Package>> InVan(DeliveryOrderType type) const {
        std::vector<Engine::Ref<Package>> out;
        for (Package* parcel : Van().GetPackagesStorage()->GetPackages())
            if (parcel->DeliveryOrder->Type == type) out.emplace_back(*parcel);
        return out;
    }
    // From the yard on foot: the collected pick-ups of a truck's contract from the van into its hold,
    // and the truck shipped through its driver's menu.
    void LoadAndShip(DeliveryTruck& truck) {
        const Vector3 hold = truck.pickUpPackagesStorageInteractable->transform().position();
        for (const auto& parcel : InVan(DeliveryOrderType::PickupFromCity)) {
            if (truck.pickUpPackagesStorage->IsFull()) break;
            if (parcel->DeliveryOrder->DeliveryContractId != truck.GetId()) continue;
            ASSERT_TRUE(UseVanBackdoor());
            ASSERT_NO_FATAL_FAILURE(TakeFromStorage(*parcel));
            ASSERT_EQ(Carried(), parcel.get());
            ASSERT_TRUE(WalkVia({{8, 0, -8}, {hold.x - 0.9f, 0, -4}, {hold.x - 0.9f, 0, hold.z - 2.4f}}));
            ASSERT_TRUE(UseAt(hold));
            ASSERT_EQ(Carried(), nullptr) << lastUsed_;
            ASSERT_TRUE(WalkVia({{hold.x - 0.9f, 0, -4}, {8, 0, -8}}));
        }
        const Vector3 driver = truck.deliveryTruckDriverNpc->transform().position();
        ASSERT_TRUE(WalkVia(
            {{8, 0, -8}, {driver.x + 3.5f, 0, -4}, {driver.x + 3.5f, 0, driver.z}, {driver.x + 2.0f, 0, driver.z}}));
        ASSERT_TRUE(UseAt(driver + Vector3(0, 1.2f, 0)));
        ASSERT_NO_FATAL_FAILURE(ChooseContextMenu("UI_SHIP_TRUCK"));
        ASSERT_NO_FATAL_FAILURE(AcceptShipment());
        ASSERT_TRUE(truck.Shipped);
        ASSERT_TRUE(WalkVia({{driver.x + 3.5f, 0, driver.z}, {driver.x + 3.5f, 0, -4}, {8, 0, -8}}));
    }
    // The purchase the current step asks for, in the menu, once the money and the level allow it;
    // then the next.
    void BuyWhatTheStepAsks() {
        for (;;) {
            const int step = Step();
            if (step == D::BuyNextDeliveryContractStepIndex) {
                auto* objective = dynamic_cast<BuyUnlockDeliveryContractObjective*>(
                    Tutorial().objectives[static_cast<std::size_t>(step)].get());
                ASSERT_NE(objective, nullptr);
                DeliveryContract& contract = *objective->deliveryContract;
                if (!contract.PlayerCanUnlock() || Money() < contract.GetUnlockPrice()) return;
                ASSERT_TRUE(BuyInMenu(contract));
            } else if (step >= D::BuyMovingSpeedUpgradeStepIndex && step <= D::BuyVanCapacityUpgradeStepIndex) {
                auto* objective =
                    dynamic_cast<BuyUpgradeObjective*>(Tutorial().objectives[static_cast<std::size_t>(step)].get());
                ASSERT_NE(objective, nullptr);
                UpgradeContract& contract = *objective->upgradeContract;
                const bool canBuy = contract.IsUnlocked() ? contract.PlayerCanUpgrade() : contract.PlayerCanUnlock();
                const float price = contract.IsUnlocked() ? contract.GetUpgradePrice()
                                                          : contract.GetUnlockPrice() + contract.GetUpgradePrice();
                const double have = GameCurrencies::Instance()->GetAmount(contract.GetUpgradeCurrency());
                if (!canBuy || have < price || CurrentPlayerLevel() < contract.GetUpgradeLevel()) return;
                ASSERT_TRUE(BuyInMenu(contract));
            } else {
                return;
            }
            ASSERT_TRUE(WaitPastStep(step));
            PrintState("bought");
        }
    }
    static double Money() { return GameCurrencies::Instance()->GetAmount(GameCurrencies::MoneyCurrency.get()); }
    // From the yard on foot to bed; the day ends and the next begins.
    void Sleep() {
        const Vector3 bedAt = SceneObject::Find("World/Base/Warehouse/Bed")->transform().position();
        ASSERT_TRUE(WalkVia({{8, 0, -8},
                             kOutsideDoor,
                             kInsideDoor,
                             kRacksCorridor,
                             {kRacksCorridor.x, 0, 37.5f},
                             {bedAt.x + 2.2f, 0, 37.5f}}));
        GameTimeManager* clock = GameTimeManager::Instance();
        const unsigned int day = clock->CurrentDayNumber;
        ASSERT_TRUE(UseAt(bedAt));
        ASSERT_NO_FATAL_FAILURE(AcceptEndDay());
        ASSERT_TRUE(
            FastForwardUntil([clock, day] { return clock->CurrentDayNumber == day + 1 && !clock->IsPaused(); }, 150.0f))
            << lastUsed_;
        host_.StepSeconds(1.0f, kFrame);
        ASSERT_TRUE(WalkVia({{bedAt.x + 2.2f, 0, 37.5f}, {kRacksCorridor.x, 0, 37.5f}, kRacksCorridor}));
    }
    // A working day from inside the warehouse: unload the truck if it came, load the van, deliver,
    // collect the pick-ups, ship the truck if it waits, and to bed.
    void PlayADay() {
        ASSERT_NO_FATAL_FAILURE(UnloadTrucks());
        ASSERT_NO_FATAL_FAILURE(LoadIntoVan(RackedForTheVan()));
        ASSERT_TRUE(WalkVia({kInsideDoor, kOutsideDoor, {4.6f, 0, -10}}));
        ASSERT_TRUE(EnterVan());
        // Before the customers' hours the player waits in the van.
        GameTimeManager* clock = GameTimeManager::Instance();
        const float hoursStart = NpcManager::Instance()->StartShowNpcTime();
        FastForwardUntil([clock, hoursStart] { return clock->CurrentTime >= hoursStart + 300.0f; }, 500.0f);
        ASSERT_TRUE(DriveOutOfTheYard());
        if (Van().GetFuelTankAmount() < 0.6f * Van().GetFuelTankCapacity()) {
            ASSERT_NO_FATAL_FAILURE(Refuel());
        }
        ASSERT_NO_FATAL_FAILURE(DeliverAll(InVan(DeliveryOrderType::DeliveryToCity), false));
        std::vector<Engine::Ref<Package>> collected;
        PackagesStorage& hold = *Van().GetPackagesStorage();
        std::vector<Package*> pickups;
        for (Package* pickup : PackagesManager::Instance()->GetActivePickupPackagesInCity())
            if (static_cast<int>(pickups.size()) < hold.GetMaxStorage() - hold.GetPackagesInsideCount())
                pickups.push_back(pickup);
        if (GameTimeManager::Instance()->CurrentTime < 18 * 3600.0f) {
            ASSERT_NO_FATAL_FAILURE(CollectPickups(pickups, collected));
        }
        ASSERT_TRUE(DriveIntoTheYard());
        ASSERT_TRUE(ExitVan());
        for (DeliveryTruck* truck : DeliveryTrucksManager::Instance()->Trucks())
            if (Waiting(*truck) && truck->CanBeShip()) {
                ASSERT_NO_FATAL_FAILURE(LoadAndShip(*truck));
            }
        ASSERT_NO_FATAL_FAILURE(BuyWhatTheStepAsks());
        if (!Tutorial().TutorialActive()) return;
        ASSERT_NO_FATAL_FAILURE(Sleep());
        PrintState("after a day");
    }

    // From the avenue at x 0: to the gas station's pump lane, out, the pump's fueling popup paid, and
    // back to the centre.
    void Refuel() {
        ASSERT_TRUE(DriveVia({{40, 0, -37}, {58, 0, -39}, {66, 0, -40}}));
        ASSERT_TRUE(DriveTo({75, 0, -40}, 8.0f, 1.0f));
        StopVan();
        ASSERT_TRUE(ExitVan());
        auto* pump = SceneObject::Find("World/City/GasStation/Pump");
        ASSERT_NE(pump, nullptr);
        const Vector3 pumpAt = pump->transform().position();
        const Vector3 centre = Van().transform().position();
        const float side = Position().z >= centre.z ? 1.0f : -1.0f;
        // Beyond the pump, so that nothing of the van lies nearer in the view.
        ASSERT_TRUE(WalkVia({{centre.x, 0, centre.z + side * 2.6f},
                             {pumpAt.x + 1.8f, 0, centre.z + side * 2.6f},
                             {pumpAt.x + 1.8f, 0, pumpAt.z}},
                            0.4f));
        ASSERT_TRUE(UseAt(pumpAt));
        ASSERT_NO_FATAL_FAILURE(PayFueling());
        ASSERT_TRUE(EnterVan());
        ASSERT_TRUE(ReverseTo({62, 0, -40}));
        ASSERT_TRUE(DriveTo({40, 0, -37}));
        ASSERT_TRUE(DriveFromRoadToTheCentre());
    }

    // ---- the screens this run passes through, answered by taps on their buttons ----
    template <class P>
    P* ShownPopup(const UIManager::PopupId& id) {
        UIManager* ui = UIManager::Instance();
        if (!PanelShown(id)) return nullptr;
        host_.StepSeconds(0.5f, kFrame);  // its show animation has played
        return ui->mainMasterCanvas->GetPopup<P>(id);
    }
    // A row's take button of the van's storage list.
    void TakeFromStorage(Package& parcel) {
        auto* popup = ShownPopup<PackagesStoragePopup>(UIManager::Instance()->packagesStoragePopup);
        ASSERT_NE(popup, nullptr);
        PackageElementUI* row = nullptr;
        for (const auto& element : popup->packagesList->Elements())
            if (element && element->data.get() == &parcel) row = element.get();
        ASSERT_NE(row, nullptr) << parcel.Id << " has no row";
        ASSERT_TRUE(row->button);
        ASSERT_TRUE(TapChild(*row->button, ""));
        host_.StepSeconds(0.8f, kFrame);
        ASSERT_FALSE(PanelShown(UIManager::Instance()->packagesStoragePopup));
    }
    // The fueling popup offers the tank's room; its pay button pays for it.
    void PayFueling() {
        auto* popup = ShownPopup<FuelingUIPopup>(UIManager::Instance()->fuelingPopup);
        ASSERT_NE(popup, nullptr);
        DeliveryCarVehicle& van = Van();
        const float room = van.GetFuelTankCapacity() - van.GetFuelTankAmount();
        if (popup->slider->value() < popup->slider->maxValue()) {
            // Dragged to the full end.
            auto* track = dynamic_cast<Engine::UI::RectTransform*>(&popup->slider->transform());
            ASSERT_NE(track, nullptr);
            const Engine::Rect area = track->screenRect();
            Drag(area.center(), {area.width, 0});
        }
        EXPECT_NEAR(popup->buyingValue, room, 0.15f);
        const double before = Money();
        const double toPay = popup->toPay.ToDouble();
        ASSERT_TRUE(TapChild(*popup, "Content/Panel/AcceptButton"));
        host_.StepSeconds(0.8f, kFrame);
        ASSERT_FALSE(PanelShown(UIManager::Instance()->fuelingPopup));
        EXPECT_NEAR(Money(), before - toPay, 1e-3);
        EXPECT_GT(van.GetFuelTankAmount(), van.GetFuelTankCapacity() - 0.3f);
    }
    // The context menu's slot that shows a text key.
    void ChooseContextMenu(const std::string& key) {
        auto* popup = ShownPopup<ContextMenuPopup>(UIManager::Instance()->contextMenu);
        ASSERT_NE(popup, nullptr);
        const std::string text = GameText::Localize(key);
        for (std::size_t i = 0; i < popup->buttons.size() && i < popup->buttonsTexts.size(); ++i) {
            if (!popup->buttons[i] || !popup->buttons[i]->sceneObject().activeInHierarchy()) continue;
            if (!popup->buttonsTexts[i] || popup->buttonsTexts[i]->text != text) continue;
            ASSERT_TRUE(TapChild(*popup->buttons[i], ""));
            host_.StepSeconds(0.8f, kFrame);
            return;
        }
        FAIL() << key << " is not offered";
    }
    // The shipment popup's accept button at step 0: the hold shipped at its reward, no premium.
    void AcceptShipment() {
        auto* popup = ShownPopup<DeliveryTruckShipmentPopup>(UIManager::Instance()->deliveryTruckShipment);
        ASSERT_NE(popup, nullptr);
        if (popup->slider && popup->slider->value() != popup->slider->minValue()) {
            const Engine::Rect track = static_cast<Engine::UI::RectTransform&>(popup->slider->transform()).screenRect();
            Tap({track.xMin() + 1.0f, track.center().y});
        }
        ASSERT_TRUE(popup->acceptButton);
        const double premium = GameCurrencies::Instance()->GetAmount(GameCurrencies::PremiumCurrency.get());
        ASSERT_TRUE(TapChild(*popup->acceptButton, ""));
        host_.StepSeconds(0.8f, kFrame);
        ASSERT_FALSE(PanelShown(UIManager::Instance()->deliveryTruckShipment));
        EXPECT_EQ(GameCurrencies::Instance()->GetAmount(GameCurrencies::PremiumCurrency.get()), premium);
    }
    // The end-of-day popup's accept button; with priority parcels the prolong offer comes over it,
    // and is closed (CloseProlongPriority).
    void AcceptEndDay() {
        auto* popup = ShownPopup<EndDayPopup>(UIManager::Instance()->endDay);
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(TapChild(*popup, "Content/Panel/AcceptButton"));
        host_.StepSeconds(0.5f, kFrame);
        if (PanelShown(UIManager::Instance()->packagesProlongPriority)) CloseProlongPriority();
    }
    // The prolong popup's close button: the day ends with nothing prolonged.
    void CloseProlongPriority() {
        auto* popup = ShownPopup<PackagesProlongPriorityPopup>(UIManager::Instance()->packagesProlongPriority);
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(TapChild(*popup, "Content/Panel/CloseButton"));
        host_.Step(2, kFrame);
    }

    // Where each registered parcel is, by id: its customer spot, the path of what holds it (a rack
    // place, a pile, a storage), or none and its position when it lies loose.
    struct ParcelPlace {
        std::string holder;
        Vector3 position;
    };
    static std::string PathOf(const SceneObject& object) {
        std::string path = object.name();
        for (const Engine::Transform* up = object.transform().parent(); up; up = up->parent())
            path = up->sceneObject().name() + "/" + path;
        return path;
    }
    static std::map<std::string, ParcelPlace> ParcelPlaces() {
        std::map<std::string, ParcelPlace> out;
        for (Package* parcel : PackagesManager::Instance()->GetPackages()) {
            ParcelPlace& at = out[parcel->Id];
            at.position = parcel->transform().position();
            // A pick-up not yet collected waits at its spot, hidden or in its customer's hands.
            if (parcel->DeliveryOrder && parcel->DeliveryOrder->Type == DeliveryOrderType::PickupFromCity &&
                parcel->DeliveryOrder->State == DeliveryOrderState::WaitToBePickup)
                at.holder = "spot " + std::to_string(parcel->DeliveryOrder->CityPointId);
            if (PackagePlace* place = parcel->PackagePlace.get()) at.holder = "place " + PathOf(place->sceneObject());
            for (PackagePlaceStack* pile : Engine::Object::FindAllComponents<PackagePlaceStack>(true)) {
                const auto held = pile->GetPackages();
                if (std::find(held.begin(), held.end(), parcel) != held.end())
                    at.holder = "pile " + PathOf(pile->sceneObject());
            }
            for (PackagesStorage* storage : Engine::Object::FindAllComponents<PackagesStorage>(true))
                if (storage->Contains(*parcel)) at.holder = "storage " + PathOf(storage->sceneObject());
        }
        return out;
    }

    // ---- places of the scene ----
    static constexpr Vector3 kInsideDoor{0, 0, 12.5f};
    static constexpr Vector3 kBeforeDock{12, 0, 16};
    static constexpr Vector3 kAtDock{16.6f, 0, 16};
    static constexpr Vector3 kOutsideDoor{0, 0, 7};
    static constexpr Vector3 kBehindVan{2, 0, -10};
    static constexpr Vector3 kRacksCorridor{-1.5f, 0, 21};
};

// The menu's tab toggles are one group: a tapped tab hides the one that was shown, so the upgrade
// rows under the map take their taps.
TEST_F(TutorialPlayThroughTest, ATappedMenuTabHidesTheTabThatWasShown) {
    ASSERT_TRUE(OpenMap());
    MenuView* menu = UIManager::Instance()->GetMenuView();
    ASSERT_EQ(menu->toggles.size(), 3u);
    SceneObject* upgrades = menu->toggles[0]->content.get();
    SceneObject* map = menu->toggles[2]->content.get();
    ASSERT_NE(upgrades, nullptr);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->activeInHierarchy());
    ASSERT_FALSE(upgrades->activeInHierarchy());
    ASSERT_TRUE(TapUI("MainMasterCanvas/Menu/Panel/Tabs/Tab0"));
    EXPECT_TRUE(upgrades->activeInHierarchy());
    EXPECT_FALSE(map->activeInHierarchy());
    auto isOn = [menu](int tab) { return menu->toggles[static_cast<std::size_t>(tab)]->toggle->isOn(); };
    EXPECT_TRUE(isOn(0));
    EXPECT_FALSE(isOn(2));
    // The player's choice leaves the tab the menu opens on next time as it was.
    EXPECT_EQ(UIManager::Instance()->GetMenuView()->ActiveTab(), 2);
    // A tap on the tab that is on leaves it on.
    ASSERT_TRUE(TapUI("MainMasterCanvas/Menu/Panel/Tabs/Tab1"));
    EXPECT_FALSE(upgrades->activeInHierarchy());
    EXPECT_TRUE(isOn(1));
    EXPECT_FALSE(isOn(0));
}

// The game gives no premium currency, so the tutorial's warehouse step must be paid from what a
// fresh save holds.
TEST_F(TutorialPlayThroughTest, AFreshSavesPremiumPaysForTheTutorialsWarehouseUpgrade) {
    auto* step = dynamic_cast<BuyUpgradeObjective*>(Tutorial().objectives[D::BuyWarehouseSizeUpgradeStepIndex].get());
    ASSERT_NE(step, nullptr);
    const UpgradeContract& warehouse = *step->upgradeContract;
    ASSERT_EQ(warehouse.GetUpgradeCurrency(), GameCurrencies::PremiumCurrency.get());
    const float price = (warehouse.IsUnlocked() ? 0.0f : warehouse.GetUnlockPrice()) + warehouse.GetUpgradePrice();
    EXPECT_GE(GameCurrencies::Instance()->GetAmount(GameCurrencies::PremiumCurrency.get()), price);
}

// The van, driven by the driving screen's pedals and steering buttons, follows every road of the
// city's graph at speed both ways and reaches its far end: no kerb, collider edge or corner holds it.
TEST_F(TutorialPlayThroughTest, TheVanDrivesEveryRoadOfTheGraphBothWays) {
    auto* network = Engine::Object::FindFirstComponent<Engine::Minimap::RoadNetwork>(true);
    ASSERT_TRUE(network && network->graph());
    const Engine::Minimap::RoadGraph& graph = *network->graph();
    ASSERT_TRUE(WalkVia({kOutsideDoor, {4.6f, 0, -10}}));
    ASSERT_TRUE(EnterVan());
    int driven = 0;
    ASSERT_GT(graph.edgeCount(), 0);
    for (const auto& [a, b] : graph.Roads())
        for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
            SCOPED_TRACE(from + " to " + to);
            const Vector3 start = *graph.NodePosition(from), end = *graph.NodePosition(to);
            // Standing at the road's start, facing along it, with fuel for the drive.
            const float heading = std::atan2(end.x - start.x, end.z - start.z) * Engine::FloatMath::Rad2Deg;
            FastTravelManager::Instance()->MovePlayerOrVehicleTo(start + Vector3(0, 0.4f, 0),
                                                                 Engine::Quaternion::Euler(0, heading, 0), true);
            Van().SetMaxFuelAmount();
            host_.Step(10, kFrame);
            topSpeed_ = 0.0f;
            ASSERT_TRUE(DriveTo(end, 40.0f, 3.0f));
            if (Flat(end - start) >= 30.0f) {
                EXPECT_GT(topSpeed_, 30.0f);
            }
            StopVan();
            ++driven;
        }
    EXPECT_EQ(driven, 2 * graph.edgeCount());
}

// The tutorial played from the fresh save's first step to its end.
void TutorialPlayThroughTest::PlayTheTutorial() {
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
    host_.StepSeconds(0.7f, kFrame);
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
        ASSERT_EQ(Carried(), next) << lastUsed_ << " tool scanner " << player_->IsCurrentTool("scanner");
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
    // Two of the racked parcels go into the van too, for the deliveries after the first.
    std::vector<Engine::Ref<Package>> toDeliver;
    for (Package* parcel : PackagesManager::Instance()->GetPackages())
        if (parcel->PackagePlace && toDeliver.size() < 2 && parcel->Id != firstId) toDeliver.emplace_back(*parcel);
    ASSERT_EQ(toDeliver.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(LoadIntoVan(toDeliver));
    ASSERT_EQ(Van().GetPackagesStorage()->GetPackages().size(), 3u);

    // 7: into the van by its door.
    ASSERT_TRUE(WalkVia({kOutsideDoor, {4.6f, 0, -10}}));
    ASSERT_TRUE(EnterVan());
    ASSERT_TRUE(WaitPastStep(D::GoToVanStepIndex));

    // 8 and 9: the map, and on it the spot of the first parcel.
    ASSERT_TRUE(OpenMap());
    ASSERT_TRUE(WaitPastStep(D::OpenMinimapStepIndex))
        << "tab " << UIManager::Instance()->GetMenuView()->ActiveTab() << " step " << Step();
    NpcCityPoint* firstSpot = CityManager::Instance()->FindNpcCityPoint(first->DeliveryOrder->CityPointId);
    ASSERT_NE(firstSpot, nullptr);
    ASSERT_TRUE(TapOnMap(*firstSpot->GetGameMinimapItem()));
    ASSERT_TRUE(WaitPastStep(D::SetDeliveryGPSTrackingStepIndex));
    ASSERT_TRUE(CloseMenu());

    // 10 and 11: the three parcels driven to their customers.
    std::vector<Engine::Ref<Package>> inVan{Engine::Ref<Package>(*first)};
    inVan.insert(inVan.end(), toDeliver.begin(), toDeliver.end());
    ASSERT_NO_FATAL_FAILURE(DeliverAll(inVan));
    ASSERT_TRUE(WaitPastStep(D::DeliverMorePackagesStepIndex));
    // 12: east along the avenue to the gas station's pump lane, out, and the pump.
    ASSERT_NO_FATAL_FAILURE(Refuel());
    ASSERT_TRUE(WaitPastStep(D::RefuelTheVanStepIndex)) << lastUsed_;

    // 13: the map and on it a pick-up spot.
    auto pickups = PackagesManager::Instance()->GetActivePickupPackagesInCity();
    ASSERT_EQ(pickups.size(), 2u);
    ASSERT_TRUE(OpenMap());
    NpcCityPoint* pickupSpot = CityManager::Instance()->FindNpcCityPoint(pickups[0]->DeliveryOrder->CityPointId);
    ASSERT_NE(pickupSpot, nullptr);
    ASSERT_TRUE(TapOnMap(*pickupSpot->GetGameMinimapItem()));
    ASSERT_TRUE(WaitPastStep(D::SetPickupGPSTrackingStepIndex));
    ASSERT_TRUE(CloseMenu());

    // 14: both pick-ups collected from their customers and put into the van.
    std::vector<Engine::Ref<Package>> collected;
    ASSERT_NO_FATAL_FAILURE(CollectPickups(pickups, collected));
    ASSERT_TRUE(WaitPastStep(D::PickupPackagesStepIndex));

    // 15: home, and both into truck A's hold from its east side.
    ASSERT_TRUE(DriveIntoTheYard());
    ASSERT_TRUE(ExitVan());
    for (const auto& parcel : collected) {
        ASSERT_TRUE(parcel);
        ASSERT_TRUE(UseVanBackdoor());
        ASSERT_NO_FATAL_FAILURE(TakeFromStorage(*parcel));
        ASSERT_EQ(Carried(), parcel.get());
        const Vector3 hold = truckA.pickUpPackagesStorageInteractable->transform().position();
        // The hold's door faces the dock, between the truck's piles and its cargo box.
        ASSERT_TRUE(WalkVia({{8, 0, -8}, {hold.x - 0.9f, 0, -4}, {hold.x - 0.9f, 0, hold.z - 2.4f}}));
        ASSERT_TRUE(UseAt(hold));
        ASSERT_EQ(Carried(), nullptr) << lastUsed_;
        ASSERT_TRUE(WalkVia({{hold.x - 0.9f, 0, -4}, {8, 0, -8}}));
    }
    ASSERT_TRUE(WaitPastStep(D::LoadPackagesIntoDeliveryTruckStepIndex));

    // 16: the driver's menu ships the truck.
    {
        const Vector3 driver = truckA.deliveryTruckDriverNpc->transform().position();
        ASSERT_TRUE(WalkVia({{driver.x + 3.5f, 0, -4}, {driver.x + 2.0f, 0, driver.z}}));
        ASSERT_TRUE(UseAt(driver + Vector3(0, 1.2f, 0)));
        ASSERT_NO_FATAL_FAILURE(ChooseContextMenu("UI_SHIP_TRUCK"));
        ASSERT_NO_FATAL_FAILURE(AcceptShipment());
        ASSERT_TRUE(WaitPastStep(D::ShipDeliveryTruckStepIndex)) << lastUsed_;
    }

    // 17: to bed in the warehouse's corner; the end-of-day popup is accepted and the night passes.
    auto* bed = SceneObject::Find("World/Base/Warehouse/Bed");
    ASSERT_NE(bed, nullptr);
    const Vector3 bedAt = bed->transform().position();
    {
        ASSERT_TRUE(WalkVia({{8, 0, -8},
                             kOutsideDoor,
                             kInsideDoor,
                             kRacksCorridor,
                             {kRacksCorridor.x, 0, 37.5f},
                             {bedAt.x + 2.2f, 0, 37.5f}}));
        ASSERT_TRUE(UseAt(bedAt));
        Engine::Testing::LogCapture log;
        ASSERT_NO_FATAL_FAILURE(AcceptEndDay());
        GameTimeManager* clock = GameTimeManager::Instance();
        ASSERT_TRUE(FastForwardUntil([clock] { return clock->CurrentDayNumber == 1 && !clock->IsPaused(); }, 150.0f))
            << lastUsed_;
        ASSERT_TRUE(WaitPastStep(D::GoSleepStepIndex));
        // The new day's achievement goes to the game services.
        EXPECT_TRUE(log.Contains("achievementId=New_Day percent=100"));
    }

    // 18: the racked parcels into the van.
    std::vector<Engine::Ref<Package>> racked;
    for (Package* parcel : PackagesManager::Instance()->GetPackages())
        if (parcel->PackagePlace) racked.emplace_back(*parcel);
    ASSERT_EQ(racked.size(), 3u);
    ASSERT_TRUE(WalkVia({{bedAt.x + 2.2f, 0, 37.5f}, {kRacksCorridor.x, 0, 37.5f}}));
    ASSERT_NO_FATAL_FAILURE(LoadIntoVan(racked));
    ASSERT_TRUE(WaitPastStep(D::GetPackagesFromWarehouseToVanStepIndex));
    PrintState("after loading");

    // The three delivered, back home.
    ASSERT_TRUE(WalkVia({kInsideDoor, kOutsideDoor, {4.6f, 0, -10}}));
    ASSERT_TRUE(EnterVan());
    ASSERT_NO_FATAL_FAILURE(DeliverAll(racked));
    std::vector<Engine::Ref<Package>> dayOnePickups;
    ASSERT_NO_FATAL_FAILURE(
        CollectPickups(PackagesManager::Instance()->GetActivePickupPackagesInCity(), dayOnePickups));
    ASSERT_TRUE(DriveIntoTheYard());
    ASSERT_TRUE(ExitVan());
    PrintState("after day 1 deliveries");

    // 19: the moving speed, bought in the menu's upgrades tab.
    ASSERT_TRUE(BuyInMenu(*UpgradesContractsManager::MoveSpeedContract()));
    ASSERT_TRUE(WaitPastStep(D::BuyMovingSpeedUpgradeStepIndex));
    PrintState("after moving speed");
    ASSERT_TRUE(WalkVia({{8, 0, -8}, kOutsideDoor, kInsideDoor, kRacksCorridor}));

    // 20 to 23: days of work until the money and the level buy each in turn.
    while (Tutorial().TutorialActive() && GameTimeManager::Instance()->CurrentDayNumber < 14) {
        SCOPED_TRACE("day " + std::to_string(GameTimeManager::Instance()->CurrentDayNumber));
        ASSERT_NO_FATAL_FAILURE(PlayADay());
    }
    ASSERT_FALSE(Tutorial().TutorialActive()) << "stopped at step " << Step();
    EXPECT_EQ(Count("NewDesignEvent TUTORIAL_COMPLETE_ALL"), 1u);
    EXPECT_EQ(UpgradesContractsManager::DeliveryCarFuelTankContract()->Level(), 1);
}

TEST_F(TutorialPlayThroughTest, AFreshSavePlaysTheTutorialByInputToItsEnd) {
    const auto wallStart = std::chrono::steady_clock::now();
    Engine::Services::GameAnalyticsPlugin::Record().Clear();
    ASSERT_NO_FATAL_FAILURE(PlayTheTutorial());

    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::cout << "tutorial play-through: " << wall << " s of wall time, " << Engine::Time::time()
              << " s of game time\n";

    // The game loses the focus, which saves, and starts again from the disk: the tutorial stays done.
    const double money = Money();
    const int level = GameDataSaver::Instance()->GetLevel();
    const auto parcels = ParcelPlaces();
    host_.SetFocus(false);
    host_.Step(2, kFrame);
    StartGame();
    EXPECT_TRUE(Tutorial().IsCompleted());
    EXPECT_FALSE(Tutorial().TutorialActive());
    EXPECT_NEAR(Money(), money, 0.01);
    EXPECT_EQ(GameDataSaver::Instance()->GetLevel(), level);
    // Every parcel is back, by its id, where it was: in the same holder, or loose on the same spot.
    const auto reloaded = ParcelPlaces();
    EXPECT_EQ(reloaded.size(), parcels.size());
    for (const auto& [id, was] : parcels) {
        SCOPED_TRACE(id);
        const auto now = reloaded.find(id);
        ASSERT_NE(now, reloaded.end()) << "missing after the reload";
        EXPECT_EQ(now->second.holder, was.holder);
        if (was.holder.empty()) {
            EXPECT_LT((now->second.position - was.position).magnitude(), 0.05f)
                << was.position.x << ", " << was.position.y << ", " << was.position.z << " now "
                << now->second.position.x << ", " << now->second.position.y << ", " << now->second.position.z;
        }
    }
    EXPECT_EQ(Count("NewDesignEvent TUTORIAL_COMPLETE_ALL"), 1u);
}

// Two weeks after the tutorial, played by input only: every morning a truck brings parcels, every
// day pays for a delivery, every week ends richer than it began, and no parcel is stranded: none
// lies loose by the spawner after a day change, and every spot is held by a parcel the player can
// reach (on a truck's pile, a rack, in the van or the hands, or a pick-up at its spot).
TEST_F(TutorialPlayThroughTest, AFortnightAfterTheTutorialIsPlayedByInput) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the sanitizers; the normal build plays it";
#endif
    ASSERT_NO_FATAL_FAILURE(PlayTheTutorial());
    ASSERT_NO_FATAL_FAILURE(Sleep());
    GameTimeManager* clock = GameTimeManager::Instance();
    const unsigned int firstDay = clock->CurrentDayNumber;
    double weekStartMoney = Money();
    const Vector3 spawner = PackagesManager::Instance()->packageSpawner->transform().position();
    for (int played = 0; played < 14; ++played) {
        SCOPED_TRACE("day " + std::to_string(clock->CurrentDayNumber));
        int trucks = 0, arrived = 0;
        for (DeliveryTruck* truck : DeliveryTrucksManager::Instance()->Trucks())
            if (Waiting(*truck) && truck->AnyDeliveryToCityPackage()) {
                ++trucks;
                arrived += truck->GetPackagesCountOnStacks();
            }
        std::cout << "morning of day " << clock->CurrentDayNumber << " (" << ToString(clock->CurrentDayType)
                  << "): trucks " << trucks << ", parcels " << arrived << ", free spots "
                  << CityManager::Instance()->GetFreePointsCount() << ", money " << Money() << "\n";
        EXPECT_GT(trucks, 0);
        const auto places = ParcelPlaces();
        for (Package* parcel : PackagesManager::Instance()->GetPackages()) {
            const ParcelPlace& at = places.at(parcel->Id);
            if (!at.holder.empty()) continue;
            EXPECT_GT(Flat(at.position - spawner), 3.0f) << parcel->Id << " lies by the spawner";
            EXPECT_NE(parcel->DeliveryOrder->Type, DeliveryOrderType::DeliveryToCity)
                << parcel->Id << " lies loose, holding its spot";
        }
        const int delivered = GameDataSaver::Instance()->GetDeliveredPackagesCount();
        ASSERT_NO_FATAL_FAILURE(PlayADay());
        EXPECT_GT(GameDataSaver::Instance()->GetDeliveredPackagesCount(), delivered) << "no delivery paid";
        ASSERT_NO_FATAL_FAILURE(Sleep());
        if ((clock->CurrentDayNumber - firstDay) % 7 == 0) {
            EXPECT_GT(Money(), weekStartMoney) << "the week ended poorer";
            weekStartMoney = Money();
        }
    }
}

}  // namespace
}  // namespace Tollmere
