# Fails when LIBRARY defines any name of the utility framework's mutex
# classes: they are util's alone, and a second definition would interpose.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
if(out MATCHES "CCmMutexThread")
  message(FATAL_ERROR "${LIBRARY} defines mutex class names:\n${out}")
endif()
