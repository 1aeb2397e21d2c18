# zevarinte-app for the browser: the module (zevarinte-app.js, .wasm, .data with the content and
# fonts) and the page around it, gathered in one folder of static files that the show server
# serves (zevarinte-server --web DIR), each also precompressed as FILE.gz.
set(ZEVARINTE_WEB_SITE_DIR "${PROJECT_BINARY_DIR}/site" CACHE PATH "Folder of the browser app's static files")
set(web_dir "${PROJECT_SOURCE_DIR}/web")
set(zxing_dir "${web_dir}/node_modules/zxing-wasm/dist")
if(NOT EXISTS "${zxing_dir}/reader/zxing_reader.wasm" OR NOT EXISTS "${web_dir}/node_modules/mqtt/dist/mqtt.min.js")
  message(FATAL_ERROR "zxing-wasm or mqtt is not installed in ${web_dir}: run scripts/build-web.sh (npm ci there)")
endif()

add_executable(zevarinte-app BrowserMain.cpp)
target_include_directories(zevarinte-app PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(zevarinte-app PRIVATE zevarinte_app_scene zevarinte_app_input zevarinte_app_device
  zevarinte_platform_http zevarinte_platform_sdl zevarinte_platform_push zevarinte_platform_device)
set_target_properties(zevarinte-app PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${ZEVARINTE_WEB_SITE_DIR}")

# The fonts cut down to the letters and signs an Italian show writes (Latin, punctuation, arrows,
# maths, shapes, dingbats): DejaVu whole would be two thirds of the download.
find_program(ZEVARINTE_PYFTSUBSET pyftsubset REQUIRED)
set(font_dir "/usr/share/fonts/truetype/dejavu")
set(subset_dir "${PROJECT_BINARY_DIR}/web-fonts")
set(unicodes "U+0020-024F,U+02C6-02DD,U+2000-206F,U+20AC,U+2100-215F,U+2190-21FF,U+2200-22FF,U+2300-23FF,U+25A0-27BF")
set(subset_fonts)
foreach(font DejaVuSans DejaVuSans-Bold DejaVuSans-Oblique DejaVuSans-BoldOblique)
  add_custom_command(OUTPUT "${subset_dir}/${font}.ttf"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${subset_dir}"
    COMMAND "${ZEVARINTE_PYFTSUBSET}" "${font_dir}/${font}.ttf" "--unicodes=${unicodes}" --layout-features=*
            --no-hinting "--output-file=${subset_dir}/${font}.ttf"
    DEPENDS "${font_dir}/${font}.ttf" VERBATIM)
  list(APPEND subset_fonts "${subset_dir}/${font}.ttf")
endforeach()
add_custom_target(zevarinte-web-fonts DEPENDS ${subset_fonts})
add_dependencies(zevarinte-app zevarinte-web-fonts)

# The content the app loads, at /assets in the module's file system; the fonts where FontLibrary
# looks first (the asset folder's Fonts/).
set(assets "${PROJECT_SOURCE_DIR}/assets")
set(packed
  "${assets}/Clues@/assets/Clues" "${assets}/Textures@/assets/Textures" "${assets}/voting.json@/assets/voting.json"
  "${subset_dir}@/assets/Fonts")
set(preload)
foreach(item ${packed})
  list(APPEND preload "SHELL:--preload-file ${item}")
endforeach()
target_link_options(zevarinte-app PRIVATE
  ${preload}
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=addRunDependency,removeRunDependency
  -sMINIFY_HTML=0)
set_property(TARGET zevarinte-app APPEND PROPERTY LINK_DEPENDS "${assets}/voting.json" ${subset_fonts})

# The page, the QR reader and the MQTT client the page loads, and each file gzipped beside itself.
add_custom_command(TARGET zevarinte-app POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory "${ZEVARINTE_WEB_SITE_DIR}/zxing"
  COMMAND ${CMAKE_COMMAND} -E copy "${web_dir}/page/index.html" "${web_dir}/page/boot.js" "${ZEVARINTE_WEB_SITE_DIR}"
  COMMAND ${CMAKE_COMMAND} -E copy "${zxing_dir}/iife/reader/index.js" "${ZEVARINTE_WEB_SITE_DIR}/zxing/zxing-reader.js"
  COMMAND ${CMAKE_COMMAND} -E copy "${zxing_dir}/reader/zxing_reader.wasm" "${ZEVARINTE_WEB_SITE_DIR}/zxing/zxing_reader.wasm"
  COMMAND ${CMAKE_COMMAND} -E copy "${web_dir}/node_modules/mqtt/dist/mqtt.min.js" "${ZEVARINTE_WEB_SITE_DIR}/mqtt.min.js"
  COMMAND sh -c "find . -type f ! -name '*.gz' -exec gzip -9 -k -f -n {} +" 
  WORKING_DIRECTORY "${ZEVARINTE_WEB_SITE_DIR}"
  COMMENT "Gathering the browser app's page and QR reader in ${ZEVARINTE_WEB_SITE_DIR}"
  VERBATIM)
