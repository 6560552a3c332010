# The game compiled to WebAssembly with emscripten, for a phone's browser
# (docs/web.md). scripts/web.sh configures this with Bullet built from
# Debian's source package into the build folder.
set(PEELRUN_BULLET_SOURCE "" CACHE PATH "Bullet's source tree (its src/ folder holds the headers)")
set(PEELRUN_BULLET_BUILD "" CACHE PATH "The folder Bullet's static libraries were built in")
if(NOT EXISTS "${PEELRUN_BULLET_SOURCE}/src/btBulletDynamicsCommon.h")
  message(FATAL_ERROR "PEELRUN_BULLET_SOURCE='${PEELRUN_BULLET_SOURCE}' holds no Bullet source: build with scripts/web.sh")
endif()
set(bullet_libraries)
foreach(lib BulletDynamics BulletCollision LinearMath)
  set(file "${PEELRUN_BULLET_BUILD}/src/${lib}/lib${lib}.a")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} is missing: build with scripts/web.sh")
  endif()
  list(APPEND bullet_libraries "${file}")
endforeach()

# The desktop's backends and its Dear ImGui inspector view; the browser's own
# (web_*.cpp) stand in for them.
set(PEELRUN_PLATFORM_EXCLUDE
  "/(sdl_window|sdl_input_backend|sdl_rumble|sndfile_codec|ifaddrs_reachability|imgui_inspector_view)\\.cpp$")

# Only the header-only libraries' own folders go on the include path, never
# /usr/include itself (its C library headers are not emscripten's).
set(system_headers "${CMAKE_BINARY_DIR}/system-include")
file(MAKE_DIRECTORY "${system_headers}")
foreach(dir glm nlohmann)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: bash scripts/install-deps.sh --web")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${system_headers}/${dir}" SYMBOLIC)
endforeach()

# C++ exceptions are caught at every hook's boundary, as on the desktop,
# with WebAssembly's own exception handling (every phone browser of the last
# years has it): a tenth smaller than emscripten's JavaScript-based one.
# The standard library's coroutines are the experimental ones here.
add_compile_options(-fwasm-exceptions)

add_library(peelrun_headers INTERFACE)
target_include_directories(peelrun_headers INTERFACE ${CMAKE_SOURCE_DIR})
target_include_directories(peelrun_headers SYSTEM INTERFACE "${system_headers}")
target_compile_options(peelrun_headers INTERFACE ${peelrun_warnings} -Wno-deprecated-experimental-coroutine)
# The page's files: assets at /assets, the fonts where the desktop has them.
target_compile_definitions(peelrun_headers INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL
  PEELRUN_SOURCE_ASSETS="/assets")

# The backends' headers on their own sources only (cmake/layers.txt); SDL,
# OpenAL's and the GL headers are emscripten's own here.
set(peelrun_backend_include_bullet "${PEELRUN_BULLET_SOURCE}/src")
set(peelrun_backend_include_stb /usr/include/stb)
set(peelrun_system_libraries ${bullet_libraries})
# Emscripten's platform names no way to link a library whole; its linker's is
# the GNU one.
if(NOT CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED)
  set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
  set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
endif()
peelrun_libraries()

# The program links into program/; scripts/web-site.mjs lays out the site
# from it: the program's files under hashed names, the page, its service
# worker, manifest and icons.
set(site "${CMAKE_BINARY_DIR}/site")
set(program_dir "${CMAKE_BINARY_DIR}/program")

file(GLOB app_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
list(FILTER app_sources EXCLUDE REGEX "/app/main\\.cpp$")
add_executable(peelrun ${app_sources} ${CMAKE_SOURCE_DIR}/app/web/main.cpp)
set_target_properties(peelrun PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${program_dir}"
  # Debian's emscripten finds the JavaScript modules its linker runs only through NODE_PATH.
  CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
target_link_libraries(peelrun PRIVATE peelrun_all)

# The program carries no data of its own: the game's page and the kit's page
# each load a pack (file_packager: the files and a small loader) beside it.
# The link optimises for size (the code itself is compiled for speed): a
# smaller download for what costs the step nothing measurable (docs/web.md).
target_link_options(peelrun PRIVATE
  -Oz
  -fwasm-exceptions
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sFORCE_FILESYSTEM=1
  -lopenal
  "-sEXPORTED_FUNCTIONS=[_main,_peelrun_status,_peelrun_hold_at]"
  "-sEXPORTED_RUNTIME_METHODS=[ccall,UTF8ToString]")

# The DejaVu faces with only the glyphs a page can show: a tenth of their
# size. The kit's page keeps Latin, punctuation, arrows, shapes and symbols;
# the game's keeps Latin, punctuation, arrows, geometric shapes and the two
# stars of its tally, half that again. Italic text falls back to the upright
# faces; the game sets none.
find_program(PEELRUN_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(fonts /usr/share/fonts/truetype/dejavu)
set(font_faces DejaVuSans.ttf DejaVuSans-Bold.ttf)
set(latin "U+0020-007E,U+00A0-017F,U+2000-206F,U+20AC,U+2190-21FF")
set(font_sets kit game)
set(font_unicodes_kit "${latin},U+2500-25FF,U+2600-26FF")
set(font_unicodes_game "${latin},U+25A0-25FF,U+2605-2606")
foreach(pack ${font_sets})
  set(font_items_${pack})
  set(subset_fonts_${pack})
  foreach(face ${font_faces})
    set(out "${CMAKE_BINARY_DIR}/fonts-${pack}/${face}")
    add_custom_command(OUTPUT "${out}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/fonts-${pack}"
      COMMAND "${PEELRUN_DEBIAN_PYTHON}" -m fontTools.subset "${fonts}/${face}" "--unicodes=${font_unicodes_${pack}}"
        --no-hinting "--layout-features=*" "--drop-tables+=FFTM" "--output-file=${out}"
      DEPENDS "${fonts}/${face}" VERBATIM)
    list(APPEND subset_fonts_${pack} "${out}")
    list(APPEND font_items_${pack} "${out}@${fonts}/${face}")
  endforeach()
endforeach()

# The packs: the game's leaves out the kit's demo scenes and their scripts;
# the kit's has every asset.
file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set(kit_only "*/scenes/kit-*.json" "*/scenes/ui-demo.json" "*/scenes/physics-sandbox.json"
  "*/scenes/render-sandbox.json" "*/replays/kit-*.json" "*/README.md")
set(packer "${EMSCRIPTEN_ROOT_PATH}/tools/file_packager")
add_custom_command(OUTPUT "${program_dir}/game.data" "${program_dir}/game-data.js"
  COMMAND "${CMAKE_COMMAND}" -E env NODE_PATH=/usr/share/nodejs "${packer}" "${program_dir}/game.data"
    --preload "${CMAKE_SOURCE_DIR}/assets@/assets" ${font_items_game} --exclude ${kit_only}
    "--js-output=${program_dir}/game-data.js"
  DEPENDS ${asset_files} ${subset_fonts_game} VERBATIM)
add_custom_command(OUTPUT "${program_dir}/kit.data" "${program_dir}/kit-data.js"
  COMMAND "${CMAKE_COMMAND}" -E env NODE_PATH=/usr/share/nodejs "${packer}" "${program_dir}/kit.data"
    --preload "${CMAKE_SOURCE_DIR}/assets@/assets" ${font_items_kit} --exclude "*/README.md"
    "--js-output=${program_dir}/kit-data.js"
  DEPENDS ${asset_files} ${subset_fonts_kit} VERBATIM)
file(GLOB page_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/web/*.html ${CMAKE_SOURCE_DIR}/app/web/*.js
  ${CMAKE_SOURCE_DIR}/app/web/*.svg ${CMAKE_SOURCE_DIR}/app/web/*.webmanifest)
find_program(PEELRUN_NODE node REQUIRED)
add_custom_command(OUTPUT "${site}/index.html"
  COMMAND "${PEELRUN_NODE}" "${CMAKE_SOURCE_DIR}/scripts/web-site.mjs" --program "${program_dir}"
    --page "${CMAKE_SOURCE_DIR}/app/web" --out "${site}"
  DEPENDS peelrun "${program_dir}/game.data" "${program_dir}/kit.data" ${page_files}
    "${CMAKE_SOURCE_DIR}/scripts/web-site.mjs"
  COMMENT "Laying out the site in ${site}" VERBATIM)
add_custom_target(site ALL DEPENDS "${site}/index.html")
