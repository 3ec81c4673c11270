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

# Space Grotesk: pages declare one variable face for weights 100-900, so the
# staged TTF must be the variable font. The registry ships it as WOFF2; the
# setup installs woff2_decompress to turn it into the TTF pages load.
file(MAKE_DIRECTORY ${DEST}/Fonts)
set(sg_woff2 ${NPM}/@fontsource-variable/space-grotesk/files/space-grotesk-latin-wght-normal.woff2)
set(sg_ttf ${DEST}/Fonts/SpaceGrotesk-Variable.ttf)
find_program(WOFF2_DECOMPRESS woff2_decompress)
if(NOT EXISTS ${sg_woff2})
  message(WARNING "missing resource ${sg_woff2}")
elseif(NOT WOFF2_DECOMPRESS)
  message(WARNING "woff2_decompress is missing: run the setup (./tp build) first")
elseif(NOT EXISTS ${sg_ttf} OR ${sg_woff2} IS_NEWER_THAN ${sg_ttf})
  file(COPY_FILE ${sg_woff2} ${DEST}/Fonts/SpaceGrotesk-Variable.woff2)
  execute_process(COMMAND ${WOFF2_DECOMPRESS} ${DEST}/Fonts/SpaceGrotesk-Variable.woff2 RESULT_VARIABLE failed)
  file(REMOVE ${DEST}/Fonts/SpaceGrotesk-Variable.woff2)
  if(failed)
    message(WARNING "could not convert ${sg_woff2}")
  endif()
endif()

# The editor fonts the program registers at launch, from the Debian packages
# (fonts-jetbrains-mono, fonts-firacode) the setup installs.
foreach(font IN ITEMS /usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf
                      /usr/share/fonts/truetype/firacode/FiraCode-Regular.ttf)
  if(EXISTS ${font})
    get_filename_component(font_name ${font} NAME)
    stage_file(${font} ${DEST}/Fonts/${font_name})
  else()
    message(WARNING "missing font ${font}: run the setup (./tp build) first")
  endif()
endforeach()

# Symbol icons.
if(EXISTS ${NPM}/lucide-static/icons)
  file(COPY ${NPM}/lucide-static/icons DESTINATION ${DEST})
endif()
