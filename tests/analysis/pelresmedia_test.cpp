// The media cells of a table: each cell taken goes to its own medium's computation with its
// mask, whatever the order the table hands the cells over in; what the media answer for a cell,
// kept by the cell while it stays.
#include "analysis/pelresmedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/pelres.h"
#include "analysis/pelresgeneral.h"
#include "analysis/pelresmanager.h"
#include "surveykit/gimstat.h"

namespace quin {
namespace {

// What a medium's table cells were given: the cell and its mask.
using TGiven = std::vector<std::pair<const TPelRes*, const uint8_t*>>;

class TListCells : public TPelResMediaCells {
 public:
  TListCells(double Mark, TGiven& Given) : FMark(Mark), FGiven(Given) {}
  bool Take(TPelRes&) override { return true; }
  // Each cell's count is the medium's mark, its weight the first byte of its mask.
  void Compute(std::span<TPelRes* const> Cells, std::span<const uint8_t* const> Masks,
               std::span<double> Counts, std::span<double> Weights) override {
    for (size_t I = 0; I < Cells.size(); ++I) {
      FGiven.emplace_back(Cells[I], Masks[I]);
      Counts[I] = FMark;
      Weights[I] = Masks[I][0];
    }
  }

 private:
  double FMark;
  TGiven& FGiven;
};

// The medium of the cells listed in Own.
class TListMedium : public TPelMedium {
 public:
  explicit TListMedium(double AMark) : Mark(AMark) {}
  double Mark;
  std::vector<const TPelRes*> Own;
  TGiven Given;
  bool InvolvesCell(const TPelRes& Cell) const override {
    return std::find(Own.begin(), Own.end(), &Cell) != Own.end();
  }
  std::unique_ptr<TPelResMediaCells> TableCells(TPelResManager&) override {
    return std::make_unique<TListCells>(Mark, Given);
  }
};

TEST(PelMediaTableCells, EachCellGoesToItsMediumInTheOrderTakenOrAnyOther) {
  TListMedium A(1), B(2);
  struct TRestore {
    std::vector<TPelMedium*> Media;
    ~TRestore() { SetPelMedia(std::move(Media)); }
  } Restore{SetPelMedia({&A, &B})};
  std::vector<std::unique_ptr<TPelRes>> Cells;
  for (int I = 0; I < 6; ++I) Cells.push_back(std::make_unique<TPelRes>(nullptr, nullptr, nullptr));
  // Numbered in the order of their addresses.
  std::sort(Cells.begin(), Cells.end(),
            [](const auto& X, const auto& Y) { return std::less<>()(X.get(), Y.get()); });
  // Cells 0, 2 and 4 of medium A, the others of B; cell 5 is never taken.
  for (int I = 0; I < 5; ++I) (I % 2 ? B : A).Own.push_back(Cells[static_cast<size_t>(I)].get());
  B.Own.push_back(Cells[5].get());
  std::array<std::array<uint8_t, 1>, 6> Masks{};
  for (size_t I = 0; I < Masks.size(); ++I) Masks[I][0] = static_cast<uint8_t>(10 + I);
  // The cells are taken in an order other than that of their addresses; the orders of a table: as
  // taken, in two parts as taken, and another with the cell never taken among them (after which the
  // order taken is left for good).
  const std::vector<size_t> Taken = {3, 0, 4, 1, 2};
  const std::vector<std::vector<size_t>> Orders = {
      Taken, {3, 0}, {4, 1, 2}, {2, 5, 1, 4, 0, 3}, {0, 1, 2, 3, 4}, Taken};
  TPelResManager M(nullptr, nullptr);
  std::unique_ptr<TPelResMediaCells> Table = PelMediaTableCells(M);
  ASSERT_NE(Table, nullptr);
  for (size_t I : Taken) ASSERT_TRUE(Table->Take(*Cells[I]));
  for (const std::vector<size_t>& Order : Orders) {
    SCOPED_TRACE(testing::PrintToString(Order));
    A.Given.clear();
    B.Given.clear();
    std::vector<TPelRes*> C;
    std::vector<const uint8_t*> Mk;
    for (size_t I : Order) {
      C.push_back(Cells[I].get());
      Mk.push_back(Masks[I].data());
    }
    std::vector<double> Counts(C.size(), -1), Weights(C.size(), -1);
    Table->Compute(C, Mk, Counts, Weights);
    TGiven WantA, WantB;
    for (size_t J = 0; J < Order.size(); ++J) {
      const size_t I = Order[J];
      const bool Took = I < 5;
      // A cell not taken is left as it was.
      EXPECT_EQ(Counts[J], Took ? (I % 2 ? 2 : 1) : -1) << I;
      EXPECT_EQ(Weights[J], Took ? 10 + static_cast<double>(I) : -1) << I;
      if (Took) (I % 2 ? WantB : WantA).emplace_back(Cells[I].get(), Masks[I].data());
    }
    EXPECT_EQ(A.Given, WantA);
    EXPECT_EQ(B.Given, WantB);
  }
  // A cell taken after the others were looked up out of order is found as well.
  TPelRes Late(nullptr, nullptr, nullptr);
  A.Own.push_back(&Late);
  ASSERT_TRUE(Table->Take(Late));
  A.Given.clear();
  std::vector<TPelRes*> C{Cells[2].get(), &Late};
  const uint8_t Mask = 30;
  std::vector<const uint8_t*> Mk{Masks[2].data(), &Mask};
  std::vector<double> Counts(2, -1), Weights(2, -1);
  Table->Compute(C, Mk, Counts, Weights);
  EXPECT_EQ(Counts, (std::vector<double>{1, 1}));
  EXPECT_EQ(Weights, (std::vector<double>{12, 30}));
  EXPECT_EQ(A.Given, (TGiven{{Cells[2].get(), Masks[2].data()}, {&Late, &Mask}}));
}

// The medium of the cells with an element of item Item: such a cell is complete once it has a
// statistic.
class TItemMedium : public TPelMedium {
 public:
  explicit TItemMedium(int AItem) : Item(AItem) {}
  int Item;
  TGiven Given;
  bool InvolvesCell(const TPelRes& Cell) const override {
    bool Has = false;
    Cell.ForEachElem(
        [&](const TPelResElem* E, const ClassInfo&) { Has = Has || E->GetItemIndex() == Item; });
    return Has;
  }
  bool CellComplete(const TPelRes& Cell) const override { return !InvolvesCell(Cell) || Cell.Stat; }
  std::unique_ptr<TPelResMediaCells> TableCells(TPelResManager&) override {
    return std::make_unique<TListCells>(Item, Given);
  }
};

// A cell keeps what the media answer for it while its elements, its statistic and the media
// stay, and is answered afresh after each change of one of them: a renewal to an element of the
// same class but another item, a statistic of its own, other media, an element added.
TEST(PelMediaTableCells, ACellIsAnsweredAfreshAfterEachChange) {
  TItemMedium X(1), Y(2), Z(3);
  struct TRestore {
    std::vector<TPelMedium*> Media;
    ~TRestore() { SetPelMedia(std::move(Media)); }
  } Restore{SetPelMedia({&X, &Y})};
  TPelResElem One(nullptr, 1, nullptr), Two(nullptr, 2, nullptr), Three(nullptr, 3, nullptr);
  TPelRes Cell(nullptr, nullptr, nullptr);
  Cell.AddColElem(std::make_unique<TPelResElemRef>(&One));
  auto Renew = [&](TPelResElem* E) {
    const std::array<TPelResElem*, 1> Col{E};
    ASSERT_TRUE(Cell.Renew(nullptr, nullptr, nullptr, Col, {}, {}));
  };
  auto Own = [&] { Cell.SetOwnedStat(std::make_unique<TGimStatCntW>()); };
  struct TCase {
    const char* Change;
    std::function<void()> Make;
    bool Involved, Complete;
    int TakenBy;  // the item of the medium whose table cells take the cell; 0: none
  };
  const TCase Cases[] = {
      {"added", [] {}, true, false, 0},
      {"own statistic", Own, true, true, 1},
      {"renewed to item 2", [&] { Renew(&Two); }, true, false, 0},
      {"own statistic again", Own, true, true, 2},
      {"renewed to item 3", [&] { Renew(&Three); }, false, true, 0},
      {"other media",
       [&] {
         SetPelMedia({&Z, &X});
       },
       true, false, 0},
      {"own statistic once more", Own, true, true, 3},
      // Two media involve it now: no medium's table cells take it.
      {"element of item 1 added", [&] { Cell.AddRowElem(std::make_unique<TPelResElemRef>(&One)); },
       true, true, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Change);
    C.Make();
    for (int Twice = 0; Twice < 2; ++Twice) {
      EXPECT_EQ(PelMediaInvolve(Cell), C.Involved);
      EXPECT_EQ(PelMediaComplete(Cell), C.Complete);
    }
    TPelResManager Manager(nullptr, nullptr);
    std::unique_ptr<TPelResMediaCells> Table = PelMediaTableCells(Manager);
    ASSERT_NE(Table, nullptr);
    EXPECT_EQ(Table->Take(Cell), C.TakenBy != 0);
    if (C.TakenBy) {
      TPelRes* Cells[] = {&Cell};
      const uint8_t Mask = 0;
      const uint8_t* Masks[] = {&Mask};
      double Count = -1, Weight = -1;
      Table->Compute(Cells, Masks, {&Count, 1}, {&Weight, 1});
      EXPECT_EQ(Count, C.TakenBy);
    }
  }
}

// The medium of the cells with an element of class Own: such a cell is incomplete without a
// statistic, its limit item is Item and its direct value Item too. It tells the class of its
// elements, so it is asked about a cell only while the cell has one; Asked counts its questions.
class TClassMedium : public TPelMedium {
 public:
  TClassMedium(const ClassInfo& AOwn, int AItem) : Own(AOwn), Item(AItem) {}
  const ClassInfo& Own;
  int Item;
  mutable int Asked = 0;
  const ClassInfo* ElemClass() const override { return &Own; }
  bool Has(const TPelRes& Cell) const {
    ++Asked;
    return Cell.FindElem(Own) != nullptr;
  }
  bool InvolvesCell(const TPelRes& Cell) const override { return Has(Cell); }
  bool CellComplete(const TPelRes& Cell) const override { return !Has(Cell) || Cell.Stat; }
  bool DirectValue(TPelRes& Cell) override {
    if (!Has(Cell)) return false;
    Cell.Value = Item;
    return true;
  }
  int LimitItem(const TPelRes& Cell) const override { return Has(Cell) ? Item : -1; }
  bool EstimatesLikeEst(const TPelRes& Cell) const override { return Has(Cell); }
};

// The media a cell is asked about follow its elements' classes and the media: a medium that
// tells the class of its elements is asked nothing about a cell without one, and is asked
// again once the cell has one, however the cell came by it: a renewal to another class (or
// back), an element added, the cell emptied and built anew in place, other media.
TEST(PelMediaTableCells, AMediumIsAskedAboutTheCellsWithItsElements) {
  TClassMedium Totals(TPelResMargins::StaticClass(), 7), Bases(TPelResBase::StaticClass(), 9);
  struct TRestore {
    std::vector<TPelMedium*> Media;
    ~TRestore() { SetPelMedia(std::move(Media)); }
  } Restore{SetPelMedia({&Totals})};
  TPelResElem Plain(nullptr, 0, nullptr);
  TPelResMargins Total(nullptr), OtherTotal(nullptr);
  TPelResBase Base(nullptr, 1, -1, nullptr);
  TPelRes Cell(nullptr, nullptr, nullptr);
  Cell.AddColElem(std::make_unique<TPelResElemRef>(&Plain));
  auto Renew = [&](TPelResElem* E) {
    const std::array<TPelResElem*, 1> Col{E};
    ASSERT_TRUE(Cell.Renew(nullptr, nullptr, nullptr, Col, {}, {}));
  };
  std::vector<std::unique_ptr<TPelResElemRef>> Spare;
  struct TCase {
    const char* Change;
    std::function<void()> Make;
    int Item;  // the item of the medium with elements of the cell; 0: none
  };
  const TCase Cases[] = {
      {"added", [] {}, 0},
      {"renewed to a total", [&] { Renew(&Total); }, 7},
      {"renewed to another total", [&] { Renew(&OtherTotal); }, 7},
      {"renewed to a plain element", [&] { Renew(&Plain); }, 0},
      {"a total added", [&] { Cell.AddRowElem(std::make_unique<TPelResElemRef>(&Total)); }, 7},
      {"built anew without it",
       [&] {
         Cell.ReleaseRefs(Spare);
         Cell.AddColElem(std::make_unique<TPelResElemRef>(&Plain));
         Cell.AddRowElem(std::make_unique<TPelResElemRef>(&Base));
       },
       0},
      {"other media",
       [&] {
         SetPelMedia({&Totals, &Bases});
       },
       9},
      {"renewed to a total and a plain element",
       [&] {
         const std::array<TPelResElem*, 1> Col{&Plain}, Row{&Total};
         ASSERT_TRUE(Cell.Renew(nullptr, nullptr, nullptr, Col, Row, {}));
       },
       7},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Change);
    C.Make();
    Totals.Asked = Bases.Asked = 0;
    for (int Twice = 0; Twice < 2; ++Twice) {
      EXPECT_EQ(PelMediaInvolve(Cell), C.Item != 0);
      EXPECT_EQ(PelMediaComplete(Cell), C.Item == 0);
      EXPECT_EQ(PelMediaLimitItem(Cell), C.Item ? C.Item : -1);
      EXPECT_EQ(PelMediaEstimatesLikeEst(Cell), C.Item != 0);
      Cell.Value = 0;
      EXPECT_EQ(PelMediaDirectValue(Cell), C.Item != 0);
      EXPECT_EQ(Cell.Value, C.Item);
    }
#ifdef NDEBUG
    // (A Debug build asks every medium, to check the answers of those it leaves out.)
    EXPECT_EQ(Totals.Asked != 0, C.Item == 7);
    EXPECT_EQ(Bases.Asked != 0, C.Item == 9);
#endif
  }
}

}  // namespace
}  // namespace quin
