/*
 * Checks that a lookup goes by dynamic type and start-up order, using small services defined here.
 * Core's list is process-wide, so the test clears it at the end and leaves nothing to later tests.
 */
#include "sdk/foundation/Core.h"
#include "sdk/foundation/CoreService.h"

#include <gtest/gtest.h>

namespace {

class IGreeter {
public:
    virtual ~IGreeter() = default;
    virtual int Id() const = 0;
};

class Plain : public Vantorin::CoreService {
protected:
    void InitializeService() override {}
    void DeinitializeService() override {}
};

class Greeter : public Plain, public IGreeter {
public:
    explicit Greeter(int id) : id(id) {}
    int Id() const override { return id; }

private:
    int id;
};

TEST(Core, GetServiceAnswersTheFirstMatchingServiceInStartUpOrder) {
    EXPECT_EQ(Vantorin::Core::GetService<IGreeter>(), nullptr);  // nothing started yet

    auto plain = std::make_shared<Plain>();
    auto first = std::make_shared<Greeter>(1);
    // The null entry stands before the first Greeter, so the lookup has to step over it. The
    // Greeter with id 2 matches as well, so an answer of 1 shows that order decides.
    Vantorin::Core::SetServices({plain, nullptr, first, std::make_shared<Greeter>(2)});
    ASSERT_NE(Vantorin::Core::GetService<IGreeter>(), nullptr);
    EXPECT_EQ(Vantorin::Core::GetService<IGreeter>()->Id(), 1);
    EXPECT_EQ(Vantorin::Core::GetService<Greeter>(), first);
    EXPECT_EQ(Vantorin::Core::GetService<Plain>(), plain);  // a base class matches its subclasses too
    EXPECT_EQ(Vantorin::Core::GetModule<Greeter>(), first);

    Vantorin::Core::ClearServices();
    EXPECT_EQ(Vantorin::Core::GetService<Plain>(), nullptr);
}

}  // namespace
