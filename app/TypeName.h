#pragma once
#include <string>
#include <typeinfo>

namespace zv {

// The unqualified class name of T ("ScreenManager"), for messages.
std::string unqualifiedTypeName(const std::type_info& type);

template <class T>
std::string typeName() {
  return unqualifiedTypeName(typeid(T));
}

}  // namespace zv
