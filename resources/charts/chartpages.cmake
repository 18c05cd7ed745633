# The chart pages under ":/html/": our own pages (resources/charts/pages),
# scripts and style sheet (resources/charts/html), and the web libraries
# they load, copied from their Debian packages (no third-party code is kept
# in the tree). The qrc file is generated into the build folder and added
# to the resources library.

set(chart_js_root /usr/share/javascript)
set(chart_out ${CMAKE_CURRENT_BINARY_DIR}/charts/html)

# Refuses a library of another series than the pages are written for.
function(chart_require_series file pattern what)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${what}: ${file} is missing (see tools/debian-packages.txt)")
  endif()
  file(STRINGS ${file} hits REGEX "${pattern}" LIMIT_COUNT 1)
  if(NOT hits)
    message(FATAL_ERROR "${what}: ${file} is not of the series the chart pages need")
  endif()
endfunction()

chart_require_series(${chart_js_root}/d3/d3.js "d3 = {version: \"3\\.5\\.[0-9]+\"" "d3 3.5 (libjs-d3)")
chart_require_series(${chart_js_root}/jquery/jquery.js "version = \"3\\.6\\.[0-9]+\"" "jQuery 3.6 (libjs-jquery)")
chart_require_series(${chart_js_root}/jquery-ui/ui/version.js "\\$\\.ui\\.version = \"1\\.13\\.[0-9]+\""
                     "jQuery UI 1.13 (libjs-jquery-ui)")

# (resource name, source file) pairs of the copied libraries.
set(chart_libraries
  d3/d3.v3.js ${chart_js_root}/d3/d3.js
  jquery/jquery-3.6.js ${chart_js_root}/jquery/jquery.js)
# jQuery UI core modules, widget, position and menu with what menu needs.
foreach(module version keycode unique-id safe-active-element widget position)
  list(APPEND chart_libraries jquery-ui-1.13/ui/${module}.js ${chart_js_root}/jquery-ui/ui/${module}.js)
endforeach()
list(APPEND chart_libraries jquery-ui-1.13/ui/widgets/menu.js ${chart_js_root}/jquery-ui/ui/widgets/menu.js)
# The base theme with its images.
file(GLOB theme_files RELATIVE ${chart_js_root}/jquery-ui/themes/base
     ${chart_js_root}/jquery-ui/themes/base/*.css ${chart_js_root}/jquery-ui/themes/base/images/*.png)
list(FILTER theme_files EXCLUDE REGEX "\\.min\\.css$")
foreach(f ${theme_files})
  list(APPEND chart_libraries jquery-ui-1.13/themes/base/${f} ${chart_js_root}/jquery-ui/themes/base/${f})
endforeach()

set(chart_qrc_entries "")
list(LENGTH chart_libraries n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET chart_libraries ${i} name)
  list(GET chart_libraries ${j} source)
  configure_file(${source} ${chart_out}/${name} COPYONLY)
  string(APPEND chart_qrc_entries "    <file alias=\"html/${name}\">${chart_out}/${name}</file>\n")
endforeach()

# Scripts and the style sheet as they are.
file(GLOB_RECURSE own_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/charts/html
     ${CMAKE_CURRENT_SOURCE_DIR}/charts/html/*)
foreach(f ${own_files})
  string(APPEND chart_qrc_entries
         "    <file alias=\"html/${f}\">${CMAKE_CURRENT_SOURCE_DIR}/charts/html/${f}</file>\n")
endforeach()

# Each page is the shared head (pages/head.html: the libraries, the bridge,
# the menu bar) followed by the page's own body from pages/. A page is
# rewritten only when its text changes.
set(chart_pages_dir ${CMAKE_CURRENT_SOURCE_DIR}/charts/pages)
file(GLOB pages CONFIGURE_DEPENDS RELATIVE ${chart_pages_dir} ${chart_pages_dir}/*.html)
list(REMOVE_ITEM pages head.html)
file(READ ${chart_pages_dir}/head.html chart_head)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${chart_pages_dir}/head.html)
foreach(f ${pages})
  file(READ ${chart_pages_dir}/${f} body)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${chart_pages_dir}/${f})
  file(WRITE ${chart_out}/${f}.new "${chart_head}${body}")
  configure_file(${chart_out}/${f}.new ${chart_out}/${f} COPYONLY)
  file(REMOVE ${chart_out}/${f}.new)
  string(APPEND chart_qrc_entries "    <file alias=\"html/${f}\">${chart_out}/${f}</file>\n")
endforeach()

# Each self-paced question's chart loads a page URL of its own: the one
# short-answer page under the names barchartAN1.html to barchartAN99.html.
foreach(n RANGE 1 99)
  string(APPEND chart_qrc_entries
         "    <file alias=\"html/barchartAN${n}.html\">${chart_out}/barchartAN.html</file>\n")
endforeach()

set(chart_qrc ${CMAKE_CURRENT_BINARY_DIR}/charts/charts.qrc)
file(CONFIGURE OUTPUT ${chart_qrc}
     CONTENT "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n${chart_qrc_entries}</qresource>\n</RCC>\n")
