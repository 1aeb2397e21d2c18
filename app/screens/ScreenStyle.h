#pragma once
#include <memory>
#include <string>

#include "platform/sdl/Color.h"
#include "ui/Text.h"

namespace zv {

class Button;
class Image;
class Object;
class Texture;

// The companion app's look, shared by every screen and modal template: a dark house (the phone
// is read in a darkened theatre, at arm's length), one gold accent, the two sides' colours, large
// type. The builders place children in top-left coordinates inside their parent, like a layout
// drawing: x to the right, top downwards, in canvas units of the 1080 x 1920 screen.
struct ScreenStyle {
  static constexpr float Width = 1080.0f;
  static constexpr float Height = 1920.0f;
  static constexpr float HeaderHeight = 190.0f;

  static constexpr Color background = Color::rgb(14, 13, 18);
  static constexpr Color panel = Color::rgb(32, 30, 40);
  static constexpr Color panelRaised = Color::rgb(46, 43, 56);
  static constexpr Color ink = Color::rgb(240, 236, 228);
  static constexpr Color muted = Color::rgb(168, 162, 178);
  static constexpr Color accent = Color::rgb(232, 190, 92);
  static constexpr Color accentInk = Color::rgb(28, 22, 10);
  static constexpr Color duca = Color::rgb(178, 34, 56);
  static constexpr Color rigoletto = Color::rgb(52, 104, 196);
  static constexpr Color dimmer = Color::rgb(0, 0, 0, 0.72f);

  // A rectangle at (x, top) of size (w, h) inside parent.
  static Object& box(Object& parent, const std::string& name, float x, float top, float w, float h);
  // The same rectangle with its pivot at its centre, so that it scales and turns about it.
  static Object& centredBox(Object& parent, const std::string& name, float x, float top, float w, float h);
  // Covering parent, with margins.
  static Object& fill(Object& parent, const std::string& name, float margin = 0.0f);
  static Image& rect(Object& parent, const std::string& name, float x, float top, float w, float h, Color color);
  // A label that lets presses through to what lies below it.
  static RichTextLabel& label(Object& parent, const std::string& name, const std::string& text, float x, float top,
                              float w, float h, int size, Color color = ink, Text::Align align = Text::Align::Start);
  // A flat button with a centred bold caption; its label is its first child.
  static Button& button(Object& parent, const std::string& name, const std::string& caption, float x, float top,
                        float w, float h, Color color, Color captionColor = ink, int size = 52);
  // A picture from the asset store ("Textures/App/splash"), null with an error logged when missing.
  static std::shared_ptr<Texture> picture(Object& anyObject, const std::string& path);

  // The screen root of a template: full size over the UI root, opaque house background.
  static void screenRoot(Object& root);
  // The title bar at the top of a screen, with the menu button at its left.
  static Object& header(Object& screen, const std::string& title);
  // The menu button (three bars), named "MenuButton", bound to a DefaultScreen on the screen.
  static Button& menuButton(Object& parent, float x, float top);
  // A turning ring of the given size, for "please wait" panels.
  static Object& spinner(Object& parent, float x, float top, float size);
};

}  // namespace zv
