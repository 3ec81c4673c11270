# Run as a script (cmake -P) by the tp_stage_resources target.
file(MAKE_DIRECTORY ${DEST})

function(stage_file from to)
  if(EXISTS ${from})
    file(COPY_FILE ${from} ${to} ONLY_IF_DIFFERENT)
  else()
    message(WARNING "missing resource ${from}")
  endif()
endfunction()

# Our own resources (everything but the npm manifest and its modules).
file(GLOB own RELATIVE ${SRC} ${SRC}/*)
foreach(entry IN LISTS own)
  if(entry MATCHES "^(node_modules|package\\.json|package-lock\\.json)$")
    continue()
  endif()
  if(IS_DIRECTORY ${SRC}/${entry})
    file(COPY ${SRC}/${entry} DESTINATION ${DEST})
  else()
    stage_file(${SRC}/${entry} ${DEST}/${entry})
  endif()
endforeach()

# highlight.js: the browser bundle and its style sheets.
file(MAKE_DIRECTORY ${DEST}/highlight)
stage_file(${NPM}/@highlightjs/cdn-assets/highlight.min.js ${DEST}/highlight/highlight.min.js)
if(EXISTS ${NPM}/@highlightjs/cdn-assets/styles)
  file(COPY ${NPM}/@highlightjs/cdn-assets/styles DESTINATION ${DEST}/highlight)
endif()
# The newer highlight.js style set, for the themes the pinned bundle lacks
# (only its style sheets: its script does not run in Qt's engine).
if(EXISTS ${NPM}/highlightjs-styles-modern/styles)
  file(COPY ${NPM}/highlightjs-styles-modern/styles/ DESTINATION ${DEST}/highlight/styles-modern
       FILES_MATCHING PATTERN "*.min.css")
endif()

# KaTeX: script, style sheet and fonts.
file(MAKE_DIRECTORY ${DEST}/KaTeX)
stage_file(${NPM}/katex/dist/katex.min.js ${DEST}/KaTeX/katex.min.js)
stage_file(${NPM}/katex/dist/katex.min.css ${DEST}/KaTeX/katex.min.css)
stage_file(${NPM}/katex/dist/contrib/auto-render.min.js ${DEST}/KaTeX/auto-render.min.js)
if(EXISTS ${NPM}/katex/dist/fonts)
  file(COPY ${NPM}/katex/dist/fonts DESTINATION ${DEST}/KaTeX)
endif()

# Mermaid and morphdom at the root.
stage_file(${NPM}/mermaid/dist/mermaid.min.js ${DEST}/mermaid.min.js)
stage_file(${NPM}/morphdom/dist/morphdom-umd.min.js ${DEST}/morphdom.min.js)

# Space Grotesk: the regular face is what pages and the UI load by name.
file(MAKE_DIRECTORY ${DEST}/Fonts)
set(sg ${NPM}/@expo-google-fonts/space-grotesk)
stage_file(${sg}/SpaceGrotesk_400Regular.ttf ${DEST}/Fonts/SpaceGrotesk-Variable.ttf)
foreach(face 300Light 500Medium 600SemiBold 700Bold)
  stage_file(${sg}/SpaceGrotesk_${face}.ttf ${DEST}/Fonts/SpaceGrotesk-${face}.ttf)
endforeach()

# Symbol icons.
if(EXISTS ${NPM}/lucide-static/icons)
  file(COPY ${NPM}/lucide-static/icons DESTINATION ${DEST})
endif()
