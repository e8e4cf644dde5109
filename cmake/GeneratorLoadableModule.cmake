# The one recipe for a binary another program loads at run time: the
# GENERATOR module, the FMU binaries and the OpenFAST module.
#
#   generator_loadable_module(TARGET
#     EXPORT_MAP <file>        # the version script naming the exports (ELF)
#     EXPORT_DEF <file>        # the .def file naming them (Windows)
#     [REALIGN <library>...])  # static libraries linked in, realigned with it
#
# Why each part:
# - No exceptions and no RTTI (GENERATOR_MODULE_LANGUAGE_FLAGS): nothing
#   unwinds across the boundary into a host, and the binary carries no
#   type information of its own for a host's to meet.
# - Only the named exports leave the binary: hidden visibility, and the
#   version script or .def file says which names are public. Two such
#   modules in one process then cannot bind to each other's internals.
# - The runtime is linked in. On Linux libgcc and libstdc++ (hidden by the
#   version script), so the binary needs only libc and libm and loads into a
#   host built with any other C++ runtime; --no-undefined makes a missing
#   symbol a link error rather than a load error, --as-needed keeps every
#   library it does not use off its list. On Windows the whole runtime, so
#   the DLL imports only from KERNEL32.dll and msvcrt.dll.
# - The sanitizer exception: a sanitized build leaves libstdc++ out. A C++
#   runtime inside the binary leaves with it when it is unloaded, and the
#   leak checker reports the memory that runtime set aside at start as lost;
#   the sanitizer runtimes are shared libraries the binary needs anyway.
# - No link time in a Windows header: the same sources give the same file,
#   so the release checksums stay put. Linker warnings are errors there, as
#   compiler warnings are everywhere.
# - 32-bit Windows: a host built with another compiler may call with a
#   stack that is only 4-byte aligned, so every function of the binary,
#   the libraries linked into it included, realigns before it spills SSE
#   values.
function(generator_loadable_module target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXPORT_MAP;EXPORT_DEF" "REALIGN")
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${target} PRIVATE ${GENERATOR_MODULE_LANGUAGE_FLAGS})
  if(WIN32)
    target_sources(${target} PRIVATE ${arg_EXPORT_DEF})
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++
      -Wl,--fatal-warnings -Wl,--no-insert-timestamp)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      foreach(realigned IN ITEMS ${target} ${arg_REALIGN})
        target_compile_options(${realigned} PRIVATE -mstackrealign)
      endforeach()
    endif()
  else()
    target_link_options(${target} PRIVATE -static-libgcc)
    if(NOT GENERATOR_SANITIZE)
      target_link_options(${target} PRIVATE -static-libstdc++)
    endif()
    target_link_options(${target} PRIVATE
      -Wl,--as-needed
      -Wl,--no-undefined
      -Wl,--version-script=${arg_EXPORT_MAP})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${arg_EXPORT_MAP})
  endif()
endfunction()
