#pragma once

namespace zv {

// What the audience reads while the stage plays a clue: on the phones' wait panel and on the house
// screen alike.
inline constexpr const char* kWaitPanelTitle = "<b>Guarda il palco!</b>";
inline constexpr const char* kWaitPanelMessage = "Sta succedendo qualcosa di importante.\nAspetta: l'indagine riprende tra poco.";

}  // namespace zv
