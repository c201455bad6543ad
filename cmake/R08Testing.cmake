# r08_add_test(NAME SOURCES files... LIBS targets... [DATABASE [ENGINES engine...]])
# Builds one Qt Test executable and registers it with ctest. Every test runs on the
# offscreen platform. DATABASE tests are registered once per engine (ENGINES, or
# R08_DATABASE_ENGINES by default) and receive it in R08_TEST_ENGINE; the
# postgresql runs need the server that scripts/run-tests.sh starts (R08_TEST_SERVER).
set(R08_DATABASE_ENGINES "sqlite" CACHE STRING "Engines the database tests run on by default")
option(R08_TEST_SERVER "A PostgreSQL test server is started for the tests" OFF)

function(r08_add_test name)
  cmake_parse_arguments(T "DATABASE" "" "SOURCES;LIBS;ENGINES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  set(env "QT_QPA_PLATFORM=offscreen" "LC_ALL=C.UTF-8")
  if(T_DATABASE)
    set(engines ${R08_DATABASE_ENGINES})
    if(T_ENGINES)
      set(engines ${T_ENGINES})
    endif()
    if(NOT R08_TEST_SERVER)
      list(REMOVE_ITEM engines postgresql)
    endif()
    foreach(engine ${engines})
      add_test(NAME ${name}_${engine} COMMAND ${name})
      set_tests_properties(${name}_${engine} PROPERTIES
        ENVIRONMENT "${env};R08_TEST_ENGINE=${engine}" LABELS "database;${engine}")
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  endif()
endfunction()
