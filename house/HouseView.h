#pragma once
#include <array>

namespace zv {

class Image;
class Object;
class RectTransform;
class Text;

// The elements of the house screen that change while it runs, filled in by buildHouseScene.
struct HouseView {
  static constexpr std::size_t kLatestClues = 4;

  struct JoinPanel {
    Object* root = nullptr;
    Image* code = nullptr;  // the QR code of the join address
    Text* title = nullptr;
    Text* address = nullptr;
    Text* phones = nullptr;  // "N telefoni collegati", empty while the count is unknown
  };
  struct ClueSlot {
    Object* root = nullptr;
    RectTransform* rect = nullptr;
    Image* picture = nullptr;
    Text* title = nullptr;
  };
  struct CluesPanel {
    Object* root = nullptr;
    Text* count = nullptr;
    Text* caption = nullptr;
    std::array<ClueSlot, kLatestClues> latest{};  // newest first
    Object* wait = nullptr;                       // over the panel while the stage plays a clue
  };
  struct OptionCard {
    Image* picture = nullptr;
    Text* name = nullptr;
    Image* bar = nullptr;
    Text* percent = nullptr;
  };
  struct VotePanel {
    Object* root = nullptr;
    Text* question = nullptr;
    std::array<OptionCard, 2> options{};
    Text* counts = nullptr;  // votes so far, and the phones that voted when the server says
  };
  struct RevealPanel {
    Object* root = nullptr;
    RectTransform* card = nullptr;
    Text* kicker = nullptr;
    Image* frame = nullptr;
    Image* picture = nullptr;
    Text* name = nullptr;
    Text* line = nullptr;
  };

  JoinPanel join;
  CluesPanel clues;
  VotePanel vote;
  RevealPanel reveal;
  Object* awayNotice = nullptr;
};

}  // namespace zv
