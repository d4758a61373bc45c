/*
 * Opens libxlsxwriter on first demand and fills a table of its function pointers once per process;
 * XlsxLoaded reports whether every listed function was found, and Xlsx hands out the table.
 */
#include "platform/xlsxapi.h"

#include "base/dynlib.h"

namespace quin {

namespace {

struct TLoaded {
  TXlsxApi Api;
  bool Ok = false;
  std::string Why;
};

// A function of the library, or the reason it is missing.
template <class F>
bool Found(void* Library, const char* Name, F& Fn, std::string& Why) {
  if (LibrarySymbol(Library, Name, Fn)) return true;
  Why = std::string("libxlsxwriter.so.4 lacks ") + Name;
  return false;
}

const TLoaded& Loaded() {
  static const TLoaded L = [] {
    TLoaded R;
    void* Library = OpenLibrary("libxlsxwriter.so.4", &R.Why);
    if (!Library) return R;
#define QUIN_XLSX_SYMBOL(Name) &&Found(Library, #Name, R.Api.Name, R.Why)
    // The && chain stops at the first missing function, leaving its name in Why and Ok false.
    R.Ok = true QUIN_XLSX_FUNCTIONS(QUIN_XLSX_SYMBOL);
#undef QUIN_XLSX_SYMBOL
    return R;
  }();
  return L;
}

}  // namespace

bool XlsxLoaded(std::string& Why) {
  const TLoaded& L = Loaded();
  if (!L.Ok) Why = L.Why;
  return L.Ok;
}

const TXlsxApi& Xlsx() { return Loaded().Api; }

}  // namespace quin
