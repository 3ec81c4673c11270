# Shared by the tests of the tree's rule checks. Runs the check `script`
# (under tools/) with the -D options that follow, on the tree the test
# planted: `expected` is PASS, or a text the check's failure must hold. What
# goes otherwise is added to `problems`.
function(expect_check case expected script)
  execute_process(
    COMMAND ${CMAKE_COMMAND} ${ARGN} -P ${ROOT}/tools/${script}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
  if(expected STREQUAL "PASS")
    if(NOT result EQUAL 0)
      list(APPEND problems "${case}: the check failed on a clean tree:\n${output}")
    endif()
  elseif(result EQUAL 0)
    list(APPEND problems "${case}: the check passed")
  else()
    string(FIND "${flat}" "${expected}" at)
    if(at LESS 0)
      list(APPEND problems "${case}: the failure does not say \"${expected}\":\n${output}")
    endif()
  endif()
  set(problems ${problems} PARENT_SCOPE)
endfunction()

# Ends a rule check's test: the planted tree goes, and the test fails with
# every case the check `name` let through or misreported, if any.
function(finish_check_test name)
  file(REMOVE_RECURSE ${WORK})
  if(problems)
    string(REPLACE ";" "\n" shown "${problems}")
    message(FATAL_ERROR "The ${name} check misses what it is there to catch:\n${shown}")
  endif()
  message(STATUS "The ${name} check fails on every planted breach")
endfunction()
