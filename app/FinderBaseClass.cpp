/*
 * Finds named children of the component's object and keeps the results in two maps, so a repeated
 * request for a name skips the search.
 */
#include "app/FinderBaseClass.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "ui/Text.h"

namespace zv {

Object* FinderBaseClass::getGO(const std::string& labelName) {
  if (!alive()) return nullptr;
  if (auto it = objects.find(labelName); it != objects.end()) return it->second.get();
  Object* child = object().findChild(labelName);
  if (!child) {
    Log::info("Null Reference: " + labelName);
    return nullptr;
  }
  // Stored only on success, so a child added after a failed lookup can still be found.
  objects[labelName] = child;
  return child;
}

Text* FinderBaseClass::getLabel(const std::string& labelName) {
  if (auto it = labels.find(labelName); it != labels.end()) return it->second.get();
  Object* child = object().findChild(labelName);
  if (!child) {
    Log::info("Null Reference: " + labelName);
    return nullptr;
  }
  Text* label = child->getComponent<Text>();
  labels[labelName] = label;
  return label;
}

}  // namespace zv
