# Holds the sources under src/ to one rule for work that ends on another thread:
# it comes back only to an object that still lives.
#   - no QFuture continuation (then, onFailed, onCanceled) takes a context
#     object: Qt 6.4 decides on the worker's thread whether the context lives
#     and posts to it after, so one destroyed in between is reached when gone.
#     continueOnOwner (platform/OwnerContinuation.h) is the way back; a
#     continuation with no context (its first argument a lambda) stays on the
#     worker and touches no object.
#   - no job handed to QtConcurrent::run calls an object back itself
#     (QMetaObject::invokeMethod, a signal): the future's continuation does.
# Usage: cmake -DROOT=<source tree> -P check-continuations.cmake
# Prints every breach; fails if any.

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P check-continuations.cmake")
endif()

set(breaches)

include(${CMAKE_CURRENT_LIST_DIR}/rule-check-scan.cmake)

file(GLOB_RECURSE sources RELATIVE ${ROOT}/src ${ROOT}/src/*.cpp ${ROOT}/src/*.h)
list(SORT sources)
foreach(source IN LISTS sources)
  file(READ ${ROOT}/src/${source} content)
  # Comments may name the forbidden form; only code counts.
  string(REGEX REPLACE "//[^\n]*" "" content "${content}")

  # Continuations with a context: the first argument is anything but a lambda.
  set(rest "${content}")
  set(offset 0)
  while(TRUE)
    string(REGEX MATCH "\\.(then|onFailed|onCanceled)[ \t\r\n]*\\([ \t\r\n]*([^[ \t\r\n)])" found "${rest}")
    if(NOT found)
      break()
    endif()
    string(FIND "${rest}" "${found}" at)
    math(EXPR absolute "${offset} + ${at}")
    string(LENGTH "${found}" found_length)
    math(EXPR next "${at} + ${found_length}")
    string(SUBSTRING "${rest}" ${next} -1 rest)
    math(EXPR offset "${offset} + ${next}")
    # QtFuture::Launch chooses where a continuation runs, not an object to reach.
    string(SUBSTRING "${content}" ${absolute} 80 head)
    if(head MATCHES "^\\.[a-zA-Z]+[ \t\r\n]*\\([ \t\r\n]*QtFuture::Launch")
      continue()
    endif()
    line_at("${content}" ${absolute} line)
    string(REGEX REPLACE "^\\.([a-zA-Z]+).*" "\\1" name "${found}")
    list(APPEND breaches "src/${source}:${line}: ${name}() with a context may reach it after it is gone: use continueOnOwner")
  endwhile()

  # Jobs of QtConcurrent::run that call an object back from the worker.
  set(rest "${content}")
  set(offset 0)
  while(TRUE)
    string(FIND "${rest}" "QtConcurrent::run(" at)
    if(at LESS 0)
      break()
    endif()
    math(EXPR open "${offset} + ${at} + 17")
    math(EXPR next "${at} + 18")
    string(SUBSTRING "${rest}" ${next} -1 rest)
    math(EXPR offset "${offset} + ${next}")
    call_text("${content}" ${open} call)
    if(call MATCHES "QMetaObject::invokeMethod|Q_EMIT|[^a-zA-Z_]emit[ \t]")
      line_at("${content}" ${open} line)
      list(APPEND breaches "src/${source}:${line}: a job of QtConcurrent::run calls an object from the worker: continue its future with continueOnOwner")
    endif()
  endwhile()
endforeach()

if(breaches)
  list(LENGTH breaches count)
  string(REPLACE ";" "\n  " shown "${breaches}")
  message(FATAL_ERROR "${count} continuations may reach an object that is gone:\n  ${shown}")
endif()
list(LENGTH sources count)
message(STATUS "No continuation reaches a gone object in ${count} files")
