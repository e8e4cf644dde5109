# Shared part of the two Windows cross builds. The including file sets
# GENERATOR_MINGW_TRIPLET and GENERATOR_MINGW_PROCESSOR first.
#
# The win32 thread model of the cross compilers is chosen on purpose: its
# runtime needs no winpthread DLL, so the module imports nothing beyond
# KERNEL32.dll and msvcrt.dll.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${GENERATOR_MINGW_PROCESSOR})

find_program(GENERATOR_MINGW_CXX NAMES ${GENERATOR_MINGW_TRIPLET}-g++-win32 ${GENERATOR_MINGW_TRIPLET}-g++)
find_program(GENERATOR_MINGW_CC NAMES ${GENERATOR_MINGW_TRIPLET}-gcc-win32 ${GENERATOR_MINGW_TRIPLET}-gcc)
find_program(GENERATOR_MINGW_WINDRES NAMES ${GENERATOR_MINGW_TRIPLET}-windres)
if(NOT GENERATOR_MINGW_CXX OR NOT GENERATOR_MINGW_CC)
  message(FATAL_ERROR
    "The ${GENERATOR_MINGW_TRIPLET} cross compiler is missing: "
    "install Debian's g++-mingw-w64-${GENERATOR_MINGW_PACKAGE_SUFFIX} (tools/install-deps does).")
endif()
set(CMAKE_C_COMPILER ${GENERATOR_MINGW_CC})
set(CMAKE_CXX_COMPILER ${GENERATOR_MINGW_CXX})
set(CMAKE_RC_COMPILER ${GENERATOR_MINGW_WINDRES})

set(CMAKE_FIND_ROOT_PATH /usr/${GENERATOR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run the Windows programs under wine, in a prefix of the build's own
# (created by the first test, thrown away with the build directory), with
# wine's debug channels silenced and its .NET and HTML engines kept from
# offering downloads.
find_program(GENERATOR_WINE NAMES wine)
if(NOT GENERATOR_WINE)
  message(FATAL_ERROR
    "wine is missing: install Debian's wine, wine64 and wine32:i386 "
    "(after dpkg --add-architecture i386; tools/install-deps does).")
endif()
set(GENERATOR_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR
  env WINEPREFIX=${GENERATOR_WINE_PREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
  ${GENERATOR_WINE})
