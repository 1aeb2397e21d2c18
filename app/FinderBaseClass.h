#pragma once
#include <map>
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace zv {

class Object;
class Text;

// A component that looks up child objects and labels by name or path ("Panel/Title") once and
// keeps them. A missing child is logged ("Null Reference: name") and looked up again next time.
class FinderBaseClass : public Component {
 public:
  Text* getLabel(const std::string& labelName);
  Object* getGO(const std::string& labelName);

 protected:
  std::map<std::string, Ref<Text>> labels;
  std::map<std::string, Ref<Object>> objects;
};

}  // namespace zv
