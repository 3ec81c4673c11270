# tp_add_area_library(<area> SOURCES ... [DEPENDS ...])
# Creates the static library tp_<area> (slashes become underscores) for src/<area>.
# Headers are included as "<area>/File.h" from src/.
function(tp_add_area_library area)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  string(REPLACE "/" "_" target "tp_${area}")
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
endfunction()

# tp_test_data_dir(<target> <dir>): the test binary's testDataRoot(). It is one generated unit,
# not a -D flag, so only that unit depends on where the tree lives and every other unit of the
# binary stays shareable in the compiler cache between clones.
function(tp_test_data_dir target dir)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_data_dir.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT
    "#include <QString>\nQString testDataRoot() { return QStringLiteral(\"${dir}\"); }\n")
  target_sources(${target} PRIVATE ${source})
endfunction()

# tp_add_area_test(<area> SOURCES ... [DEPENDS ...])
# Creates the GoogleTest binary test_<area> with the shared test main.
function(tp_add_area_test area)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  string(REPLACE "/" "_" name "${area}")
  set(target test_${name})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE tp_test_main ${ARG_DEPENDS})
  tp_test_data_dir(${target} ${CMAKE_CURRENT_SOURCE_DIR}/data)
  add_dependencies(${target} tp_stage_resources)
  # A test's limit stands for a hang, not for a pace: on a busy machine the
  # longest tables of the web views take several minutes.
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --no-sandbox"
               TIMEOUT 900)
endfunction()

# tp_add_benchmark(<name> SOURCES ... [DEPENDS ...])
function(tp_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE tp_bench_main ${ARG_DEPENDS})
  add_dependencies(bench_${name} tp_stage_resources)
endfunction()

# tp_own_sources(<variable> <patterns>...): the files of the current folder and
# its subfolders that match, leaving out every subfolder with a CMakeLists.txt of
# its own (a library or a test binary of its own, such as vault/graph).
function(tp_own_sources variable)
  set(patterns)
  foreach(pattern IN LISTS ARGN)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
  endforeach()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${patterns})
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  set(own)
  foreach(file IN LISTS files)
    set(inside FALSE)
    foreach(list_file IN LISTS nested)
      get_filename_component(folder ${list_file} DIRECTORY)
      cmake_path(IS_PREFIX folder ${file} inside)
      if(inside)
        break()
      endif()
    endforeach()
    if(NOT inside)
      list(APPEND own ${file})
    endif()
  endforeach()
  set(${variable} ${own} PARENT_SCOPE)
endfunction()

# tp_add_globbed_area_library(<area> [DEPENDS ...]): tp_<area> from every .cpp/.h
# of the folder (several people add files to the big areas at once).
function(tp_add_globbed_area_library area)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  tp_own_sources(sources *.cpp *.h)
  if(NOT sources)
    return()
  endif()
  tp_add_area_library(${area} SOURCES ${sources} DEPENDS ${ARG_DEPENDS})
endfunction()

# tp_add_globbed_area_test(<area> [DEPENDS ...]): test_<area> from every .cpp in the folder.
function(tp_add_globbed_area_test area)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  string(REPLACE "/" "_" lib "tp_${area}")
  tp_own_sources(sources *.cpp *.h)
  if(NOT sources)
    return()
  endif()
  tp_add_area_test(${area} SOURCES ${sources} DEPENDS ${lib} ${ARG_DEPENDS})
endfunction()
