# Read by CTest after the unit tests are listed: the unit tests that take long, labelled slow
# as the window's and the page's tests are, so that a build machine can leave them all out
# (ctest -LE slow).
set(_slow_unit_tests
  # Counts 2^31 polls one by one: half a minute here, far longer on a slow processor.
  Headless.AWaitBeyondThirtyTwoBitsIsCountedWhole)
foreach(_test ${_slow_unit_tests})
  set_tests_properties(${_test} PROPERTIES LABELS slow)
endforeach()
