// The type registry: relations, implementations, instances, and names resolved as the data files write them.
#include "platform/runtime/TypeRegistry.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>
#include <thread>

namespace {

// Shapes used by every test below. A type is abstract to C++ through its pure virtual functions,
// but the registry learns whether it is an interface, a class or abstract from the calls made in
// SetUp.
struct IShape {
    virtual ~IShape() = default;
    virtual std::string Describe() const = 0;
};
struct INamed {
    virtual ~INamed() = default;
    virtual std::string Title() const = 0;
};
// Inheritance is virtual here and in ShapeBase so that Square, which reaches IShape by both
// routes, holds one IShape. With two copies, converting a Square pointer to IShape would be
// ambiguous.
struct ISolid : virtual IShape {};
struct ShapeBase : virtual IShape {
    int sides = 0;
};
struct Square : ShapeBase, ISolid, INamed {
    // The base initialises sides to 0, so reading "square 4" later proves that this constructor
    // ran.
    Square() { sides = 4; }
    std::string Describe() const override { return "square " + std::to_string(sides); }
    std::string Title() const override { return "Square"; }
};
struct Circle : ShapeBase {
    std::string Describe() const override { return "circle"; }
};
// The int constructor suppresses the implicit default one, leaving the registry nothing to create
// an instance with.
struct NoDefault : IShape {
    explicit NoDefault(int) {}
    std::string Describe() const override { return "made"; }
};
template <class T>
struct Box {
    virtual ~Box() = default;
    // Value-initialised, so a Box<Square> starts out with a fully constructed Square inside.
    T value{};
};
struct Crate : Box<Square> {};

struct Label {
    std::string text;
};

class TypeRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Shapes has to come first: the Crates callback looks up the Box definition and Square,
        // which are registered here.
        registry_.RegisterAssembly("Shapes", [this](Engine::TypeRegistry::Unit& unit) {
            unit.Interface<IShape>("Geometry.IShape");
            unit.Interface<INamed>("Geometry.INamed");
            unit.Interface<ISolid>("Geometry.ISolid").Implements<IShape>();
            unit.Class<ShapeBase>("Geometry.ShapeBase").Implements<IShape>().Abstract().With(Label{"base"});
            // IShape is not listed, since it follows from ShapeBase and from ISolid. The former
            // name is kept as data and does not become a second name for Find.
            unit.Class<Square>("Geometry.Square")
                .Base<ShapeBase>()
                .Implements<ISolid, INamed>()
                .FormerlyKnownAs("Geometry.Quad");
            unit.Class<Circle>("Geometry.Circle").Base<ShapeBase>();
            unit.Class<NoDefault>("Geometry.NoDefault").Implements<IShape>();
            // An open generic has no C++ type of its own, so it is registered and looked up by
            // name. The suffix after the backtick gives the number of arguments.
            unit.GenericDefinition("Geometry.Box`1");
        });
        registry_.RegisterAssembly("Crates", [this](Engine::TypeRegistry::Unit& unit) {
            // Ties the C++ type Box<Square> to the open definition and its argument list, which is
            // what lets names such as Geometry.Box`1[Geometry.Square] resolve.
            unit.Generic<Box<Square>>(registry_.FindByFullName("Geometry.Box`1"), {registry_.Of<Square>()});
            unit.Class<Crate>("Storage.Crate").Base<Box<Square>>();
        });
    }

    Engine::TypeRegistry registry_;
};

TEST_F(TypeRegistryTest, RelationsAndImplementationsInRegistrationOrder) {
    const auto* shape = registry_.Of<IShape>();
    const auto* square = registry_.Of<Square>();
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->FullName(), "Geometry.Square");
    EXPECT_EQ(square->Namespace(), "Geometry");
    EXPECT_EQ(square->Name(), "Square");
    EXPECT_EQ(square->AssemblyQualifiedName(), "Geometry.Square, Shapes");
    EXPECT_EQ(square->BaseType(), registry_.Of<ShapeBase>());
    // The receiver is the target and the argument the source, as in assigning a Square to an
    // IShape variable. Swapping them gives the opposite answer for unequal types, as checked below
    // with ShapeBase.
    EXPECT_TRUE(shape->IsAssignableFrom(square));
    EXPECT_TRUE(registry_.Of<ShapeBase>()->IsAssignableFrom(square));
    EXPECT_FALSE(square->IsAssignableFrom(registry_.Of<ShapeBase>()));
    EXPECT_FALSE(registry_.Of<INamed>()->IsAssignableFrom(registry_.Of<Circle>()));

    // Each declared interface is followed by its own parents: ISolid, then its IShape, then
    // INamed. IShape appears once although ShapeBase brings it too.
    std::vector<std::string> interfaces;
    for (const auto* type : square->Interfaces()) interfaces.push_back(type->FullName());
    EXPECT_EQ(interfaces, (std::vector<std::string>{"Geometry.ISolid", "Geometry.IShape", "Geometry.INamed"}));

    std::vector<std::string> implementations;
    for (const auto* type : registry_.ImplementationsOf<IShape>()) implementations.push_back(type->FullName());
    // Interfaces, the abstract base and the open definition are not concrete classes.
    EXPECT_EQ(implementations, (std::vector<std::string>{"Geometry.Square", "Geometry.Circle", "Geometry.NoDefault"}));
    // A null query yields an empty list, so the result of a failed lookup can be passed straight
    // in.
    EXPECT_TRUE(registry_.ImplementationsOf(nullptr).empty());
}

TEST_F(TypeRegistryTest, InstancesAreCreatedAndSeenThroughAnyAncestor) {
    const auto* square = registry_.Of<Square>();
    auto asShape = square->CreateInstance<IShape>();
    auto asNamed = square->CreateInstance<INamed>();
    auto asBase = square->CreateInstance<ShapeBase>();
    ASSERT_TRUE(asShape && asNamed && asBase);
    EXPECT_EQ(asShape->Describe(), "square 4");
    EXPECT_EQ(asNamed->Title(), "Square");
    // The INamed part of a Square need not start where the object does, so CreateInstance must
    // hand out an adjusted pointer. Casting to Square and back has to land on the same address.
    auto* square2 = dynamic_cast<Square*>(asNamed.get());
    ASSERT_NE(square2, nullptr);
    EXPECT_EQ(static_cast<INamed*>(square2), asNamed.get());
    EXPECT_NE(dynamic_cast<Square*>(asBase.get()), nullptr);

    // Not an ancestor, abstract, or without a parameterless constructor: nothing.
    EXPECT_EQ(registry_.Of<Circle>()->CreateInstance<INamed>(), nullptr);
    EXPECT_FALSE(registry_.Of<ShapeBase>()->CanCreateInstance());
    EXPECT_FALSE(registry_.Of<IShape>()->CanCreateInstance());
    EXPECT_FALSE(registry_.Of<NoDefault>()->CanCreateInstance());
    EXPECT_EQ(registry_.Of<NoDefault>()->CreateInstance<IShape>(), nullptr);
}

TEST_F(TypeRegistryTest, FindResolvesQualifiedGenericAndArrayNames) {
    struct Case {
        const char* name;
        const char* expected;  // full name, or nullptr for no match
    };
    const Case cases[] = {
        {"Geometry.Square", "Geometry.Square"},
        {"Geometry.Square, Shapes", "Geometry.Square"},
        {"Geometry.Square, Shapes, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null", "Geometry.Square"},
        {"Geometry.Square, Crates", nullptr},
        {"Geometry.Quad", nullptr},
        {"Geometry.Box`1", "Geometry.Box`1"},
        {"Geometry.Box`1[[Geometry.Square, Shapes]]", "Geometry.Box`1[[Geometry.Square, Shapes]]"},
        {"Geometry.Box`1[[Geometry.Square, Shapes, Version=1.0.0.0]], Shapes",
         "Geometry.Box`1[[Geometry.Square, Shapes]]"},
        {"Geometry.Box`1[Geometry.Square]", "Geometry.Box`1[[Geometry.Square, Shapes]]"},
        {"Geometry.Box`1[[Geometry.Circle, Shapes]]", nullptr},
        {"Geometry.Box`1[[Geometry.Square, Shapes],[Geometry.Circle, Shapes]]", nullptr},
        {"Geometry.Square[]", "Geometry.Square[]"},
        {"Geometry.Square[][], Shapes", "Geometry.Square[][]"},
        {"Geometry.Box`1[[Geometry.Square, Shapes]][]", "Geometry.Box`1[[Geometry.Square, Shapes]][]"},
        {"Geometry.Box`1[[Geometry.Square, Shapes]", nullptr},
        {"", nullptr},
        {"[]", nullptr},
        {"Nowhere.Thing", nullptr},
    };
    for (const auto& c : cases) {
        const auto* found = registry_.Find(c.name);
        if (!c.expected) {
            EXPECT_EQ(found, nullptr) << c.name;
        } else {
            // Fatal, because the next line dereferences the result; the streamed name tells which
            // row failed.
            ASSERT_NE(found, nullptr) << c.name;
            EXPECT_EQ(found->FullName(), c.expected) << c.name;
        }
    }
    const auto* array = registry_.Find("Geometry.Square[]");
    // Pointer equality matters: an array type found by name and one made from its element must be
    // the same object, or comparing types by address would break.
    EXPECT_EQ(array, registry_.MakeArrayType(registry_.Of<Square>()));
    EXPECT_EQ(array->ElementType(), registry_.Of<Square>());
    EXPECT_EQ(array->Name(), "Square[]");
}

TEST_F(TypeRegistryTest, GenericTypesKnowTheirDefinition) {
    const auto* definition = registry_.FindByFullName("Geometry.Box`1");
    ASSERT_NE(definition, nullptr);
    EXPECT_TRUE(definition->IsGenericTypeDefinition());
    EXPECT_EQ(definition->GenericArity(), 1);
    EXPECT_EQ(definition->Name(), "Box`1");

    const auto* closed = registry_.Of<Box<Square>>();
    ASSERT_NE(closed, nullptr);
    EXPECT_TRUE(closed->IsGenericType());
    EXPECT_FALSE(closed->IsGenericTypeDefinition());
    EXPECT_EQ(closed->GenericTypeDefinition(), definition);
    ASSERT_EQ(closed->GenericArguments().size(), 1u);
    EXPECT_EQ(closed->GenericArguments()[0], registry_.Of<Square>());
    // The short name leaves out the type arguments, so it equals the definition's name; FullName
    // is what tells closed types apart.
    EXPECT_EQ(closed->Name(), "Box`1");
    // Registered from the Crates callback, yet it reports the unit of its definition.
    EXPECT_EQ(closed->AssemblyName(), "Shapes");

    const auto* crate = registry_.Of<Crate>();
    EXPECT_EQ(crate->BaseType(), closed);
    EXPECT_TRUE(closed->IsAssignableFrom(crate));
    // Crate is built through its own default constructor and returned as its generic base; the
    // Square inside still reports 4 sides.
    auto made = crate->CreateInstance<Box<Square>>();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->value.Describe(), "square 4");
}

TEST_F(TypeRegistryTest, DeclaredDataIsPerTypeAndRegistrationIsChecked) {
    ASSERT_NE(registry_.Of<ShapeBase>()->GetAttribute<Label>(), nullptr);
    EXPECT_EQ(registry_.Of<ShapeBase>()->GetAttribute<Label>()->text, "base");
    // Attributes are not inherited: Square derives from ShapeBase but does not see its Label.
    EXPECT_EQ(registry_.Of<Square>()->GetAttribute<Label>(), nullptr);
    EXPECT_EQ(registry_.Of<Square>()->FormerNames(), std::vector<std::string>{"Geometry.Quad"});

    // A unit name already taken returns false without running the callback, which would otherwise
    // hit FAIL.
    EXPECT_FALSE(registry_.RegisterAssembly("Shapes", [](Engine::TypeRegistry::Unit&) { FAIL(); }));
    EXPECT_TRUE(registry_.IsAssemblyRegistered("Crates"));
    EXPECT_EQ(registry_.Assemblies(), (std::vector<std::string>{"Shapes", "Crates"}));
    EXPECT_EQ(registry_.TypesOf("Crates").size(), 1u);  // the closed generic belongs to its definition's unit

    // Each exception below is caught inside the callback, so the callback itself ends normally.
    // The unchanged count shows that a rejected declaration leaves nothing behind, even when the
    // throw comes from a later call in the chain.
    const auto before = registry_.TypeCount();
    registry_.RegisterAssembly("Broken", [](Engine::TypeRegistry::Unit& unit) {
        // Square already has a registered name, and one C++ type cannot take a second.
        EXPECT_THROW(unit.Class<Square>("Geometry.Again"), std::invalid_argument);
        struct Orphan : Circle {};
        struct Unregistered : IShape {
            std::string Describe() const override { return {}; }
        };
        struct Child : Unregistered {};
        // A base must be registered before a class can name it.
        EXPECT_THROW(unit.Class<Child>("Broken.Child").Base<Unregistered>(), std::invalid_argument);
        // Circle is registered, but as a class, so it cannot be given as an interface.
        EXPECT_THROW(unit.Class<Orphan>("Broken.Orphan").Implements<Circle>(), std::invalid_argument);
        // One Label per type is accepted, as on ShapeBase; the second of the same type is refused.
        EXPECT_THROW(unit.Class<Label>("Broken.Label").With(Label{}).With(Label{}), std::invalid_argument);
        // Without a backtick suffix there is no arity to read.
        EXPECT_THROW(unit.GenericDefinition("Broken.NoArity"), std::invalid_argument);
    });
    EXPECT_EQ(registry_.TypeCount(), before);
    EXPECT_EQ(registry_.FindByFullName("Broken.Orphan"), nullptr);
}

TEST_F(TypeRegistryTest, NamesOfUnregisteredTypesAreDemangledAndDotted) {
    EXPECT_EQ(registry_.NameOf(typeid(Square)), "Geometry.Square");
    // Standard libraries spell the full name of std::string differently, some with an inner
    // namespace, so the checks look for the separators and not for an exact text.
    EXPECT_EQ(registry_.NameOf(typeid(std::string)).find("::"), std::string::npos);
    EXPECT_NE(registry_.NameOf(typeid(std::string)).find("std."), std::string::npos);
}

TEST_F(TypeRegistryTest, LookupsRunWhileAnotherUnitRegisters) {
    struct Late : IShape {
        std::string Describe() const override { return "late"; }
    };
    // Reads overlap the registration below at an unpredictable point. Late.Shape may or may not be
    // found yet, so that result is discarded, while Square[] must resolve in every round.
    std::thread reader([this] {
        for (int i = 0; i < 2000; ++i) {
            ASSERT_NE(registry_.Find("Geometry.Square[]"), nullptr);
            (void)registry_.ImplementationsOf<IShape>();
            (void)registry_.FindByFullName("Late.Shape");
        }
    });
    registry_.RegisterAssembly(
        "Late", [](Engine::TypeRegistry::Unit& unit) { unit.Class<Late>("Late.Shape").Implements<IShape>(); });
    // Joined before the final check, and before the fixture that the thread uses through this is
    // destroyed.
    reader.join();
    EXPECT_EQ(registry_.ImplementationsOf<IShape>().back()->FullName(), "Late.Shape");
}

// A signed one-byte type with a negative value checks sign handling: Red is stored as 0xFF and
// must read back as -1, not 255.
enum class Hue : std::int8_t { Red = -1, Blue = 2 };
struct Marked : Engine::Attribute {};
// Attached to a field below and then asked for as Marked, to show that an attribute is also found
// through its base type.
struct SpecialMark : Marked {};
struct Palette : ShapeBase {
    std::string Describe() const override { return "palette"; }
    std::vector<Hue> hues{Hue::Red};
    std::optional<int> count;
    std::shared_ptr<IShape> shape;
    std::map<std::string, Engine::Array<double>> table;
};

TEST_F(TypeRegistryTest, FieldsDescribeValuesAndReachThemThroughBases) {
    registry_.RegisterAssembly("Paint", [](Engine::TypeRegistry::Unit& unit) {
        unit.Enum<Hue>("Paint.Hue").Value("Red", Hue::Red).Value("Blue", Hue::Blue);
        // &Palette::sides has the type int ShapeBase::*, because the member lives in the base. The
        // field still counts as declared by Palette, the class that registered it.
        unit.Class<Palette>("Paint.Palette")
            .Base<ShapeBase>()
            .Field("sides", &Palette::sides, SpecialMark())
            .Field("hues", &Palette::hues)
            .NonPublicField("count", &Palette::count)
            .Field("shape", &Palette::shape)
            .Field("table", &Palette::table);
    });
    const auto* palette = registry_.Of<Palette>();
    ASSERT_EQ(palette->Fields().size(), 5u);
    const auto& sides = palette->Fields()[0];
    EXPECT_EQ(sides.FieldType()->GetValueKind(), Engine::ValueKind::Int32);
    EXPECT_EQ(sides.FieldType()->FullName(), "Engine.Int32");
    EXPECT_NE(sides.GetAttribute<Marked>(), nullptr);
    EXPECT_EQ(sides.DeclaringType(), palette);
    EXPECT_FALSE(palette->Fields()[2].IsPublic());

    const auto* hues = palette->Fields()[1].FieldType();
    EXPECT_EQ(hues->GetValueKind(), Engine::ValueKind::List);
    EXPECT_EQ(hues->ItemType(), registry_.Of<Hue>());
    // The item type is written with its unit, in the same form Find accepts for type arguments.
    EXPECT_EQ(hues->FullName(), "Engine.List`1[[Paint.Hue, Paint]]");
    const auto* count = palette->Fields()[2].FieldType();
    EXPECT_TRUE(count->IsScalar());
    EXPECT_EQ(count->GetValueKind(), Engine::ValueKind::Nullable);
    const auto* table = palette->Fields()[4].FieldType();
    EXPECT_EQ(table->KeyType()->GetValueKind(), Engine::ValueKind::Text);
    EXPECT_TRUE(table->ItemType()->IsArray());
    // The array inside the map's value type and the one looked up by name are the same type
    // object.
    EXPECT_EQ(registry_.Find("Engine.Double[]"), table->ItemType());

    Palette object;
    // Address takes an untyped pointer, so it must already point at the declaring type;
    // CastPointer does that conversion. Later calls pass &object directly because it is exactly a
    // Palette.
    void* asDeclared = palette->CastPointer(&object, palette);
    *static_cast<int*>(sides.Address(asDeclared)) = 6;
    EXPECT_EQ(object.sides, 6);
    auto& list = palette->Fields()[1];
    const auto& ops = hues->Operations();
    // The list starts as {Red}. Growing it to 2 must keep element 0, which reads -1, and adds
    // element 1, which is then set to 2, that is Blue.
    ops.resize(list.Address(&object), 2);
    const auto* hue = registry_.Of<Hue>();
    EXPECT_EQ(hue->ReadEnum(ops.at(list.Address(&object), 0)), -1);
    hue->WriteEnum(ops.at(list.Address(&object), 1), 2);
    EXPECT_EQ(object.hues[1], Hue::Blue);
    EXPECT_EQ(hue->EnumValues().front().first, "Red");

    object.shape = std::make_shared<Square>();
    const auto& shape = palette->Fields()[3];
    const auto& refs = shape.FieldType()->Operations();
    // The field is declared as IShape, but dynamicType reports what it holds, and that leads back
    // to the registered Square.
    EXPECT_EQ(registry_.Of(*refs.dynamicType(shape.Address(&object))), registry_.Of<Square>());
    // The shared handle points at the whole Square, not at its IShape part, whose address can
    // differ because IShape is a virtual base.
    EXPECT_EQ(refs.share(shape.Address(&object)).get(),
              static_cast<void*>(object.shape.get() ? dynamic_cast<Square*>(object.shape.get()) : nullptr));
    refs.assign(shape.Address(&object), nullptr);
    EXPECT_EQ(object.shape, nullptr);
    count->Operations().reset(palette->Fields()[2].Address(&object));
    EXPECT_FALSE(object.count.has_value());
}

}  // namespace
