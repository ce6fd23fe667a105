# add_app_test(name SOURCES a.cpp ... LIBS lib ... [ENV VAR=value ...] [TIMEOUT s]
#              [BY_FUNCTION])
#
# With BY_FUNCTION, the binary is registered once per test function, as name.f, each run
# with that function alone and its own home: a long walk split by function then runs in
# parallel, and no function comes near Qt Test's watchdog of five minutes a function. The
# functions are the ones the binary itself lists (Qt Test's -functions) after each link, so
# a slot added to the file runs without being named anywhere else; a binary that cannot
# list them fails its build, and one not built yet shows as a failing name.NOT_BUILT.
#
# A test may take TIMEOUT seconds; without it, APP_TEST_TIMEOUT as the test's folder (or a
# folder above it) set it, else 300. A folder sets its default once at its top, and a test
# names its own only where it needs more.
#
# Every test runs with a fresh HOME and a private 0700 XDG_RUNTIME_DIR under the build
# tree, English-neutral C.UTF-8 locale, the offscreen platform and the light look (a test
# that wants the desktop asked, or the dark look, says so), so nothing leaks between tests
# or into the developer's own settings.
function(add_app_test name)
  cmake_parse_arguments(T "BY_FUNCTION" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "add_app_test(${name}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  # A test's own code only drives the application's libraries, which keep the build's
  # optimisation; unoptimised, the large test files build in little over half the time. The
  # benchmarks keep it, their loops being part of what they measure.
  if(NOT name MATCHES "^bench_")
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O0>)
  endif()
  # The application's network library, loaded with the test rather than found beside a
  # library: a test may link the application's classes without app.so. Nothing calls into
  # it by name (its classes are reached through the table it hands out), so the linker is
  # told to keep it.
  if(TARGET app_network_testing)
    target_link_libraries(${name} PRIVATE
      "-Wl,--push-state,--no-as-needed" app_network_testing "-Wl,--pop-state")
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  if(NOT T_TIMEOUT)
    if(APP_TEST_TIMEOUT)
      set(T_TIMEOUT ${APP_TEST_TIMEOUT})
    else()
      set(T_TIMEOUT 300)
    endif()
  endif()
  set(environment
    HOME={home}
    XDG_CONFIG_HOME={home}/.config
    XDG_DATA_HOME={home}/.local/share
    XDG_CACHE_HOME={home}/.cache
    XDG_RUNTIME_DIR={home}/runtime
    QT_QPA_PLATFORM=offscreen
    LANG=C.UTF-8 LC_ALL=C.UTF-8
    DAVAVI_COLOR_SCHEME=light
    ${T_ENV})
  set(homes ${CMAKE_BINARY_DIR}/test-home)
  if(NOT T_BY_FUNCTION)
    string(REPLACE "{home}" ${homes}/${name} env "${environment}")
    add_test(NAME ${name}
      COMMAND ${CMAKE_COMMAND} -E env ${env}
        ${PROJECT_SOURCE_DIR}/tests/support/run-test.sh ${homes}/${name} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
    return()
  endif()
  # After each link the binary writes its function list; CTest reads it when it runs (the
  # way CMake's own gtest_discover_tests does) and registers one test per line.
  set(list ${CMAKE_CURRENT_BINARY_DIR}/${name}.functions)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D binary=$<TARGET_FILE:${name}> -D list=${list}
      -D home=${homes}/${name}.list -P ${PROJECT_SOURCE_DIR}/cmake/AppTestFunctions.cmake
    BYPRODUCTS ${list}
    VERBATIM)
  list(JOIN environment "]==] [==[" env)
  set(registration ${CMAKE_CURRENT_BINARY_DIR}/${name}.ctest.cmake)
  file(GENERATE OUTPUT ${registration} CONTENT "\
if(NOT EXISTS [==[${list}]==])
  add_test([==[${name}.NOT_BUILT]==] [==[${name}.NOT_BUILT]==])
  return()
endif()
file(STRINGS [==[${list}]==] functions)
foreach(function IN LISTS functions)
  set(run \"${name}.\${function}\")
  set(home \"${homes}/\${run}\")
  set(env [==[${env}]==])
  string(REPLACE {home} \${home} env \"\${env}\")
  add_test(\${run} [==[${CMAKE_COMMAND}]==] -E env \${env}
    [==[${PROJECT_SOURCE_DIR}/tests/support/run-test.sh]==] \${home}
    [==[$<TARGET_FILE:${name}>]==] \${function})
  set_tests_properties(\${run} PROPERTIES TIMEOUT ${T_TIMEOUT})
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${registration})
endfunction()
