# Runs setup-pack and checks its exit status and that its output (stdout and
# stderr together) holds a text.
#   cmake -DTOOL=... -DARGS="a|b|c" -DEXPECT_EXIT=N -DEXPECT_TEXT=... -P show_script_check.cmake
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${TOOL} ${args} RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL EXPECT_EXIT)
  message(FATAL_ERROR "exit status ${status}, expected ${EXPECT_EXIT}\n${out}${err}")
endif()
string(FIND "${out}${err}" "${EXPECT_TEXT}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "output lacks: ${EXPECT_TEXT}\n${out}${err}")
endif()
