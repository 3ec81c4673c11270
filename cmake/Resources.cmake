# Stages the run-time resources next to the build (build/resources): our own
# files from resources/ and the pinned npm packages from resources/node_modules.
# The layout mirrors what the program looks up: "<subfolder>/<name>.<ext>".
set(TP_NPM ${CMAKE_SOURCE_DIR}/resources/node_modules)
set(TP_STAGE ${CMAKE_BINARY_DIR}/resources)

# A build without the pinned packages would run, but its pages would show
# formulas and diagrams as source and its toolbars without icons: the
# configure stops instead of making such a build.
set(tp_npm_files
  @highlightjs/cdn-assets/highlight.min.js
  katex/dist/katex.min.js
  katex/dist/contrib/auto-render.min.js
  mermaid/dist/mermaid.min.js
  morphdom/dist/morphdom-umd.min.js
  lucide-static/icons)
set(tp_npm_missing)
foreach(file IN LISTS tp_npm_files)
  if(NOT EXISTS ${TP_NPM}/${file})
    list(APPEND tp_npm_missing resources/node_modules/${file})
  endif()
endforeach()
if(tp_npm_missing)
  list(JOIN tp_npm_missing "\n  " tp_npm_missing_text)
  message(FATAL_ERROR
    "The page resources are missing:\n  ${tp_npm_missing_text}\n"
    "Get them with ./tp build (which installs them, then builds), "
    "or with npm ci in resources/ before running cmake again.")
endif()

add_custom_target(tp_stage_resources ALL
  COMMAND ${CMAKE_COMMAND} -DNPM=${TP_NPM} -DSRC=${CMAKE_SOURCE_DIR}/resources
          -DDEST=${TP_STAGE} -P ${CMAKE_SOURCE_DIR}/cmake/StageResources.cmake
  COMMENT "Staging page resources"
  VERBATIM)
