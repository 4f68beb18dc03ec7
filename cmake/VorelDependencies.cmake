# Every outside library, found once. tools/setup.sh installs them.
include_guard(GLOBAL)

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(JSC REQUIRED IMPORTED_TARGET javascriptcoregtk-4.1)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)

if(VOREL_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(VOREL_BUILD_BENCH)
  find_package(benchmark QUIET)
endif()
