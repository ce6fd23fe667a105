# cmake -D folder=DIR -D forbidden=PREFIX -P CheckIncludes.cmake
#
# Fails, naming each line, when a C++ file under `folder` includes a header under
# `forbidden` (as `#include "PREFIX..."`): a library that lies below another includes none of
# its headers.
file(GLOB_RECURSE sources ${folder}/*.cpp ${folder}/*.h)
set(found)
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]${forbidden}")
  foreach(line ${lines})
    file(RELATIVE_PATH shown ${folder} ${source})
    list(APPEND found "  ${shown}: ${line}")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" found)
  message(FATAL_ERROR "files under ${folder} include ${forbidden}:\n${found}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files under ${folder}, none includes ${forbidden}")
