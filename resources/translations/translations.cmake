# The translations under ":/translations/": the application's own catalogues,
# compiled from translations/*.ts by lrelease as build steps (a .qm written
# at each configure would relink every program on each build), and Qt's
# Portuguese texts.
# Debian ships Qt's Brazilian Portuguese base catalogue only, so it is taken
# under the name the language picker loads ("qt_pt.qm").
find_package(Qt5LinguistTools REQUIRED)

set(translations_out ${CMAKE_CURRENT_BINARY_DIR}/translations)
set(translations_qt_pt /usr/share/qt5/translations/qtbase_pt_BR.qm)
if(NOT EXISTS ${translations_qt_pt})
  message(FATAL_ERROR "${translations_qt_pt} is missing (qttranslations5-l10n, see tools/debian-packages.txt)")
endif()
configure_file(${translations_qt_pt} ${translations_out}/qt_pt.qm COPYONLY)
set(translations_qrc_entries "    <file alias=\"translations/qt_pt.qm\">${translations_out}/qt_pt.qm</file>\n")

# Loaded by the picker: the top folder. Shipped but never loaded: the
# "translations" sub-folder.
set(translations_loaded BallotixLite_en BallotixLite_pt_BR)
set(translations_spare BallotixLite_en_US BallotixLite_es BallotixLite_fr BallotixLite_fr_CA)
foreach(name ${translations_loaded} ${translations_spare})
  set(ts ${CMAKE_CURRENT_SOURCE_DIR}/translations/${name}.ts)
  set(qm ${translations_out}/${name}.qm)
  add_custom_command(OUTPUT ${qm}
    COMMAND Qt5::lrelease -silent ${ts} -qm ${qm}
    DEPENDS ${ts} Qt5::lrelease
    COMMENT "Compiling translation ${name}.qm"
    VERBATIM)
  if(name IN_LIST translations_spare)
    string(APPEND translations_qrc_entries "    <file alias=\"translations/translations/${name}.qm\">${qm}</file>\n")
  else()
    string(APPEND translations_qrc_entries "    <file alias=\"translations/${name}.qm\">${qm}</file>\n")
  endif()
endforeach()

set(translations_qrc ${translations_out}/translations.qrc)
# Rewritten only when its text changes, so a reconfigure does not rebuild it.
file(CONFIGURE OUTPUT ${translations_qrc}
     CONTENT "<RCC>\n  <qresource prefix=\"/\">\n${translations_qrc_entries}  </qresource>\n</RCC>\n")
# rcc runs after the catalogues are compiled and again when one changes.
set_source_files_properties(${translations_qrc} PROPERTIES SKIP_AUTORCC ON)
qt5_add_resources(translations_rcc ${translations_qrc})
