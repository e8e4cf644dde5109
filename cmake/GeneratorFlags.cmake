# Flags shared by every target of the project.
#
# The model's arithmetic is defined operation by operation in double,
# rounded to float on assignment. No fast-math, no contraction into fused
# multiply-adds, and on 32-bit x86 SSE2 instead of the x87 stack, so that
# every build gives the same bits.
set(GENERATOR_WARNINGS -Wall -Wextra -Werror)
set(GENERATOR_STRICT_WARNINGS ${GENERATOR_WARNINGS} -Wconversion -Wsign-conversion -Wshadow)
set(GENERATOR_FP_FLAGS -ffp-contract=off -fno-fast-math)
# The model's core and every loadable module are built without exceptions
# and RTTI (see GeneratorLoadableModule.cmake), privately: what links the
# core (genhost through the ratings, the tests) keeps both.
set(GENERATOR_MODULE_LANGUAGE_FLAGS -fno-exceptions -fno-rtti)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
  list(APPEND GENERATOR_FP_FLAGS -msse2 -mfpmath=sse)
endif()

set(GENERATOR_SANITIZER_FLAGS "")
if(GENERATOR_SANITIZE)
  # float-cast-overflow is named because GCC leaves it out of "undefined":
  # a float converted to an integer it does not fit is undefined behaviour.
  set(GENERATOR_SANITIZER_FLAGS -fsanitize=address,undefined,float-cast-overflow
      -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${GENERATOR_SANITIZER_FLAGS})
  add_link_options(${GENERATOR_SANITIZER_FLAGS})
  # GCC's maybe-uninitialized analysis reports false positives in code the
  # address sanitizer has instrumented (std::regex, for one); the release
  # build keeps the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()
