#pragma once
#include <functional>
#include <string>

namespace zv {

class Object;

// A stored tree of objects: a builder that fills a fresh root object with children and components.
// Its clones are named after it followed by "(Clone)".
struct Template {
  std::string name;
  std::function<void(Object& root)> build;
};

}  // namespace zv
