// The car controller: driving, steering, braking and its speed limit, and the damage events of its hits.
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/testing/TestHost.h"
#include "platform/vehicles/CarController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace Engine;
using Engine::Testing::TestHost;
using Engine::Vehicles::CarController;
using Engine::Vehicles::CarInputs;

namespace {

constexpr float kStep = 0.02f;

class CarTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& floor = SceneObject::Create("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().SetSize({400, 1, 400});
        car_ = &MakeCar("Car", {0, 0.6f, 0});
        inputs_ = std::make_shared<CarInputs>();
        car_->OverrideInputs(inputs_);
        StepFrames(100);  // settles on its springs
    }

    // A 1.5 t van: a body box over four wheels, driven at the back, steered at the front.
    CarController& MakeCar(const char* name, const Vector3& position) {
        auto& go = SceneObject::Create(name);
        go.transform().SetPosition(position);
        auto& box = go.AddComponent<BoxCollider>();
        box.SetSize({1.8f, 0.8f, 4.0f});
        box.SetCenter({0, 0.4f, 0});
        go.AddComponent<Rigidbody>().SetMass(1500.0f);
        auto& c = go.AddComponent<CarController>();
        for (float x : {-0.8f, 0.8f})
            for (float z : {-1.4f, 1.4f}) c.wheels.push_back({{x, 0, z}, 0.35f, z > 0, z < 0});
        return c;
    }

    void StepFrames(int frames) { host_.Step(frames, kStep); }
    // Km/h over the ground. (Right after a step a car on springs shows an upward velocity that the
    // next step's gravity cancels: the suspension acts after the step moved the body.)
    float Speed() const {
        Vector3 v = car_->rigidbody()->linearVelocity();
        return std::sqrt(v.x * v.x + v.z * v.z) * 3.6f;
    }

    TestHost host_;
    CarController* car_ = nullptr;
    std::shared_ptr<CarInputs> inputs_;
};

TEST_F(CarTest, RestsOnItsWheelsAndDrivesSteersBrakesAndReverses) {
    const float restHeight = car_->transform().position().y;
    EXPECT_GT(restHeight, 0.3f);  // held up by the springs, the body box clear of the floor
    EXPECT_LT(Speed(), 0.2f);

    // The inputs count only with the engine running.
    inputs_->throttleInput = 1.0f;
    StepFrames(50);
    EXPECT_LT(Speed(), 0.2f);
    car_->StartEngine(true);
    StepFrames(150);
    EXPECT_GT(car_->speed, 30.0f);
    EXPECT_GT(car_->transform().position().z, 10.0f);
    EXPECT_NEAR(car_->transform().position().x, 0.0f, 0.2f);
    EXPECT_GT(car_->engineRPM(), car_->minEngineRPM);

    inputs_->steerInput = 1.0f;  // right is +x
    StepFrames(50);
    EXPECT_GT(car_->transform().position().x, 1.0f);
    EXPECT_GT(car_->transform().forward().x, 0.1f);

    inputs_->steerInput = 0.0f;
    inputs_->throttleInput = 0.0f;
    inputs_->brakeInput = 1.0f;
    StepFrames(150);
    // Stopped, then backing up no faster than the reverse limit.
    EXPECT_LT(car_->speed, -5.0f);
    EXPECT_GT(car_->speed, -car_->maxReverseSpeed - 2.0f);
}

TEST_F(CarTest, KeepsToItsSpeedLimit) {
    car_->maxSpeed = 25.0f;
    car_->StartEngine(true);
    inputs_->throttleInput = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < 400; ++i) {
        StepFrames(1);
        highest = std::max(highest, car_->speed);
    }
    EXPECT_GT(highest, 22.0f);
    EXPECT_LT(highest, 27.0f);
}

TEST_F(CarTest, WithoutControlOrWhileDisabledItHoldsStill) {
    car_->StartEngine(true);
    inputs_->throttleInput = 1.0f;
    car_->canControl = false;
    StepFrames(100);
    EXPECT_LT(Speed(), 0.5f);
    car_->canControl = true;
    car_->SetEnabled(false);
    StepFrames(100);
    EXPECT_LT(Speed(), 0.5f);
    car_->SetEnabled(true);
    StepFrames(100);
    EXPECT_GT(Speed(), 10.0f);

    // Without the override it reads its own record, which nobody feeds: it coasts and slows down.
    car_->DisableOverrideInputs();
    EXPECT_FALSE(car_->overridingInputs());
    const float coastingFrom = car_->speed;
    StepFrames(200);
    EXPECT_LT(car_->speed, coastingFrom - 4.0f);
    EXPECT_GT(car_->speed, 0.0f);
}

TEST_F(CarTest, ANormalStartCranksFirstAndAKillStops) {
    car_->StartEngine();
    EXPECT_TRUE(car_->engineStarting());
    EXPECT_FALSE(car_->engineRunning());
    StepFrames(45);
    EXPECT_FALSE(car_->engineRunning());
    StepFrames(10);
    EXPECT_TRUE(car_->engineRunning());
    EXPECT_FALSE(car_->engineStarting());
    car_->KillEngine();
    EXPECT_FALSE(car_->engineRunning());
    EXPECT_EQ(car_->engineRPM(), 0.0f);
}

TEST_F(CarTest, FuelDrainsWithTheEngineToExactlyZeroAndThenTheCarNoLongerAccelerates) {
    car_->useFuelConsumption = true;
    car_->fuelTankCapacity = 50.0f;
    car_->fuelTank = 0.3f;
    car_->fuelConsumptionRate = 0.05f;  // litres per second per 1000 rpm

    // Engine off: nothing drawn.
    StepFrames(20);
    EXPECT_FLOAT_EQ(car_->fuelTank, 0.3f);

    // Idling at 800 rpm: 0.05 * 0.8 * 0.02 = 0.0008 litres per step.
    car_->StartEngine(true);
    StepFrames(50);
    EXPECT_NEAR(car_->fuelTank, 0.3f - 50 * 0.0008f, 1e-4f);

    // Driving draws more per step as the engine speeds up, down to exactly empty.
    inputs_->throttleInput = 1.0f;
    float mostPerStep = 0.0f;
    for (int i = 0; i < 1000 && car_->fuelTank > 0.0f; ++i) {
        float before = car_->fuelTank;
        StepFrames(1);
        if (car_->fuelTank > 0.0f) mostPerStep = std::max(mostPerStep, before - car_->fuelTank);
    }
    EXPECT_GT(mostPerStep, 2 * 0.0008f);
    EXPECT_EQ(car_->fuelTank, 0.0f);
    EXPECT_FALSE(car_->engineRunning());
    EXPECT_GT(car_->speed, 5.0f);

    // Dry: no more drive, and no restart until it is refilled.
    float lastSpeed = car_->speed;
    for (int i = 0; i < 100; ++i) {
        StepFrames(1);
        EXPECT_LE(car_->speed, lastSpeed + 0.01f);
        lastSpeed = car_->speed;
    }
    EXPECT_EQ(car_->fuelTank, 0.0f);
    car_->StartEngine(true);
    EXPECT_FALSE(car_->engineRunning());
    car_->fuelTank = 10.0f;
    car_->StartEngine(true);
    EXPECT_TRUE(car_->engineRunning());
    // An amount above the capacity is brought back to it while fuel is consumed.
    car_->fuelTank = 80.0f;
    StepFrames(1);
    EXPECT_LE(car_->fuelTank, 50.0f);
    EXPECT_GT(car_->fuelTank, 49.9f);
}

TEST_F(CarTest, FuelIsNotDrawnWithConsumptionOff) {
    car_->fuelTank = 5.0f;
    car_->StartEngine(true);
    inputs_->throttleInput = 1.0f;
    StepFrames(100);
    EXPECT_FLOAT_EQ(car_->fuelTank, 5.0f);
}

class CarDamageTest : public CarTest {
protected:
    // Sends the car at `metresPerSecond` along +z into a wall 10 m ahead, coasting.
    void Crash(float metresPerSecond, bool useDamage = true) {
        auto& wall = SceneObject::Create("Wall");
        wall.transform().SetPosition({0, 1, 10});
        wall.AddComponent<BoxCollider>().SetSize({10, 2, 1});
        car_->useDamage = useDamage;
        car_->OnCollisionDamage.Add([this](float amount) { damage_.push_back(amount); });
        car_->rigidbody()->SetLinearVelocity({0, 0, metresPerSecond});
        StepFrames(200);
    }
    std::vector<float> damage_;
};

TEST_F(CarDamageTest, AHardHitRaisesOneDamageEventWithTheImpulseAmount) {
    Crash(12.0f);
    ASSERT_EQ(damage_.size(), 1u);
    // About 1.5 t losing 12 m/s: an impulse near 18000 N s, so near 1.8.
    EXPECT_GT(damage_[0], 1.2f);
    EXPECT_LT(damage_[0], 2.2f);
    EXPECT_LT(car_->transform().position().z, 8.0f);  // stopped at the wall
}

TEST_F(CarDamageTest, ASoftHitRaisesNone) {
    Crash(4.0f);
    EXPECT_TRUE(damage_.empty());
}

TEST_F(CarDamageTest, NoDamageFromLayersOutsideTheFilter) {
    car_->damageFilter = ~(1 << 0);
    Crash(12.0f);
    EXPECT_TRUE(damage_.empty());
}

TEST_F(CarDamageTest, NoDamageWithTheSwitchOff) {
    Crash(12.0f, false);
    EXPECT_TRUE(damage_.empty());
}

TEST_F(CarDamageTest, AHitOnAnotherBodyScalesWithItsMassAndIsCapped) {
    auto& other = MakeCar("Truck", {0, 0.6f, 12});
    other.rigidbody()->SetMass(8000.0f);
    car_->useDamage = true;
    car_->OnCollisionDamage.Add([this](float amount) { damage_.push_back(amount); });
    car_->rigidbody()->SetLinearVelocity({0, 0, 8});
    StepFrames(100);
    ASSERT_EQ(damage_.size(), 1u);
    // Impulse near 1.5 t x 8 m/s x 8/9.5 = 10000 N s: 1.0 x 8 tonnes, about 8.
    EXPECT_GT(damage_[0], 6.0f);
    EXPECT_LE(damage_[0], 10.0f);

    damage_.clear();
    car_->transform().SetPosition({0, 0.6f, 0});
    other.transform().SetPosition({0, 0.6f, 12});
    other.rigidbody()->SetLinearVelocity(Vector3::zero());
    other.rigidbody()->SetMass(80000.0f);
    car_->rigidbody()->SetLinearVelocity({0, 0, 20});
    StepFrames(100);
    ASSERT_EQ(damage_.size(), 1u);
    EXPECT_FLOAT_EQ(damage_[0], 10.0f);
}

}  // namespace
