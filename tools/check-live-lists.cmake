# Holds the sources under src/ to one rule for keeping objects one does not
# own, as a widget goes.
#   A QPointer<T> is cleared only by ~QObject and casts what it holds to T as it
#   is read. A widget says it is going (`destroyed`) from ~QWidget, with its
#   own class gone; a list of QPointers searched then (removeAll(nullptr),
#   contains, indexOf), or one such pointer read, turns that half-destroyed
#   widget into a T. A LiveList and a LivePointer (platform/LiveObjects.h)
#   read null as soon as the object stops being what they point to. So:
#   - no container holds a QPointer: a list of such objects is a LiveList, a
#     pointer kept in a map a LivePointer;
#   - a handler of `destroyed` written in the connection reads no QPointer
#     but to a QObject or a QWidget (which a widget still is as it goes):
#     neither a member the file or its header declares, nor one it captures.
#     A scan cannot tell a widget's class from another's, so a pointer to any
#     other class is held to it.
# Usage: cmake -DROOT=<source tree> -P check-live-lists.cmake
# Prints every breach; fails if any.

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P check-live-lists.cmake")
endif()

set(breaches)

include(${CMAKE_CURRENT_LIST_DIR}/rule-check-scan.cmake)

# How many of `text`'s angle brackets are still open at its end (`->` is no
# bracket).
function(open_brackets text result)
  string(REPLACE "->" "" text "${text}")
  string(REGEX MATCHALL "<" opening "${text}")
  string(REGEX MATCHALL ">" closing "${text}")
  list(LENGTH opening opened)
  list(LENGTH closing closed)
  math(EXPR open "${opened} - ${closed}")
  set(${result} ${open} PARENT_SCOPE)
endfunction()

set(containers
  "QList|QVector|QVarLengthArray|QQueue|QStack|QSet|QHash|QMultiHash|QMap|QMultiMap|QCache|QContiguousCache"
  "std::vector|std::deque|std::list|std::forward_list|std::array|std::set|std::multiset|std::unordered_set"
  "std::unordered_multiset|std::map|std::multimap|std::unordered_map|std::unordered_multimap|std::span")
string(REPLACE ";" "|" containers "${containers}")

file(GLOB_RECURSE sources RELATIVE ${ROOT}/src ${ROOT}/src/*.cpp ${ROOT}/src/*.h)
list(SORT sources)
# The members (m_…) `text` declares as a QPointer to anything but a QObject
# or a QWidget.
function(typed_pointer_members text result)
  set(names)
  string(REGEX MATCHALL "QPointer[ \t\r\n]*<[ \t\r\n]*[A-Za-z0-9_:]+[ \t\r\n]*>[ \t\r\n]*m_[A-Za-z0-9_]*"
         declarations "${text}")
  foreach(declaration IN LISTS declarations)
    if(declaration MATCHES "<[ \t\r\n]*(QObject|QWidget)[ \t\r\n]*>")
      continue()
    endif()
    string(REGEX MATCH "m_[A-Za-z0-9_]*$" name "${declaration}")
    list(APPEND names ${name})
  endforeach()
  set(${result} ${names} PARENT_SCOPE)
endfunction()

foreach(source IN LISTS sources)
  file(READ ${ROOT}/src/${source} content)
  # Comments may name the forbidden form; only code counts.
  string(REGEX REPLACE "//[^\n]*" "" content "${content}")
  string(FIND "${content}" "QPointer" any)
  if(any LESS 0)
    string(REGEX REPLACE "\\.cpp$" ".h" header "${source}")
    if(header STREQUAL source OR NOT EXISTS ${ROOT}/src/${header})
      continue()
    endif()
    file(READ ${ROOT}/src/${header} declared)
    string(FIND "${declared}" "QPointer" any)
    if(any LESS 0)
      continue()
    endif()
  endif()

  # Handlers of `destroyed` that read a typed QPointer: one the file or its
  # header declares, or one written into the connection itself.
  set(declared "${content}")
  string(REGEX REPLACE "\\.cpp$" ".h" header "${source}")
  if(NOT header STREQUAL source AND EXISTS ${ROOT}/src/${header})
    file(READ ${ROOT}/src/${header} header_content)
    string(REGEX REPLACE "//[^\n]*" "" header_content "${header_content}")
    string(APPEND declared "\n${header_content}")
  endif()
  typed_pointer_members("${declared}" pointers)
  set(rest "${content}")
  set(offset 0)
  while(TRUE)
    string(FIND "${rest}" "::destroyed" at)
    if(at LESS 0)
      break()
    endif()
    math(EXPR absolute "${offset} + ${at}")
    math(EXPR next "${at} + 11")
    string(SUBSTRING "${rest}" ${next} -1 rest)
    math(EXPR offset "${offset} + ${next}")
    # The connect( this signal is an argument of.
    string(SUBSTRING "${content}" 0 ${absolute} before)
    string(FIND "${before}" "connect(" open REVERSE)
    if(open LESS 0)
      continue()
    endif()
    math(EXPR open "${open} + 7")
    call_text("${content}" ${open} call)
    string(LENGTH "${call}" call_length)
    math(EXPR call_end "${open} + ${call_length}")
    if(call_end LESS absolute OR NOT call MATCHES "\\[[^]]*\\][ \t\r\n]*(\\([^)]*\\))?[ \t\r\n]*(mutable)?[ \t\r\n]*{")
      continue()
    endif()
    set(read)
    string(REGEX MATCHALL "QPointer[ \t\r\n]*<[ \t\r\n]*[A-Za-z0-9_:]+[ \t\r\n]*>" written "${call}")
    foreach(pointer IN LISTS written)
      if(NOT pointer MATCHES "<[ \t\r\n]*(QObject|QWidget)[ \t\r\n]*>")
        string(REGEX REPLACE "[ \t\r\n]" "" pointer "${pointer}")
        set(read "the ${pointer} it captures")
        break()
      endif()
    endforeach()
    foreach(name IN LISTS pointers)
      if(call MATCHES "(^|[^A-Za-z0-9_.>])${name}([^A-Za-z0-9_]|$)")
        set(read "${name}")
        break()
      endif()
    endforeach()
    if(read)
      line_at("${content}" ${absolute} line)
      list(APPEND breaches
        "src/${source}:${line}: a handler of destroyed reads ${read}, which a widget on its way out turns into a class it no longer is: keep a LivePointer")
    endif()
  endwhile()

  # Each container's arguments, up to the end of the statement or the
  # parenthesis around them: a QPointer there with the container's bracket
  # still open is one it holds.
  set(rest "${content}")
  set(offset 0)
  while(TRUE)
    string(REGEX MATCH "(^|[^A-Za-z0-9_:])(${containers})[ \t\r\n]*<[^;{}()]*" found "${rest}")
    if(NOT found)
      break()
    endif()
    string(FIND "${rest}" "${found}" at)
    string(REGEX MATCH "^[^A-Za-z]?" lead "${found}")
    string(LENGTH "${lead}" lead_length)
    math(EXPR absolute "${offset} + ${at} + ${lead_length}")
    math(EXPR next "${at} + ${lead_length} + 1")
    string(SUBSTRING "${rest}" ${next} -1 rest)
    math(EXPR offset "${offset} + ${next}")

    string(REGEX MATCH "^[^<]*<" head "${found}")
    string(LENGTH "${head}" head_length)
    string(SUBSTRING "${found}" ${head_length} -1 arguments)
    string(FIND "${arguments}" "QPointer" held)
    while(held GREATER_EQUAL 0)
      string(SUBSTRING "${arguments}" 0 ${held} before)
      open_brackets("${before}" open)
      if(open GREATER_EQUAL 0)
        line_at("${content}" ${absolute} line)
        string(REGEX REPLACE "[ \t\r\n]*<.*" "" container "${head}")
        string(REGEX REPLACE "^[^A-Za-z]" "" container "${container}")
        list(APPEND breaches
          "src/${source}:${line}: ${container} holds a QPointer, which a widget on its way out turns into a class it no longer is: keep a LiveList, or LivePointers")
        break()
      endif()
      math(EXPR after "${held} + 8")
      string(SUBSTRING "${arguments}" ${after} -1 remaining)
      string(FIND "${remaining}" "QPointer" again)
      if(again LESS 0)
        break()
      endif()
      math(EXPR held "${after} + ${again}")
    endwhile()
  endwhile()
endforeach()

if(breaches)
  list(REMOVE_DUPLICATES breaches)
  list(LENGTH breaches count)
  string(REPLACE ";" "\n  " shown "${breaches}")
  message(FATAL_ERROR "${count} places keep a QPointer a widget on its way out is cast through:\n  ${shown}")
endif()
list(LENGTH sources count)
message(STATUS "No container holds a QPointer, and no handler of destroyed reads one, in ${count} files")
