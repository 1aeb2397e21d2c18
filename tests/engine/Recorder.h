/*
 * Gives the tests a component that turns each hook call into one journal entry, so that order and
 * number of calls can be compared as plain text.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"

namespace zv::test {

// Writes "name:Hook" for every lifecycle hook into a shared journal.
class Recorder : public Component {
 public:
  // Keeps a reference to the journal, so the journal must be declared before the world.
  Recorder(std::vector<std::string>& journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}

 protected:
  void Awake() override { note("Awake"); }
  void OnEnable() override { note("OnEnable"); }
  void Start() override { note("Start"); }
  void Update() override { note("Update"); }
  void OnDisable() override { note("OnDisable"); }
  void OnDestroy() override { note("OnDestroy"); }

 private:
  void note(const char* hook) { journal_.push_back(tag_ + ":" + hook); }
  std::vector<std::string>& journal_;
  std::string tag_;
};

}  // namespace zv::test
