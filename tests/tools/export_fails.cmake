# wizard-script --export into a folder it cannot make (its place is a file) exits 3 and says why,
# after writing the log as always.
set(work ${CMAKE_CURRENT_BINARY_DIR}/export-fails)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
file(WRITE ${work}/road.wiz "install\nstart\n")
file(WRITE ${work}/file "x")
execute_process(COMMAND ${TOOL} ${work}/road.wiz --log ${work}/log.txt --export ${work}/file/out
                RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
if(NOT rc EQUAL 3)
  message(FATAL_ERROR "exit ${rc}, not 3: ${err}")
endif()
if(NOT err MATCHES "wizard-script: cannot make the folder ${work}/file/out")
  message(FATAL_ERROR "no reason given: ${err}")
endif()
if(NOT EXISTS ${work}/log.txt)
  message(FATAL_ERROR "no log written")
endif()
