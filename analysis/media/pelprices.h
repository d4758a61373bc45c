// Prices of press titles. The survey's press part (pelpresspart.h) keeps price lists per title
// ("priceLists"), from which default prices come; a report's price parameter ("parPriceList",
// pelparprices.h) holds the prices its tables use, one price of a title on a weekday each
// (TPelSubElemPrice). The press computation multiplies these prices by insertions.
//
// The survey's price lists are filled only from a price-list file, which the server never
// opens; with them empty every default price is 0 and prices come from the report's
// parameter file. Reading problems are messages: nothing raises out of the price readers.
#pragma once

#include <memory>
#include <string>

#include "analysis/pelpar.h"
#include "base/orvdays.h"

namespace quin {

class TGimPressTitle;
class TPelPrices;

// One named price of a title.
class TPelPrice : public TOrvObject {
  QUIN_CLASS(TPelPrice, TOrvObject)
  QUIN_COPY(TPelPrice)
 public:
  TPelPrice() = default;
  TPelPrice(const TPelPrice&) = default;

  TOrvDaySet Days;       // "days": the weekdays the price applies to; empty: every day
  bool Default = false;  // "default": the default price of its days
  std::string Name;      // "name"

  double GetPrice() const { return FPrice; }
  // A negative value (or one that is no finite number) is stored as 0.
  void SetPrice(double Value);
  // "%1.2n" in the current language's number format.
  std::string DisplayText() const;
  // "%1.2f" with "." as decimal separator: the form of the files.
  std::string FileText() const;
  // Its caption in the desktop tree views: "name - days [display text]", or
  // "name [display text]" for a price of every day.
  std::string TreeCaption() const;
  int GetImageIndex() const { return 9; }

  // The body of a "price" block whose "def" and key are read, through "end" ";".
  void ReadBlock(TRixScanner& Scanner);
  void WriteBlock(TStream& Stream, int& Indent) const;

 private:
  double FPrice = 0;
};

// The prices of one press title, in file order.
class TPelPriceList : public TOrvTypedList<TPelPrice> {
  QUIN_CLASS(TPelPriceList, TOrvObjectList)
 public:
  explicit TPelPriceList(TGimPressTitle* ATitle = nullptr) : TOrvTypedList(true), Title(ATitle) {}
  // The title reference kept, the prices copied.
  TPelPriceList(const TPelPriceList&) = default;
  std::unique_ptr<TOrvObjectList> CreateCopy() const override {
    return std::unique_ptr<TOrvObjectList>(new TPelPriceList(*this));
  }

  TGimPressTitle* Title;  // not owned; null when the file named no title of the survey

  // The body of a "priceList" block whose "def" and key are read, through "end" ";".
  void ReadBlock(TRixScanner& Scanner, TPelSurvey* Survey);
  void WriteBlock(TStream& Stream, int& Indent) const;
  int GetImageIndex() const { return 8; }
  // Its node in a desktop tree view below ParentNode: its title's full name, carrying the
  // title; below it a node per price, in order, carrying no object (a price is no survey
  // object: it is found by its node's position). A list that names no title of the survey is
  // not shown (as it is not written): null.
  TGimViewNode* AddToTreeView(TGimTreeView& Tree, TGimViewNode* ParentNode) const;
};

class TPelPriceLists : public TOrvTypedList<TPelPriceList> {
  QUIN_CLASS(TPelPriceLists, TOrvObjectList)
 public:
  TPelPriceLists() : TOrvTypedList(true) {}
  TPelPriceLists(const TPelPriceLists&) = default;
  std::unique_ptr<TOrvObjectList> CreateCopy() const override {
    return std::unique_ptr<TOrvObjectList>(new TPelPriceLists(*this));
  }
};

// The survey's price lists ("priceLists").
class TPelPrices : public TPelRWObject {
  QUIN_CLASS(TPelPrices, TPelRWObject)
  QUIN_RW_CLASS(TPelPrices)
 public:
  explicit TPelPrices(TPelSurvey* ASurvey = nullptr);
  // The lists deep-copied.
  TPelPrices(const TPelPrices& Source);
  TPelPrices& operator=(const TPelPrices& Source);

  std::unique_ptr<TPelPriceLists> Lists;

  static std::string StaticKeyword() { return "priceLists"; }
  std::string GetDefaultName() const override;

  // The first list of Title; null when none.
  TPelPriceList* FindList(const TGimPressTitle* Title) const;
  // In Title's list, the first price marked default whose days are empty or hold Day; null
  // when none.
  TPelPrice* FindDefaultPrice(const TGimPressTitle* Title, TOrvDay Day) const;

  void ReadBody(TRixScanner& Scanner, TPelSurvey* ASurvey) override;
  // The lists that hold prices and name a title.
  void WriteBody(TStream& Stream, int& Indent) const override;
  // The node of every list that names a title, with its prices, below ParentNode, in order.
  void AddToTreeView(TGimTreeView& Tree, TGimViewNode* ParentNode) override;
};

// The price in the current language's number format ("%1.2n").
std::string PelPriceDisplayText(double Price);

// The price of one title on one weekday in a report.
class TPelSubElemPrice : public TPelSubElem {
  QUIN_CLASS(TPelSubElemPrice, TPelSubElem)
  QUIN_COPY(TPelSubElemPrice)
 public:
  TPelSubElemPrice() = default;
  // With a Price, that price; without one the default price of Prices for the title and day
  // (0 when there is none).
  TPelSubElemPrice(const TPelPrices* Prices, TOrvDay ADay, TGimPressTitle* ATitle,
                   const double* Price = nullptr);
  TPelSubElemPrice(const TPelSubElemPrice&) = default;

  TOrvDay Day = dMon;               // Monday for a title without days
  TGimPressTitle* Title = nullptr;  // not owned

  double GetPrice() const { return FPrice; }
  // A negative value (or one that is no finite number) is stored as 0.
  void SetPrice(double Value);
  // The title's identifier.
  std::string GetCode() const override;
  // A "parPrice" block: "objectID", "price", and "day" for a title with days.
  void WriteBlock(TStream& Stream, int& Indent) const override;
  // The body of a "parPrice" block whose "def" and key are read, through "end" ";".
  void ReadBlock(TRixScanner& Scanner, TPelSurvey* Survey);

 private:
  double FPrice = 0;
};

}  // namespace quin
