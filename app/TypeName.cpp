/*
 * Demangles a type's name and strips its namespaces, falling back to the raw name.
 */
#include "app/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace zv {

std::string unqualifiedTypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle allocates with malloc, hence std::free.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Template arguments hold colons too, so the search ends at '<': "zv::Box<zv::Item>" gives
  // "Box<zv::Item>".
  if (auto template_start = name.find('<'); template_start != std::string::npos) {
    const auto colons = name.rfind("::", template_start);
    return colons == std::string::npos ? name : name.substr(colons + 2);
  }
  const auto colons = name.rfind("::");
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

}  // namespace zv
