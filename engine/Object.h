#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Lifetime.h"

namespace zv {

class Component;
class World;

// A named node of the scene tree. Owns its children and its components; destroyed through
// World::destroy, at the end of the frame.
class Object final : public Lifetime {
 public:
  Object(World& world, std::string name);
  ~Object() override;

  World& world() const { return *world_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  // "Root/Child/Grandchild", for messages.
  std::string path() const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void setActive(bool active);

  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }

  // Tree. Children are kept in order; later children are drawn above earlier ones.
  Object* parent() const { return parent_; }
  std::size_t childCount() const { return children_.size(); }
  Object* child(std::size_t index) const { return children_.at(index).get(); }
  std::vector<Object*> children() const;
  // Moves this object (with its subtree) under newParent, or to the roots when null; it becomes
  // the last child.
  void setParent(Object* newParent);
  std::size_t siblingIndex() const;
  void setSiblingIndex(std::size_t index);
  void setAsLastSibling();
  void setAsFirstSibling();
  // A direct child by name, or a descendant by path "a/b/c"; inactive objects are found too.
  Object* findChild(std::string_view nameOrPath) const;
  bool isChildOf(const Object& ancestor) const;

  // Components.
  template <class T, class... Args>
  T& addComponent(Args&&... args);
  template <class T>
  T* getComponent() const;
  template <class T>
  std::vector<T*> getComponents() const;
  // This object first, then its descendants depth-first.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  // This object first, then its ancestors.
  template <class T>
  T* getComponentInParent() const;
  std::vector<Component*> components() const;

  // Survives World::loadScene (only a root object can).
  void dontDestroyOnLoad() { persistent_ = true; }
  bool persistent() const { return persistent_; }
  bool destroyPending() const { return destroyPending_; }

 private:
  friend class World;
  friend class Component;

  Component& attach(std::unique_ptr<Component> component);
  void propagateActiveChange();
  void collectComponents(std::vector<Component*>& out, bool includeInactive) const;

  World* world_;
  std::string name_;
  bool activeSelf_ = true;
  int layer_ = 0;
  bool persistent_ = false;
  bool destroyPending_ = false;
  bool tearingDown_ = false;  // its components are being disabled and destroyed: none wakes again
  Object* parent_ = nullptr;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T, class... Args>
T& Object::addComponent(Args&&... args) {
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  return static_cast<T&>(attach(std::move(component)));
}

template <class T>
T* Object::getComponent() const {
  for (auto& component : components_) {
    if (auto* match = dynamic_cast<T*>(component.get()); match && match->alive()) return match;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Object::getComponents() const {
  std::vector<T*> found;
  for (auto& component : components_) {
    if (auto* match = dynamic_cast<T*>(component.get()); match && match->alive()) found.push_back(match);
  }
  return found;
}

template <class T>
T* Object::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (auto* own = getComponent<T>()) return own;
  for (auto& child : children_) {
    if (auto* found = child->getComponentInChildren<T>(includeInactive)) return found;
  }
  return nullptr;
}

template <class T>
T* Object::getComponentInParent() const {
  for (const Object* at = this; at; at = at->parent_) {
    if (auto* found = at->getComponent<T>()) return found;
  }
  return nullptr;
}

}  // namespace zv
