# The browser build (Emscripten): where its libraries come from and how every target compiles.
include_guard(GLOBAL)

# The static libraries built by scripts/web/build-prefix.sh.
set(ZEVARINTE_WEB_PREFIX "${PROJECT_SOURCE_DIR}/build-web/prefix" CACHE PATH "Prefix of the browser build's libraries")
if(NOT EXISTS "${ZEVARINTE_WEB_PREFIX}/.complete")
  message(FATAL_ERROR "No browser libraries in ${ZEVARINTE_WEB_PREFIX}: run scripts/build-web.sh")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${ZEVARINTE_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${ZEVARINTE_WEB_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${ZEVARINTE_WEB_PREFIX}/lib/pkgconfig:${ZEVARINTE_WEB_PREFIX}/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(PKG_CONFIG_USE_CMAKE_PREFIX_PATH OFF)

# The content as the page sees it, inside the packed data file.
set(ZEVARINTE_ASSET_DIR "/assets")
add_compile_definitions(ZEVARINTE_ASSET_DIR="${ZEVARINTE_ASSET_DIR}")
# The app throws and catches across its layers, as on the desktop.
add_compile_options(-fexceptions
  # clang 14 warns of its experimental coroutine header, and takes a routine that starts itself
  # again after a wait for endless recursion.
  -Wno-deprecated-experimental-coroutine -Wno-infinite-recursion)
add_link_options(-fexceptions)

# nlohmann/json is header-only: its Debian headers, copied apart so that no other header of the
# machine's own /usr/include reaches the browser build, behind the package name the layers ask for.
set(_zv_json_root "${PROJECT_BINARY_DIR}/web-json")
if(NOT EXISTS "/usr/include/nlohmann/json.hpp")
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev (scripts/install-deps.sh)")
endif()
file(COPY "/usr/include/nlohmann" DESTINATION "${_zv_json_root}/include")
file(WRITE "${_zv_json_root}/nlohmann_jsonConfig.cmake" "
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${_zv_json_root}/include\")
endif()
")
set(nlohmann_json_DIR "${_zv_json_root}" CACHE PATH "" FORCE)
