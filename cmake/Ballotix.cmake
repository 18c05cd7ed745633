# One call per target: each subsystem's CMakeLists.txt declares its sources
# and the subsystems it depends on, nothing else.

set(BALLOTIX_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# The headers a library offers: a folder of the build tree holding links to
# <dir>'s entries under the include path <rel> ("core", "engine/qt"), minus
# the sub-folders that are libraries of their own. Linking the library puts
# it on the include path, so a header of a library not linked cannot be found.
function(ballotix_export_headers target dir rel)
  set(export ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${export})
  file(MAKE_DIRECTORY ${export}/${rel})
  file(GLOB entries RELATIVE ${dir} ${dir}/*)
  foreach(entry ${entries})
    if(entry STREQUAL "CMakeLists.txt" OR EXISTS ${dir}/${entry}/CMakeLists.txt)
      continue()
    endif()
    file(CREATE_LINK ${dir}/${entry} ${export}/${rel}/${entry} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${export})
  else()
    target_include_directories(${target} PUBLIC ${export})
  endif()
endfunction()

# add_ballotix_library(<name> [SOURCES ...] [DEPENDS <libs/targets>...])
# Creates the static library ballotix_<name> of the calling folder; its
# headers are included as "<folder under src>/<file>.h" by itself and by the
# libraries that link it, and by no other. Without SOURCES it takes the .cpp
# and .h files of the folder and its sub-folders, except sub-folders with a
# CMakeLists.txt of their own (those are separate libraries).
function(add_ballotix_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
  set(target ballotix_${name})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT A_SOURCES)
    file(GLOB_RECURSE A_SOURCES CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    file(GLOB children LIST_DIRECTORIES true ${dir}/*)
    foreach(child ${children})
      if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
        list(FILTER A_SOURCES EXCLUDE REGEX "^${child}/")
      endif()
    endforeach()
  endif()
  add_library(${target} STATIC ${A_SOURCES})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${dir})
  ballotix_export_headers(${target} ${dir} ${rel})
  target_compile_options(${target} PRIVATE ${BALLOTIX_WARNINGS})
  # QT_MESSAGELOGCONTEXT: the logs carry file, line and function in every
  # build type, not only in debug builds.
  target_compile_definitions(${target} PUBLIC QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER QT_MESSAGELOGCONTEXT)
  target_link_libraries(${target} PUBLIC ${A_DEPENDS})
endfunction()

# add_ballotix_test(<name> SOURCES ... [DEPENDS ...] [LABELS ...] [TIMEOUT s] [X11] [USER_ENVIRONMENT])
# A Qt Test executable run through tests/run_qtest.sh, which fails the test
# when the executable dies before Qt Test prints its totals. Tests run
# offscreen unless X11 is given (they then use the X server of tools/test.sh).
# USER_ENVIRONMENT: no sandbox switch for the web engine, as a user runs it.
function(add_ballotix_test name)
  cmake_parse_arguments(A "X11;USER_ENVIRONMENT" "TIMEOUT" "SOURCES;DEPENDS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${BALLOTIX_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${A_DEPENDS} Qt5::Test)
  target_compile_definitions(${name} PRIVATE
    BALLOTIX_BINARY="$<TARGET_FILE_DIR:ballotix>/ballotix"
    BALLOTIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/run_qtest.sh $<TARGET_FILE:${name}>)
  if(A_X11)
    set(platform xcb)
    list(APPEND A_LABELS x11)
  else()
    set(platform offscreen)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(environment "QT_QPA_PLATFORM=${platform};QT_QUICK_BACKEND=software")
  if(NOT A_USER_ENVIRONMENT)
    string(APPEND environment ";QTWEBENGINE_DISABLE_SANDBOX=1")
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${A_TIMEOUT}
    LABELS "${A_LABELS}"
    ENVIRONMENT "${environment}")
endfunction()

# add_ballotix_bench(<name> SOURCES ... [DEPENDS ...]): a benchmark program, not a test.
function(add_ballotix_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${BALLOTIX_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${A_DEPENDS})
endfunction()

# Adds the listed sub-folders that exist, in the order given (the order of
# building, lowest subsystem first).
function(add_existing_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
