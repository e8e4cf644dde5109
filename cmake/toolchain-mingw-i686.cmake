# Cross build of GENERATOR.dll for 32-bit Windows (stdcall export).
set(GENERATOR_MINGW_TRIPLET i686-w64-mingw32)
set(GENERATOR_MINGW_PROCESSOR x86)
set(GENERATOR_MINGW_PACKAGE_SUFFIX i686)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
