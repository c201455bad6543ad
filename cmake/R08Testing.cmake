# r08_add_test(NAME SOURCES files... LIBS targets... [DATABASE])
# Builds one Qt Test executable and registers it with ctest. Every test runs on the
# offscreen platform. DATABASE tests are registered once per engine of
# R08_DATABASE_ENGINES and receive it in R08_TEST_ENGINE; the postgresql runs are
# registered when the test server of scripts/run-tests.sh is on (R08_TEST_SERVER),
# and then always run: a missing server fails them, it never skips them.
set(_r08_engines_help "Engines the database tests run on (postgresql needs R08_TEST_SERVER)")
get_property(_r08_engines_old_help CACHE R08_DATABASE_ENGINES PROPERTY HELPSTRING)
if(_r08_engines_old_help STREQUAL "Engines the database tests run on by default")
  # A build folder configured when the default was SQLite alone takes the new default.
  set(R08_DATABASE_ENGINES "sqlite;postgresql" CACHE STRING "${_r08_engines_help}" FORCE)
endif()
set(R08_DATABASE_ENGINES "sqlite;postgresql" CACHE STRING "${_r08_engines_help}")
option(R08_TEST_SERVER "A PostgreSQL test server is started for the tests" OFF)

function(r08_add_test name)
  cmake_parse_arguments(T "DATABASE" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  set(env "QT_QPA_PLATFORM=offscreen" "LC_ALL=C.UTF-8")
  if(T_DATABASE)
    set(engines ${R08_DATABASE_ENGINES})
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
