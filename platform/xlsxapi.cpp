#include "platform/xlsxapi.h"

#include <dlfcn.h>

namespace quin {

namespace {

struct TLoaded {
  TXlsxApi Api;
  bool Ok = false;
  std::string Why;
};

template <class F>
bool Symbol(void* Library, const char* Name, F& Fn, std::string& Why) {
  Fn = reinterpret_cast<F>(dlsym(Library, Name));
  if (!Fn) Why = std::string("libxlsxwriter.so.4 lacks ") + Name;
  return Fn != nullptr;
}

const TLoaded& Loaded() {
  static const TLoaded L = [] {
    TLoaded R;
    void* Library = dlopen("libxlsxwriter.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!Library) {
      const char* E = dlerror();
      R.Why = std::string("libxlsxwriter.so.4 is not loaded: ") + (E ? E : "?");
      return R;
    }
#define QUIN_XLSX_SYMBOL(Name) &&Symbol(Library, #Name, R.Api.Name, R.Why)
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
