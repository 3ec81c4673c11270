# The layers of the libraries under src/, from the ground up: each line names a
# layer and the folders of its libraries. A folder holds one library, tp_<folder>
# with "/" as "_", and the folders below it that hold libraries of their own.
# A library may include and link what lies in its own layer or below, never
# above; tools/check-layers.cmake holds the tree to this (the test "Layering").
set(TP_LAYERS
  "platform: platform"
  "style:    style"
  "engines:  export/settings vault document export ai/engine voice presentation"
  "views:    editor preview presentation/view vault/graph vault/switcher"
  "window:   window chrome"
  "panels:   vault/sidebar ai/panel ai/settings settings onboarding export_dialog"
  "app:      app")

# tp_read_layers(): sets TP_LAYER_FOLDERS (every folder, from the ground up) and,
# for each folder with id <id> (the folder with "/" as "_"), TP_LAYER_INDEX_<id>
# (0 for the lowest layer) and TP_LAYER_NAME_<id>.
function(tp_read_layers)
  set(folders)
  set(index 0)
  foreach(line IN LISTS TP_LAYERS)
    if(NOT line MATCHES "^([a-z_]+): *(.*)$")
      message(FATAL_ERROR "cmake/Layers.cmake: \"${line}\" is not \"layer: folder ...\"")
    endif()
    set(name ${CMAKE_MATCH_1})
    separate_arguments(members UNIX_COMMAND "${CMAKE_MATCH_2}")
    foreach(folder IN LISTS members)
      string(REPLACE "/" "_" id ${folder})
      list(APPEND folders ${folder})
      set(TP_LAYER_INDEX_${id} ${index} PARENT_SCOPE)
      set(TP_LAYER_NAME_${id} ${name} PARENT_SCOPE)
    endforeach()
    math(EXPR index "${index} + 1")
  endforeach()
  set(TP_LAYER_FOLDERS ${folders} PARENT_SCOPE)
endfunction()

# tp_write_layer_links(<file>): writes, for the check, which library of the list
# links which (directly), as "set(TP_LINKS_<id> <folder>...)" lines. Called once
# every folder is added; a folder that defines a library other than its own
# stops the configuration, as the check could not tell the two apart.
function(tp_write_layer_links file)
  tp_read_layers()
  set(text "# Written by the configuration (cmake/Layers.cmake): the links between the layers' libraries.\n")
  foreach(folder IN LISTS TP_LAYER_FOLDERS)
    string(REPLACE "/" "_" id ${folder})
    set(folder_of_tp_${id} ${folder})
  endforeach()
  foreach(folder IN LISTS TP_LAYER_FOLDERS)
    string(REPLACE "/" "_" id ${folder})
    get_directory_property(targets DIRECTORY ${CMAKE_SOURCE_DIR}/src/${folder} BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "LIBRARY$" AND NOT target STREQUAL "tp_${id}")
        message(FATAL_ERROR "src/${folder} defines the library ${target}: a folder holds one library, tp_${id}")
      endif()
    endforeach()
    if(NOT TARGET tp_${id})
      message(FATAL_ERROR "src/${folder} defines no library tp_${id}")
    endif()
    set(links)
    get_target_property(libraries tp_${id} LINK_LIBRARIES)
    foreach(library IN LISTS libraries)
      if(DEFINED folder_of_${library})
        list(APPEND links ${folder_of_${library}})
      endif()
    endforeach()
    string(APPEND text "set(TP_LINKS_${id} ${links})\n")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
endfunction()
