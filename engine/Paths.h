#pragma once
#include <filesystem>
#include <string_view>

namespace zv {

// The user's data folder for one program: $ZEVARINTE_DATA_DIR, else $XDG_DATA_HOME/zevarinte,
// else ~/.local/share/zevarinte; with the program's own sub-folder. Created on demand.
std::filesystem::path userDataDir(std::string_view program);

}  // namespace zv
