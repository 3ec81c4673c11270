# The layering check (check-layers.cmake) run on a small tree of its own, made
# under WORK with the program's layer list: the tree as made passes, and each
# kind of breach planted in it fails the check with a message naming it.
# Usage: cmake -DROOT=<source tree> -DWORK=<scratch folder> -P check-layers-test.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -DWORK=<scratch folder> -P check-layers-test.cmake")
endif()

set(tree ${WORK}/tree)
set(links ${WORK}/LayerLinks.cmake)
set(problems)

# The clean tree: app over style over platform, each linking what it includes.
function(plant_clean_tree)
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${tree}/src)
  configure_file(${ROOT}/cmake/Layers.cmake ${tree}/cmake/Layers.cmake COPYONLY)
  file(WRITE ${tree}/src/platform/Low.h "#pragma once\n")
  file(WRITE ${tree}/src/platform/Low.cpp "#include \"platform/Low.h\"\n")
  file(WRITE ${tree}/src/style/Look.h "#pragma once\n#include \"platform/Low.h\"\n")
  file(WRITE ${tree}/src/app/High.h "#pragma once\n")
  file(WRITE ${tree}/src/app/High.cpp "#include \"app/High.h\"\n\n#include \"platform/Low.h\"\n#include \"style/Look.h\"\n")
  file(WRITE ${tree}/src/app/CMakeLists.txt "tp_add_globbed_area_library(app DEPENDS tp_style)\n")
  file(WRITE ${links} "set(TP_LINKS_platform)\nset(TP_LINKS_style platform)\nset(TP_LINKS_app style)\n")
endfunction()

include(${ROOT}/tools/rule-check-expect.cmake)

# Runs the check on the tree: `expected` is PASS, or a text its failure must hold.
function(expect case expected)
  expect_check("${case}" "${expected}" check-layers.cmake -DROOT=${tree} -DLINKS=${links})
  set(problems ${problems} PARENT_SCOPE)
endfunction()

plant_clean_tree()
expect("clean tree" PASS)

file(APPEND ${tree}/src/platform/Low.cpp "#include \"app/High.h\"\n")
expect("upward include" "src/platform/Low.cpp (platform) includes app/High.h of the higher layer app")

plant_clean_tree()
file(APPEND ${tree}/src/style/Look.h "#include \"app/High.h\"\n")
expect("upward include in a header" "src/style/Look.h (style) includes app/High.h of the higher layer app")

plant_clean_tree()
file(APPEND ${links} "set(TP_LINKS_platform app)\n")
expect("upward link" "tp_platform (platform) links tp_app of the higher layer app")

plant_clean_tree()
file(WRITE ${tree}/src/window/Frame.h "#pragma once\n")
file(WRITE ${tree}/src/chrome/Bar.cpp "#include \"window/Frame.h\"\n")
file(APPEND ${links} "set(TP_LINKS_window chrome)\nset(TP_LINKS_chrome window)\n")
expect("links in a circle" "tp_window links itself through others")

plant_clean_tree()
file(APPEND ${links} "set(TP_LINKS_app platform)\n")
expect("include without a link" "src/app/High.cpp includes style/Look.h, but tp_app does not link tp_style")

plant_clean_tree()
file(WRITE ${tree}/src/stray/Lost.cpp "\n")
expect("file outside the layers" "src/stray/Lost.cpp lies in no folder of cmake/Layers.cmake")

plant_clean_tree()
file(WRITE ${tree}/src/app/CMakeLists.txt "if(TARGET tp_style)\n  target_link_libraries(tp_app PUBLIC tp_style)\nendif()\n")
expect("conditional link" "src/app/CMakeLists.txt links on a condition")

finish_check_test(layering)
