# cmake -D binary=<test binary> -D list=<file> -D home=<dir> -P AppTestFunctions.cmake
#
# Writes the test functions a Qt Test binary lists (-functions), one name a line, for
# add_app_test(... BY_FUNCTION) to register. Fails when the binary cannot list them or
# lists none, so a function is never dropped unseen.
file(REMOVE_RECURSE ${home})
file(MAKE_DIRECTORY ${home}/runtime)
set(ENV{HOME} ${home})
set(ENV{XDG_RUNTIME_DIR} ${home}/runtime)
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${binary} -functions
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  file(REMOVE ${list})
  message(FATAL_ERROR "${binary} -functions failed (${result}):\n${errors}")
endif()
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*\\(\\)" found "${output}")
list(TRANSFORM found REPLACE "\\(\\)$" "")
if(NOT found)
  file(REMOVE ${list})
  message(FATAL_ERROR "${binary} -functions listed no test function:\n${output}")
endif()
list(JOIN found "\n" text)
file(WRITE ${list} "${text}\n")
