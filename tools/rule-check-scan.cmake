# What the rule checks under tools/ share to read a source file: where an
# offset lies and the text of a call.
# Usage: include(${CMAKE_CURRENT_LIST_DIR}/rule-check-scan.cmake) from a check beside it

# The line of `content` that offset `at` lies on.
function(line_at content at result)
  string(SUBSTRING "${content}" 0 ${at} before)
  string(REGEX MATCHALL "\n" newlines "${before}")
  list(LENGTH newlines count)
  math(EXPR line "${count} + 1")
  set(${result} ${line} PARENT_SCOPE)
endfunction()

# The text of the call whose opening parenthesis is at `open`, up to its
# closing one (or as far as 8000 characters go).
function(call_text content open result)
  string(SUBSTRING "${content}" ${open} 8000 window)
  string(LENGTH "${window}" length)
  set(depth 0)
  set(i 0)
  while(i LESS length)
    string(SUBSTRING "${window}" ${i} 1 c)
    if(c STREQUAL "(")
      math(EXPR depth "${depth} + 1")
    elseif(c STREQUAL ")")
      math(EXPR depth "${depth} - 1")
      if(depth EQUAL 0)
        break()
      endif()
    endif()
    math(EXPR i "${i} + 1")
  endwhile()
  string(SUBSTRING "${window}" 0 ${i} text)
  set(${result} "${text}" PARENT_SCOPE)
endfunction()
