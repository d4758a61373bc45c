// Libraries loaded at their first use rather than when the program starts (libcurl, ICU,
// libxlsxwriter): their functions looked up by name in the handle dlopen gave.
#pragma once

#include <dlfcn.h>

namespace quin {

// Sets Fn to the function Name of Library; false (Fn null) when the library lacks it.
template <class F>
bool LibrarySymbol(void* Library, const char* Name, F& Fn) {
  Fn = reinterpret_cast<F>(dlsym(Library, Name));
  return Fn != nullptr;
}

}  // namespace quin
