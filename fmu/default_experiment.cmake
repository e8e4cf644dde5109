# Reads the [time] table of the shipped start-up example and writes its start
# time, end time and step as the model descriptions' default experiment
# (C string literals, the numbers as the file writes them). Runs when the
# build is configured; the file is a configure dependency.
#
# Accepts the plain form the examples use: `key = number  # comment` lines;
# the three keys must be there, or the configuration stops naming the one
# that is not.
function(generator_fmu_default_experiment SCENARIO_FILE OUTPUT_FILE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SCENARIO_FILE})
  file(STRINGS ${SCENARIO_FILE} lines)
  set(in_table FALSE)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*$" "" line "${line}")
    string(STRIP "${line}" line)
    if(line MATCHES "^\\[([^]]*)\\]$")
      string(STRIP "${CMAKE_MATCH_1}" table)
      if(table STREQUAL "time")
        set(in_table TRUE)
      else()
        set(in_table FALSE)
      endif()
    elseif(in_table AND line MATCHES "^(start_s|end_s|step_s)[ \t]*=[ \t]*([+-]?[0-9]+(\\.[0-9]+)?([eE][+-]?[0-9]+)?)$")
      set(${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    endif()
  endforeach()
  foreach(key start_s end_s step_s)
    if(NOT DEFINED ${key})
      message(FATAL_ERROR "${SCENARIO_FILE}: no decimal ${key} in its [time] table")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${OUTPUT_FILE} CONTENT
"// Written from ${SCENARIO_FILE} when the build was configured: do not edit.
#define FMU_DEFAULT_START_TIME \"${start_s}\"
#define FMU_DEFAULT_STOP_TIME \"${end_s}\"
#define FMU_DEFAULT_STEP_SIZE \"${step_s}\"
" @ONLY)
endfunction()
