# cmake -DCHECK=cmake/CheckPrivateIncludes.cmake -P ExpectFailure.cmake: runs the check on the
# tree beside this file, which must fail with exactly the violations below, each once.
set(Tree ${CMAKE_CURRENT_LIST_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${Tree} -P ${CHECK}
  RESULT_VARIABLE Status OUTPUT_VARIABLE Out ERROR_VARIABLE Err)
if(Status EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with private headers included elsewhere:\n${Err}")
endif()
# CMake wraps its messages; the words are what count.
string(REGEX REPLACE "[ \t\r\n]+" " " Said "${Err}")
set(Expected
  "tests/mirage/core/Elsewhere.cpp includes \"../../../src/mirage/streaming/FormPlan.h\", private to src/mirage/streaming/"
  "tools/show/Reader.cpp includes <mirage/streaming/FormPlan.h>, private to src/mirage/streaming/"
  "tools/show/Reader.cpp includes \"../../src/mirage/streaming/FormPlan.h\", private to src/mirage/streaming/"
  "tools/show/Reader.cpp includes \"streaming/FormPlan.h\", private to src/mirage/streaming/"
  "tools/show/Reader.cpp includes <mirage/base/TokenText.h>, private to the runtime (src/mirage/)")
set(Failed 0)
foreach(Line IN LISTS Expected)
  string(FIND "${Said}" "${Line}" At)
  if(At LESS 0)
    message(SEND_ERROR "not reported: ${Line}")
    set(Failed 1)
  endif()
endforeach()
# <mirage/streaming/FormPlan.h> twice in Reader.cpp (the second a spaced directive), the rest
# once: six in all, and nothing that is allowed.
string(REGEX MATCHALL " includes " Reported "${Said}")
list(LENGTH Reported Count)
if(NOT Count EQUAL 6)
  message(SEND_ERROR "${Count} violations reported, not 6")
  set(Failed 1)
endif()
if(Failed)
  message(FATAL_ERROR "what the check said:\n${Err}")
endif()
