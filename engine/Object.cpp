/*
 * Implements the scene tree: a parent, or the world for roots, owns each object through a unique
 * pointer, while parent_ is a plain back pointer. Moves transfer that ownership between sibling
 * lists, and a change in an object's effective active state is passed down its subtree. Searches
 * and component collection walk the same links.
 */
#include "engine/Object.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/World.h"

namespace zv {

Object::Object(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

Object::~Object() = default;

std::string Object::path() const {
  return parent_ ? parent_->path() + "/" + name_ : name_;
}

bool Object::activeInHierarchy() const {
  for (const Object* at = this; at; at = at->parent_) {
    if (!at->activeSelf_) return false;
  }
  return true;
}

void Object::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  propagateActiveChange();
}

void Object::propagateActiveChange() {
  // Deactivation ends the routines of every component below.
  bool active = activeInHierarchy();
  // Counted up front: components attached while the loop runs are not visited, and indexing still
  // works if the vector grows.
  auto components = components_.size();
  for (std::size_t i = 0; i < components; ++i) {
    auto* component = components_[i].get();
    if (!active) world_->routines_.stopAll(*component);
    component->refreshActiveState();
  }
  auto children = this->children();
  for (auto* child : children) {
    // The list is a copy, so a child moved elsewhere during the walk is skipped here.
    if (child->parent_ == this) child->propagateActiveChange();
  }
}

std::vector<Object*> Object::children() const {
  std::vector<Object*> list;
  list.reserve(children_.size());
  for (auto& child : children_) list.push_back(child.get());
  return list;
}

void Object::setParent(Object* newParent) {
  // A root given null doesn't take this path; it is taken out and appended to the roots below.
  if (newParent == parent_ && newParent) {
    setAsLastSibling();
    return;
  }
  // Moving under itself or a descendant would make a cycle, so the call is ignored.
  if (newParent && (newParent == this || newParent->isChildOf(*this))) return;
  // The effective state is compared across the move: going from an active to an inactive parent
  // changes it though activeSelf_ stays the same.
  bool wasActive = activeInHierarchy();
  std::unique_ptr<Object> self = world_->takeOut(*this);
  parent_ = newParent;
  if (newParent) {
    newParent->children_.push_back(std::move(self));
  } else {
    world_->roots_.push_back(std::move(self));
  }
  if (wasActive != activeInHierarchy()) propagateActiveChange();
}

std::size_t Object::siblingIndex() const {
  const auto& siblings = parent_ ? parent_->children_ : world_->roots_;
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) return i;
  }
  return 0;
}

void Object::setSiblingIndex(std::size_t index) {
  auto& siblings = parent_ ? parent_->children_ : world_->roots_;
  auto from = siblingIndex();
  // The index is the final position, because the object is removed first: in A B C D, moving A to
  // 2 leaves B C D, then gives B C A D. Larger indexes are clamped to the end.
  index = std::min(index, siblings.size() - 1);
  auto self = std::move(siblings[from]);
  siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

void Object::setAsLastSibling() {
  const auto& siblings = parent_ ? parent_->children_ : world_->roots_;
  setSiblingIndex(siblings.size() - 1);
}

void Object::setAsFirstSibling() { setSiblingIndex(0); }

Object* Object::findChild(std::string_view nameOrPath) const {
  const Object* at = this;
  std::size_t start = 0;
  // For "a/b" the segments start at 0 and 2; start then becomes 4, past the length 3, and the loop
  // ends. A segment without a match makes at null, which ends it too.
  while (at && start <= nameOrPath.size()) {
    auto end = nameOrPath.find('/', start);
    if (end == std::string_view::npos) end = nameOrPath.size();
    auto segment = nameOrPath.substr(start, end - start);
    const Object* next = nullptr;
    for (auto& child : at->children_) {
      if (child->name_ == segment) {
        next = child.get();
        break;
      }
    }
    at = next;
    start = end + 1;
  }
  return const_cast<Object*>(at == this ? nullptr : at);
}

bool Object::isChildOf(const Object& ancestor) const {
  for (const Object* at = parent_; at; at = at->parent_) {
    if (at == &ancestor) return true;
  }
  return false;
}

std::vector<Component*> Object::components() const {
  std::vector<Component*> list;
  for (auto& component : components_) list.push_back(component.get());
  return list;
}

Component& Object::attach(std::unique_ptr<Component> component) {
  component->object_ = this;
  auto& attached = *components_.emplace_back(std::move(component));
  // The owner is set and the component stored before the world learns of it.
  world_->registerComponent(attached);
  return attached;
}

void Object::collectComponents(std::vector<Component*>& out, bool includeInactive) const {
  // Unless inactive objects are wanted, one of them cuts off its whole subtree.
  if (!includeInactive && !activeInHierarchy()) return;
  for (auto& component : components_) {
    if (component->alive()) out.push_back(component.get());
  }
  for (auto& child : children_) child->collectComponents(out, includeInactive);
}

}  // namespace zv
