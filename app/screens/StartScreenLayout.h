#pragma once

namespace zv {

class Object;

// The start screen's content on a screen root: title bar with the menu button, what to do tonight,
// a pulsing call to open the menu; above it, on a device's first run, the tutorial overlay
// ("TutorialSwipe", "TutorialClose"), and, when the app is starting, the splash on top of all.
void buildStartScreenLayout(Object& root);

}  // namespace zv
