# Stages the run-time resources next to the build (build/resources): our own
# files from resources/ and the pinned npm packages from resources/node_modules.
# The layout mirrors what the program looks up: "<subfolder>/<name>.<ext>".
set(TP_NPM ${CMAKE_SOURCE_DIR}/resources/node_modules)
set(TP_STAGE ${CMAKE_BINARY_DIR}/resources)

if(NOT EXISTS ${TP_NPM})
  message(WARNING "resources/node_modules is missing: run the setup (./tp build) first")
endif()

add_custom_target(tp_stage_resources ALL
  COMMAND ${CMAKE_COMMAND} -DNPM=${TP_NPM} -DSRC=${CMAKE_SOURCE_DIR}/resources
          -DDEST=${TP_STAGE} -P ${CMAKE_SOURCE_DIR}/cmake/StageResources.cmake
  COMMENT "Staging page resources"
  VERBATIM)
