# r08_add_test(NAME SOURCES files... LIBS targets... [DATABASE])
# Builds one Qt Test executable and registers it with ctest. Every test runs on the
# offscreen platform. DATABASE tests are registered once per engine in R08_TEST_ENGINES
# (sqlite always; postgresql when the test script has started a server) and receive the
# engine in R08_TEST_ENGINE.
set(R08_TEST_ENGINES "sqlite" CACHE STRING "Database engines the database tests run on")

function(r08_add_test name)
  cmake_parse_arguments(T "DATABASE" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  set(env "QT_QPA_PLATFORM=offscreen" "LC_ALL=C.UTF-8")
  if(T_DATABASE)
    foreach(engine ${R08_TEST_ENGINES})
      add_test(NAME ${name}_${engine} COMMAND ${name})
      set_tests_properties(${name}_${engine} PROPERTIES
        ENVIRONMENT "${env};R08_TEST_ENGINE=${engine}" LABELS "database;${engine}")
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  endif()
endfunction()
