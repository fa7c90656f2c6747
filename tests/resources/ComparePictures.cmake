# Runs the picture script into OUTPUT_DIR and fails unless every picture equals the committed one.
if(NOT PYTHON)
  message(FATAL_ERROR "Python 3 was not found when the build was configured, so ${SCRIPT} cannot be run "
                      "(Debian: python3); install it and configure again")
endif()
file(REMOVE_RECURSE "${OUTPUT_DIR}")
execute_process(COMMAND "${PYTHON}" "${SCRIPT}" "${OUTPUT_DIR}" RESULT_VARIABLE script_result)
if(NOT script_result EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} failed: ${script_result}")
endif()

foreach(picture bitmap101.bmp mainicon.ico about.bmp)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT_DIR}/${picture}" "${COMMITTED_DIR}/${picture}"
                  RESULT_VARIABLE compare_result)
  if(NOT compare_result EQUAL 0)
    message(FATAL_ERROR "${picture}: the script now makes other bytes than the committed file; "
                        "run the script and commit its output")
  endif()
endforeach()
