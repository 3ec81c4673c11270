# Installs the build into a temporary prefix and checks the installed layout:
# the program, its resources, a desktop entry that desktop-file-validate
# accepts, and the icon.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "install failed")
endif()
foreach(expected bin/tallowpress share/applications/tallowpress.desktop
                 share/icons/hicolor/scalable/apps/tallowpress.svg share/tallowpress/resources/morphdom.min.js)
  if(NOT EXISTS ${PREFIX}/${expected})
    message(FATAL_ERROR "not installed: ${expected}")
  endif()
endforeach()
find_program(VALIDATE desktop-file-validate REQUIRED)
execute_process(COMMAND ${VALIDATE} ${PREFIX}/share/applications/tallowpress.desktop
                RESULT_VARIABLE invalid OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(invalid OR report)
  message(FATAL_ERROR "desktop entry: ${report}")
endif()
file(REMOVE_RECURSE ${PREFIX})
