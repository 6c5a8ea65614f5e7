# CTest runs as many tests at once as the machine has processors.  The test
# presets hand CTest one resource with a slot for each processor
# (processors.json in the build directory, written here), and every test
# takes a slot, or more when it runs several processes of its own; the
# presets' job count is only an upper bound.
cmake_host_system_information(RESULT students_processors QUERY NUMBER_OF_LOGICAL_CORES)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/processors.json @ONLY CONTENT [[
{"version": {"major": 1, "minor": 0},
 "local": [{"processors": [{"id": "all", "slots": @students_processors@}]}]}
]])

# Sets `out` to `wanted` processors, or to all there are when that is fewer.
function(students_processors out wanted)
  if(wanted GREATER students_processors)
    set(wanted ${students_processors})
  endif()
  set(${out} ${wanted} PARENT_SCOPE)
endfunction()

# Gives `test` `count` processors (at most all there are).
function(students_test_processors test count)
  students_processors(count ${count})
  set_tests_properties(${test} PROPERTIES RESOURCE_GROUPS processors:${count})
endfunction()

# Gives each test of the calling directory that claims no processors one.
# (Tests that GoogleTest discovers at build time claim theirs themselves.)
function(students_tests_take_a_processor)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} RESOURCE_GROUPS groups)
    if(NOT groups)
      set_tests_properties(${test} PROPERTIES RESOURCE_GROUPS processors:1)
    endif()
  endforeach()
endfunction()
