# logdesk_add_qtest(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <seconds>] [UDEVBED])
# One QtTest executable per test class, registered with CTest under its own name, run without a
# display (offscreen platform). UDEVBED runs it under umockdev's preload library, so that libudev,
# /sys and the device nodes it opens are the mocked ones of its test bed.
function(logdesk_add_qtest name)
  if(NOT LOGDESK_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "UDEVBED" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt::Test ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(T_UDEVBED)
    find_program(UMOCKDEV_WRAPPER umockdev-wrapper REQUIRED)
    add_test(NAME ${name} COMMAND ${UMOCKDEV_WRAPPER} $<TARGET_FILE:${name}>)
    # The mocked nodes carry real names (ttyACM0), and the serial port's lock file in the real
    # lock directory is named after them: one such test at a time.
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK mocked_tty_nodes)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=logdesk.*.debug=false;ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:verify_asan_link_order=0;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
