# Cross build of GENERATOR.dll for 64-bit Windows.
set(GENERATOR_MINGW_TRIPLET x86_64-w64-mingw32)
set(GENERATOR_MINGW_PROCESSOR AMD64)
set(GENERATOR_MINGW_PACKAGE_SUFFIX x86-64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
