# Third-party libraries, found once and exposed as imported targets so that
# each subsystem library names only what it uses.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)

# wxWidgets: only the base library (strings, files, logging, threads).
find_program(WX_CONFIG NAMES wx-config REQUIRED)
execute_process(COMMAND ${WX_CONFIG} --cxxflags base OUTPUT_VARIABLE WX_CXXFLAGS OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${WX_CONFIG} --libs base OUTPUT_VARIABLE WX_LIBS OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(WX_CXXFLAGS_LIST UNIX_COMMAND "${WX_CXXFLAGS}")
separate_arguments(WX_LIBS_LIST UNIX_COMMAND "${WX_LIBS}")
add_library(nar_wxbase INTERFACE)
target_compile_options(nar_wxbase INTERFACE ${WX_CXXFLAGS_LIST})
target_link_libraries(nar_wxbase INTERFACE ${WX_LIBS_LIST})

pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
find_package(JPEG REQUIRED)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.1)

# libsquish: Debian's pkg-config file names a wrong include path.
find_path(SQUISH_INCLUDE_DIR squish.h REQUIRED)
find_library(SQUISH_LIBRARY squish REQUIRED)
add_library(nar_squish INTERFACE)
target_include_directories(nar_squish INTERFACE "${SQUISH_INCLUDE_DIR}")
target_link_libraries(nar_squish INTERFACE "${SQUISH_LIBRARY}")

# OpenGL with GLEW (its GLX part for the swap interval) and GLU; SDL 1.2 opens
# the window.
pkg_check_modules(GLEW REQUIRED IMPORTED_TARGET glew)
pkg_check_modules(GLU REQUIRED IMPORTED_TARGET glu)
pkg_check_modules(GL REQUIRED IMPORTED_TARGET gl)
pkg_check_modules(SDL REQUIRED IMPORTED_TARGET sdl)
# Xlib, whose connection SDL opens: the player ends cleanly when the display
# goes away.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)

# 3D models: Assimp imports them (its C interface), glm places them.
pkg_check_modules(ASSIMP REQUIRED IMPORTED_TARGET assimp)
find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
add_library(nar_glm INTERFACE)
target_include_directories(nar_glm INTERFACE "${GLM_INCLUDE_DIR}")

# Sound and video: FFmpeg decodes (and, for test and demo media, encodes), OpenAL
# Soft plays sounds, SDL 1.2 the sound of videos.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswresample libswscale)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
