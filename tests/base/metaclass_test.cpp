/*
 * Checks the class metadata that QUIN_CLASS declares and QUIN_IMPLEMENT_CLASS defines: membership
 * along the base chain, a registry that finds classes by name without regard to case, and creation
 * in two phases, where the object is built first and AfterConstruction then reaches the most
 * derived overrides. Classes implemented as abstract create nothing. OwnedAs moves a unique_ptr
 * into a pointer of another class.
 */
#include "base/metaclass.h"

#include <gtest/gtest.h>

namespace quin {
namespace {

class TAnimal : public TObject {
  QUIN_CLASS(TAnimal, TObject)
 public:
  std::string Sound = "none";
  // Counts the after-create runs, so a value of 1 shows that creation by name runs the step
  // exactly once.
  int Created = 0;
  virtual std::string DefaultSound() const { return "..."; }
  // The after-create step reaches the override of the most derived class.
  void AfterConstruction() override {
    Sound = DefaultSound();
    ++Created;
  }
};
class TDog : public TAnimal {
  QUIN_CLASS(TDog, TAnimal)
 public:
  std::string DefaultSound() const override { return "woof"; }
};
class TShape : public TObject {
  QUIN_CLASS(TShape, TObject)
};
QUIN_IMPLEMENT_CLASS(TAnimal, TObject)
QUIN_IMPLEMENT_CLASS(TDog, TAnimal)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TShape, TObject)

TEST(Metaclass, IsAndIsExactly) {
  TDog D;
  EXPECT_TRUE(D.Is<TDog>());
  EXPECT_TRUE(D.Is<TAnimal>());
  EXPECT_TRUE(D.Is<TObject>());
  EXPECT_FALSE(D.Is<TShape>());
  EXPECT_TRUE(D.IsExactly<TDog>());
  EXPECT_FALSE(D.IsExactly<TAnimal>());
  EXPECT_STREQ(D.ClassName(), "TDog");
  EXPECT_EQ(As<TShape>(&D), nullptr);
  EXPECT_EQ(As<TAnimal>(&D), &D);
}

TEST(Metaclass, RegistryFindsClassesWithoutRegardToCase) {
  // Register may be called again for a class already there, and All still lists it once, as the
  // Dogs count checks.
  ClassRegistry::Register(TAnimal::StaticClass());
  ClassRegistry::Register(TDog::StaticClass());
  ClassRegistry::Register(TDog::StaticClass());  // twice is once
  ClassRegistry::Register(TShape::StaticClass());
  EXPECT_EQ(ClassRegistry::Find("tDOG"), &TDog::StaticClass());
  EXPECT_EQ(ClassRegistry::Find("TCat"), nullptr);
  int Dogs = 0;
  for (const ClassInfo* C : ClassRegistry::All()) Dogs += C == &TDog::StaticClass();
  EXPECT_EQ(Dogs, 1);
  // Creation by name is two-phase: the after-create step sees the override.
  auto Obj = ClassRegistry::Find("T" + std::string("d") + "og")->Create();
  ASSERT_NE(Obj, nullptr);
  EXPECT_TRUE(Obj->IsExactly<TDog>());
  EXPECT_EQ(static_cast<TDog*>(Obj.get())->Sound, "woof");
  EXPECT_EQ(static_cast<TDog*>(Obj.get())->Created, 1);
  EXPECT_EQ(TShape::StaticClass().Create(), nullptr);  // abstract
  // New also runs the after-create step, since Sound holds the override's "woof" rather than the
  // "none" it starts with.
  EXPECT_EQ(New<TDog>()->Sound, "woof");
}

// Counts its objects alive, to show who deleted them.
class TCountedAnimal : public TAnimal {
  QUIN_CLASS(TCountedAnimal, TAnimal)
 public:
  static inline int Alive = 0;
  TCountedAnimal() { ++Alive; }
  ~TCountedAnimal() override { --Alive; }
};
QUIN_IMPLEMENT_CLASS(TCountedAnimal, TAnimal)

TEST(Metaclass, OwnedAsKeepsTheObjectOfTheClassAndDeletesAnother) {
  std::unique_ptr<TObject> Obj = TCountedAnimal::StaticClass().Create();
  TObject* Raw = Obj.get();
  std::unique_ptr<TAnimal> Animal = OwnedAs<TAnimal>(std::move(Obj));
  EXPECT_EQ(Animal.get(), Raw);
  EXPECT_EQ(Obj, nullptr);
  EXPECT_EQ(TCountedAnimal::Alive, 1);

  // When the class does not fit, OwnedAs deletes the object it was given, so Alive falls from 1 to
  // 0; an empty pointer yields null.
  EXPECT_EQ(OwnedAs<TDog>(std::move(Animal)), nullptr);  // a TCountedAnimal is no TDog
  EXPECT_EQ(TCountedAnimal::Alive, 0);
  EXPECT_EQ(OwnedAs<TDog>(std::unique_ptr<TObject>()), nullptr);
}

}  // namespace
}  // namespace quin
