# The web page's files, gathered where the server looks for them: share/zidivozo/web beside the
# binary in the build folder, ../share/zidivozo/web from an installed one. The terminal is
# xterm.js from npm (web/package.json, installed by `npm ci` in web/), the font DejaVu Sans
# Mono, which has every glyph of code page 437 the door shows.
set(ZIDIVOZO_WEB_SOURCE ${PROJECT_SOURCE_DIR}/web)
set(ZIDIVOZO_WEB_BUILT ${PROJECT_BINARY_DIR}/share/zidivozo/web)
find_file(ZIDIVOZO_WEB_FONT DejaVuSansMono.ttf PATHS /usr/share/fonts/truetype/dejavu
  NO_DEFAULT_PATH)
set(zidivozo_web_sources
  ${ZIDIVOZO_WEB_SOURCE}/index.html
  ${ZIDIVOZO_WEB_SOURCE}/scores.html
  ${ZIDIVOZO_WEB_SOURCE}/terminal.js
  ${ZIDIVOZO_WEB_SOURCE}/node_modules/@xterm/xterm/lib/xterm.js
  ${ZIDIVOZO_WEB_SOURCE}/node_modules/@xterm/xterm/css/xterm.css
  ${ZIDIVOZO_WEB_SOURCE}/node_modules/@xterm/addon-canvas/lib/addon-canvas.js)
if(ZIDIVOZO_LWS_FOUND AND EXISTS ${ZIDIVOZO_WEB_SOURCE}/node_modules/@xterm/xterm/lib/xterm.js
   AND ZIDIVOZO_WEB_FONT)
  add_custom_command(OUTPUT ${ZIDIVOZO_WEB_BUILT}/index.html
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZIDIVOZO_WEB_BUILT}
    COMMAND ${CMAKE_COMMAND} -E copy ${zidivozo_web_sources} ${ZIDIVOZO_WEB_BUILT}
    COMMAND ${CMAKE_COMMAND} -E copy ${ZIDIVOZO_WEB_FONT} ${ZIDIVOZO_WEB_BUILT}/font.ttf
    DEPENDS ${zidivozo_web_sources} VERBATIM)
  add_custom_target(zidivozo_web_files ALL DEPENDS ${ZIDIVOZO_WEB_BUILT}/index.html)
  add_dependencies(zidivozo zidivozo_web_files zidivozo-web)
  install(TARGETS zidivozo-web LIBRARY DESTINATION lib/zidivozo/web)
  install(FILES ${zidivozo_web_sources} DESTINATION ${CMAKE_INSTALL_DATADIR}/zidivozo/web)
  install(FILES ${ZIDIVOZO_WEB_FONT} DESTINATION ${CMAKE_INSTALL_DATADIR}/zidivozo/web
    RENAME font.ttf)
elseif(ZIDIVOZO_LWS_FOUND)
  message(STATUS "the web page's terminal is missing (cd web && npm ci; apt-get install "
                 "fonts-dejavu-core): the page is not built")
endif()
