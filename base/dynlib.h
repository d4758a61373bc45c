// Libraries loaded at their first use rather than when the program starts (libcurl, ICU,
// libxlsxwriter): their functions looked up by name in the handle dlopen gave.
#pragma once

#include <dlfcn.h>

#include <string>

namespace quin {

// The library Name (a file name the loader finds, such as "libcurl.so.4"), loaded with its
// symbols kept to itself; null when it cannot be, and then Why (when given) says so and why.
inline void* OpenLibrary(const char* Name, std::string* Why = nullptr) {
  void* Library = dlopen(Name, RTLD_NOW | RTLD_LOCAL);
  if (!Library && Why) {
    const char* E = dlerror();
    *Why = std::string(Name) + " is not loaded: " + (E ? E : "?");
  }
  return Library;
}

// Sets Fn to the function Name of Library; false (Fn null) when the library lacks it.
template <class F>
bool LibrarySymbol(void* Library, const char* Name, F& Fn) {
  Fn = reinterpret_cast<F>(dlsym(Library, Name));
  return Fn != nullptr;
}

}  // namespace quin
