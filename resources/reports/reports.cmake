# The report templates under ":/Reports/Excel/" and ":/Reports/Html/": each
# one a zip of its text sources under resources/reports, with the column
# letter table, the stylesheets it shares with others ("excel/cells.xsl",
# "html/page.xsl") and, for a workbook, its base package ("Archive.zip.xlsx",
# itself a zip of reports/base and the template's own base/ folder, whose
# parts win). The
# zips are made at build time with cmake -E tar; the qrc lists them.

set(reports_src ${CMAKE_CURRENT_SOURCE_DIR}/reports)
set(reports_out ${CMAKE_CURRENT_BINARY_DIR}/reports)

# The column letters 1 to 399 (A to OI): bijective base 26.
set(letters ABCDEFGHIJKLMNOPQRSTUVWXYZ)
set(list02 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<strings>\n")
foreach(id RANGE 1 399)
  set(n ${id})
  set(label "")
  while(n GREATER 0)
    math(EXPR n "${n} - 1")
    math(EXPR digit "${n} % 26")
    math(EXPR n "${n} / 26")
    string(SUBSTRING ${letters} ${digit} 1 letter)
    set(label "${letter}${label}")
  endwhile()
  string(APPEND list02 "  <string id=\"${id}\">${label}</string>\n")
endforeach()
string(APPEND list02 "</strings>\n")
file(CONFIGURE OUTPUT ${reports_out}/list02.xml CONTENT "${list02}")

file(GLOB_RECURSE reports_base_parts CONFIGURE_DEPENDS LIST_DIRECTORIES false ${reports_src}/base/*)
list(FILTER reports_base_parts EXCLUDE REGEX "\\.py$")

# report_template(<zip name> <source folder> <prefix> <with base package>
#                 [shared stylesheets...])
set(reports_zips "")
set(reports_qrc_entries "")
function(report_template zip folder prefix package)
  file(GLOB files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${reports_src}/${folder}/*)
  foreach(shared ${ARGN})
    list(APPEND files ${reports_src}/${shared})
  endforeach()
  set(depends ${files} ${reports_out}/list02.xml ${reports_src}/pack.cmake)
  set(base "")
  if(package)
    file(GLOB_RECURSE own CONFIGURE_DEPENDS LIST_DIRECTORIES false ${reports_src}/${folder}/base/*)
    list(APPEND depends ${reports_base_parts} ${own})
    set(base "${reports_src}/base;${reports_src}/${folder}/base")
  endif()
  add_custom_command(
    OUTPUT ${reports_out}/${zip}
    COMMAND ${CMAKE_COMMAND} "-DFILES=${files};${reports_out}/list02.xml" "-DBASE=${base}"
            -DSTAGE=${reports_out}/stage/${zip} -DOUT=${reports_out}/${zip} -P ${reports_src}/pack.cmake
    DEPENDS ${depends}
    COMMENT "Packing report template ${zip}"
    VERBATIM)
  set(reports_zips ${reports_zips} ${reports_out}/${zip} PARENT_SCOPE)
  set(reports_qrc_entries "${reports_qrc_entries}    <file alias=\"Reports/${prefix}/${zip}\">${reports_out}/${zip}</file>\n"
      PARENT_SCOPE)
endfunction()

report_template(rpt_SessionSummary_xslt.zip excel/session Excel TRUE excel/cells.xsl)
report_template(rpt_StudentSummary_xslt.zip excel/student Excel TRUE excel/cells.xsl)
report_template(rpt_OverallSummary_xslt.zip excel/overall Excel TRUE excel/cells.xsl)
report_template(htmRpt_SessionSummary_xslt.zip html/session Html FALSE)
report_template(htmRpt_StudentSummary_xslt.zip html/student Html FALSE html/page.xsl)
report_template(htmRpt_OverallSummary_xslt.zip html/overall Html FALSE html/page.xsl)

set(reports_qrc ${reports_out}/reports.qrc)
file(CONFIGURE OUTPUT ${reports_qrc}
     CONTENT "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n${reports_qrc_entries}</qresource>\n</RCC>\n")
# rcc runs after the zips exist and again when one changes.
set_source_files_properties(${reports_qrc} PROPERTIES SKIP_AUTORCC ON)
qt5_add_resources(reports_rcc ${reports_qrc})
