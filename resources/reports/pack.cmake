# Packs one report template: FILES go to the zip's top level; when BASE
# names folders, their files are zipped first as the base package
# "Archive.zip.xlsx" beside them. Run by reports.cmake with cmake -P.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/files)

if(BASE)
  set(parts "")
  foreach(folder ${BASE})
    file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${folder} ${folder}/*)
    list(FILTER found EXCLUDE REGEX "\\.py$")
    foreach(part ${found})
      # A later folder's part replaces an earlier one's, also when both
      # carry the same time stamp (file(COPY) would skip it then).
      get_filename_component(dir ${STAGE}/base/${part} DIRECTORY)
      file(MAKE_DIRECTORY ${dir})
      file(COPY_FILE ${folder}/${part} ${STAGE}/base/${part})
      list(APPEND parts ${part})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES parts)
  # The steps write into these folders and cannot make them; empty folder
  # entries, no sample parts.
  foreach(dir docProps xl/_rels xl/worksheets/_rels xl/drawings/_rels xl/media)
    file(MAKE_DIRECTORY ${STAGE}/base/${dir})
    list(APPEND parts ${dir})
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${STAGE}/files/Archive.zip.xlsx --format=zip -- ${parts}
                  WORKING_DIRECTORY ${STAGE}/base RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "base package of ${OUT}: ${status}")
  endif()
endif()

set(names "")
foreach(f ${FILES})
  if(NOT IS_DIRECTORY ${f})
    file(COPY ${f} DESTINATION ${STAGE}/files)
    get_filename_component(name ${f} NAME)
    list(APPEND names ${name})
  endif()
endforeach()
if(BASE)
  list(APPEND names Archive.zip.xlsx)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT} --format=zip -- ${names}
                WORKING_DIRECTORY ${STAGE}/files RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "template ${OUT}: ${status}")
endif()
