# Every outside library, found once. tools/setup.sh installs them.
include_guard(GLOBAL)

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(Boost 1.74 REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
# FFmpeg: sound files the sound-file library cannot read (AAC), and the video player.
foreach(module avformat avcodec avutil swresample swscale)
  string(TOUPPER "LIB${module}" variable)
  pkg_check_modules(${variable} REQUIRED IMPORTED_TARGET lib${module})
endforeach()
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
# GLib: the main context on which the script engine runs its deferred work.
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
# Property lists of the bundle ("Info.plist", the platform SDK's "PL.plist").
pkg_check_modules(LIBPLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(ICU_UC REQUIRED IMPORTED_TARGET icu-uc)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
find_package(OpenSSL REQUIRED)
pkg_check_modules(JSC REQUIRED IMPORTED_TARGET javascriptcoregtk-4.1)
if(VOREL_SANITIZE)
  # JavaScriptCore is built without RTTI, and its calls land in standard-library
  # templates instantiated in our binaries, whose vptr checks then fail on its objects.
  set_property(TARGET PkgConfig::JSC APPEND PROPERTY INTERFACE_COMPILE_OPTIONS -fno-sanitize=vptr)
endif()
# The web view's WebKitGTK: the same release as the JavaScriptCore above, so
# that the process holds one engine library.
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
if(NOT WEBKIT_VERSION VERSION_EQUAL JSC_VERSION)
  message(FATAL_ERROR "webkit2gtk-4.1 ${WEBKIT_VERSION} is not the release of javascriptcoregtk-4.1 ${JSC_VERSION}")
endif()
find_package(PNG REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
find_package(ZLIB REQUIRED)

if(VOREL_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(VOREL_BUILD_BENCH)
  find_package(benchmark QUIET)
endif()
