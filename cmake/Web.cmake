# The browser build (emcmake cmake): the libraries come as static archives from the prefix that
# scripts/web-deps.sh fills, under the same target names the desktop build gets from pkg-config, so
# the engine and game lists stay one. Linked by full path: a bare -lSDL2 makes emcc reach for its
# own (unreachable) ports.
set(PELLORIA_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
  "Prefix with the browser builds of SDL2, SDL2_image, SDL2_ttf, SDL2_mixer, freetype, libpng, zlib, sqlite3, libmd")
set(_wp "${PELLORIA_WEB_PREFIX}")

function(pelloria_web_archive out)
  foreach(name ${ARGN})
    if(EXISTS "${_wp}/lib/${name}")
      set(${out} "${_wp}/lib/${name}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "web build: none of ${ARGN} in ${_wp}/lib (run scripts/web-deps.sh)")
endfunction()

pelloria_web_archive(_z libz.a)
pelloria_web_archive(_png libpng16.a libpng.a)
pelloria_web_archive(_ft libfreetype.a)
pelloria_web_archive(_sdl libSDL2.a)
pelloria_web_archive(_img libSDL2_image.a)
pelloria_web_archive(_ttf libSDL2_ttf.a)
pelloria_web_archive(_mix libSDL2_mixer.a)
pelloria_web_archive(_sqlite libsqlite3.a)
pelloria_web_archive(_md libmd.a)

# SDL2_image built to load libpng at run time (its default) finds no shared library in a page, and
# every PNG (the campaign pictures) then fails to decode: it must be built with SDL2IMAGE_DEPS_SHARED=OFF.
file(STRINGS "${_img}" _img_dynamic_png REGEX "^libpng16\\.(a|so)" LIMIT_COUNT 1)
if(_img_dynamic_png)
  message(WARNING "web build: ${_img} loads libpng dynamically, which a browser cannot; PNG pictures will "
    "not decode. Build SDL2_image with -DSDL2IMAGE_DEPS_SHARED=OFF (scripts/web-deps.sh).")
endif()

function(pelloria_web_target name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARGN}")
  target_include_directories(${name} SYSTEM INTERFACE "${_wp}/include" "${_wp}/include/SDL2")
endfunction()
pelloria_web_target(PkgConfig::SDL2 "${_sdl}")
pelloria_web_target(PkgConfig::SDL2_IMAGE "${_img};${_png};${_z}")
pelloria_web_target(PkgConfig::SDL2_TTF "${_ttf};${_ft};${_z}")
pelloria_web_target(PkgConfig::SDL2_MIXER "${_mix}")
pelloria_web_target(PkgConfig::SQLITE3 "${_sqlite}")
pelloria_web_target(PkgConfig::LIBPNG "${_png};${_z}")
pelloria_web_target(PkgConfig::LIBMD "${_md}")

# nlohmann/json is header-only: the build machine's copy, seen through a folder of its own so the
# host's C library headers beside it never reach emcc.
find_path(PELLORIA_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(_nl "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${_nl}")
if(NOT EXISTS "${_nl}/nlohmann")
  file(CREATE_LINK "${PELLORIA_NLOHMANN_DIR}/nlohmann" "${_nl}/nlohmann" SYMBOLIC)
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${_nl}")

# Exceptions are part of the engine (component classes are matched by catching), so the game is built
# with the browser's own wasm exceptions, which cost nothing until one is thrown. Debian's libc++ has
# <experimental/coroutine> only (src/engine/Coroutine.h); clang warns about that one on every file.
# Every browser with wasm exceptions also has float-to-int conversions that do not trap (without
# them each conversion is a range check and a branch), sign extension and bulk memory.
set(_wasm_features -mnontrapping-fptoint -msign-ext -mbulk-memory)
add_compile_options(-fwasm-exceptions ${_wasm_features} -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions ${_wasm_features})

find_program(PELLORIA_NODE NAMES node nodejs REQUIRED)

# Everything below needs the targets of the main list.
macro(pelloria_web_programs)
  # Programs run under node: the engine's browser parts linked in, started and ended like a tool.
  set(_node_program -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sWASM_ASYNC_COMPILATION=0
    -sFETCH=1 -sFETCH_SUPPORT_INDEXEDDB=0 -lidbfs.js "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/app/web/pelloria.js")
  # The level database is built by the same code as on the desktop, run under node on the real files.
  add_executable(leveldb_build ${CMAKE_SOURCE_DIR}/tools/leveldb/main.cpp)
  target_link_libraries(leveldb_build PRIVATE pelloria_game pelloria_engine)
  target_link_options(leveldb_build PRIVATE -sNODERAWFS=1 ${_node_program})
  set(PELLORIA_WEB_LEVEL_DB ${CMAKE_BINARY_DIR}/Data/levels.db)
  file(GLOB PELLORIA_LEVEL_TEXTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/Level/*.txt)
  add_custom_command(OUTPUT ${PELLORIA_WEB_LEVEL_DB}
    COMMAND ${PELLORIA_NODE} $<TARGET_FILE:leveldb_build> --resources ${CMAKE_SOURCE_DIR}/resources
            --out ${PELLORIA_WEB_LEVEL_DB}
    DEPENDS leveldb_build ${PELLORIA_LEVEL_TEXTS}
    COMMENT "Building the level database from the level text resources"
    VERBATIM)
  add_custom_target(level_database ALL DEPENDS ${PELLORIA_WEB_LEVEL_DB})

  # The physics step benchmark under node, on demand (cmake --build build/web --target bench_physics_step;
  # node build/web/bench_physics_step.js): the same loop as the desktop's bench_physics_step_plain.
  add_executable(bench_physics_step EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/plain/physics_step.cpp)
  target_link_libraries(bench_physics_step PRIVATE pelloria_engine)
  target_link_options(bench_physics_step PRIVATE $<$<CONFIG:Release>:-O3> ${_node_program})

  # The page: build/web/dist/{index.html, pelloria.js, pelloria.wasm, pelloria.data}.
  set(_dist ${CMAKE_BINARY_DIR}/dist)
  set(_web ${CMAKE_SOURCE_DIR}/src/app/web)
  if(EXISTS ${CMAKE_SOURCE_DIR}/web/index.html)
    set(_shell ${CMAKE_SOURCE_DIR}/web/index.html)
  else()
    set(_shell ${_web}/shell.html)
  endif()
  # SHELL: keeps each option with its value (the list would fold repeated options into one).
  set(_preload
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/resources@/resources"
    "SHELL:--preload-file ${PELLORIA_WEB_LEVEL_DB}@/Data/levels.db")
  # The fonts the desktop finds installed travel with the page, at the paths the text code looks at.
  foreach(font
      "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf@/resources/Fonts/Comfortaa-Bold.ttf"
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
    string(REGEX REPLACE "@.*" "" _file "${font}")
    if(EXISTS "${_file}")
      list(APPEND _preload "SHELL:--preload-file ${font}")
    else()
      message(WARNING "web build: ${_file} missing (install fonts-comfortaa fonts-dejavu-core)")
    endif()
  endforeach()
  file(GLOB_RECURSE _resource_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
  set_target_properties(pelloria PROPERTIES
    OUTPUT_NAME pelloria SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${_dist}
    LINK_DEPENDS "${_shell};${_web}/pelloria.js;${_web}/pre.js;${PELLORIA_WEB_LEVEL_DB};${_resource_files}")
  add_dependencies(pelloria level_database)
  target_link_options(pelloria PRIVATE
    $<$<CONFIG:Release>:-O3>
    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sFETCH=1 -sFETCH_SUPPORT_INDEXEDDB=0 -lidbfs.js -sMINIFY_HTML=0
    "-sEXPORTED_RUNTIME_METHODS=['ccall','cwrap','UTF8ToString']"
    "SHELL:--js-library ${_web}/pelloria.js" "SHELL:--pre-js ${_web}/pre.js" "SHELL:--shell-file ${_shell}"
    ${_preload})
  # One late turn played headless under node, on demand, with the page's files (node
  # build/web/bench_level_turn.js --physics both): the same program as the desktop's bench_level_turn;
  # bench_level_step the same way (the engine step's share of a late level's frames), and
  # bench_record_outcome (a fixed run's record, to diff against the desktop's).
  foreach(_bench level_turn level_step record_outcome)
    add_executable(bench_${_bench} EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/${_bench}.cpp)
    target_link_libraries(bench_${_bench} PRIVATE pelloria_game pelloria_engine)
    add_dependencies(bench_${_bench} level_database)
    target_link_options(bench_${_bench} PRIVATE $<$<CONFIG:Release>:-O3> -sINITIAL_MEMORY=67108864 ${_node_program}
      ${_preload})
  endforeach()

  # The page is index.html; web/make-dist.sh (when present) adds the manifest, service worker and icons.
  add_custom_command(TARGET pelloria POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E rename ${_dist}/pelloria.html ${_dist}/index.html
    VERBATIM)
endmacro()
