# One call per target: each subsystem's CMakeLists.txt declares its sources
# and the subsystems it depends on, nothing else.

set(BALLOTIX_WARNINGS -Wall -Wextra -Wno-unused-parameter)
# Every library defines these for itself and the code that includes it.
set(BALLOTIX_QT_DEFINITIONS QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER QT_MESSAGELOGCONTEXT)

# Precompiled headers: one for the libraries, one for the tests, each built
# once by a target of its own and reused by every library or test
# (REUSE_FROM). The tree is built with clang (tools/build.sh): its headers
# also hold the templates the headers instantiate, which GCC's do not, so
# with GCC every file instantiated Qt's templates again (seconds a file,
# even an empty one). A precompiled header is taken only when the compile
# defines at least the macros it was built with, so each one is built with
# the fewest, and every test gets the same Qt libraries (ballotix_testbase);
# a header refused fails the build instead of being silently ignored. Files
# moc writes include little and skip them.
add_library(ballotix_pch_libraries OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/anchor.cpp)
set_target_properties(ballotix_pch_libraries PROPERTIES AUTOMOC OFF)
target_link_libraries(ballotix_pch_libraries PRIVATE Qt5::Core)
target_compile_definitions(ballotix_pch_libraries PRIVATE ${BALLOTIX_QT_DEFINITIONS})
target_precompile_headers(ballotix_pch_libraries PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/libraries.h)

# What every test program compiles and links with. Test code is compiled
# without optimisation (-O0, a fifth cheaper than -Og and far cheaper than
# -O2) and with line tables only: enough for a backtrace, and a cheaper
# link. The libraries they test are the program's own objects, at -O2.
add_library(ballotix_testbase INTERFACE)
target_link_libraries(ballotix_testbase INTERFACE Qt5::Test Qt5::Widgets Qt5::Xml Qt5::Network)
target_compile_definitions(ballotix_testbase INTERFACE ${BALLOTIX_QT_DEFINITIONS} BOOST_ALL_NO_LIB)
target_compile_options(ballotix_testbase INTERFACE -O0 -g1)
add_library(ballotix_pch_tests OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/anchor.cpp)
set_target_properties(ballotix_pch_tests PROPERTIES AUTOMOC OFF)
target_link_libraries(ballotix_pch_tests PRIVATE ballotix_testbase)
target_precompile_headers(ballotix_pch_tests PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/tests.h)

# Uses the precompiled header of donor for target, except in moc's files.
function(ballotix_use_pch target donor)
  target_precompile_headers(${target} REUSE_FROM ${donor})
  # clang refuses a header that does not fit with an error of its own.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Werror=invalid-pch)
  endif()
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc)
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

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
  target_compile_definitions(${target} PUBLIC ${BALLOTIX_QT_DEFINITIONS})
  target_link_libraries(${target} PUBLIC ${A_DEPENDS})
  ballotix_use_pch(${target} ballotix_pch_libraries)
endfunction()

# moc for a test's own classes, in place of AUTOMOC: each test.cpp gets the
# test.moc it includes (empty where there is nothing to do), and each listed
# header that declares a Qt class a moc_header.cpp. AUTOMOC hands moc the
# include paths, and moc then reads every header the file includes, Boost's
# and Qt's, about a second a test; a test's classes need none of them.
# Headers are looked at when CMake runs, which it does again when one of
# them changes.
function(ballotix_test_moc target)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
  foreach(source ${ARGN})
    get_filename_component(path ${source} ABSOLUTE)
    get_filename_component(base ${source} NAME_WE)
    get_filename_component(ext ${source} LAST_EXT)
    if(ext STREQUAL ".cpp")
      set(out ${dir}/${base}.moc)
    elseif(ext STREQUAL ".h")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
      file(STRINGS ${path} qtClass REGEX "Q_OBJECT|Q_GADGET" LIMIT_COUNT 1)
      if(NOT qtClass)
        continue()
      endif()
      set(out ${dir}/moc_${base}.cpp)
    else()
      continue()
    endif()
    add_custom_command(OUTPUT ${out}
      COMMAND Qt5::moc --no-notes ${path} -o ${out}
      DEPENDS ${path} Qt5::moc VERBATIM)
    target_sources(${target} PRIVATE ${out})
  endforeach()
  target_include_directories(${target} PRIVATE ${dir})
endfunction()

# add_ballotix_test(<name> SOURCES ... [DEPENDS ...] [LABELS ...] [TIMEOUT s] [X11] [USER_ENVIRONMENT]
#                   [WRAPPER script])
# A Qt Test executable run through tests/run_qtest.sh, which fails the test
# when the executable dies before Qt Test prints its totals. Tests run
# offscreen unless X11 is given: they then run on an X server of their own
# (tests/run_x11.sh).
# USER_ENVIRONMENT: no sandbox switch for the web engine, as a user runs it.
# A WRAPPER script runs the whole command (a private session bus, say).
function(add_ballotix_test name)
  cmake_parse_arguments(A "X11;USER_ENVIRONMENT" "TIMEOUT;WRAPPER" "SOURCES;DEPENDS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${BALLOTIX_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${A_DEPENDS} ballotix_testbase)
  ballotix_test_moc(${name} ${A_SOURCES})
  ballotix_use_pch(${name} ballotix_pch_tests)
  target_compile_definitions(${name} PRIVATE
    BALLOTIX_BINARY="$<TARGET_FILE_DIR:ballotix>/ballotix"
    BALLOTIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(A_X11)
    set(platform xcb)
    set(xserver ${PROJECT_SOURCE_DIR}/tests/run_x11.sh)
    list(APPEND A_LABELS x11)
  else()
    set(platform offscreen)
    set(xserver "")
  endif()
  add_test(NAME ${name}
           COMMAND ${A_WRAPPER} ${xserver} ${PROJECT_SOURCE_DIR}/tests/run_qtest.sh $<TARGET_FILE:${name}>)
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

# ballotix_test_at_scale(<test> <factor> [<test function> ...]): runs an X11
# test's program (or the functions named) once more as <test>_scale<factor>,
# with Qt's scale factor set: windows must fit and read whole at a large
# scale too.
function(ballotix_test_at_scale name factor)
  get_test_property(${name} ENVIRONMENT environment)
  get_test_property(${name} LABELS labels)
  get_test_property(${name} TIMEOUT timeout)
  add_test(NAME ${name}_scale${factor}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/run_x11.sh ${PROJECT_SOURCE_DIR}/tests/run_qtest.sh
                   $<TARGET_FILE:${name}> ${ARGN})
  set_tests_properties(${name}_scale${factor} PROPERTIES
    TIMEOUT ${timeout}
    LABELS "${labels}"
    ENVIRONMENT "${environment};QT_SCALE_FACTOR=${factor}")
endfunction()

# ballotix_test_at_scale_on_screen(<test> <factor> <WIDTHxHEIGHT> [<test
# function> ...]): as ballotix_test_at_scale, on an X server whose screen has
# the size given, as <test>_scale<factor>_<WIDTHxHEIGHT>: a window must fit a
# small screen at a large scale too.
function(ballotix_test_at_scale_on_screen name factor screen)
  get_test_property(${name} ENVIRONMENT environment)
  get_test_property(${name} LABELS labels)
  get_test_property(${name} TIMEOUT timeout)
  add_test(NAME ${name}_scale${factor}_${screen}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/run_x11.sh ${PROJECT_SOURCE_DIR}/tests/run_qtest.sh
                   $<TARGET_FILE:${name}> ${ARGN})
  set_tests_properties(${name}_scale${factor}_${screen} PROPERTIES
    TIMEOUT ${timeout}
    LABELS "${labels}"
    ENVIRONMENT "${environment};QT_SCALE_FACTOR=${factor};BALLOTIX_X11_SCREEN=${screen}")
endfunction()

# ballotix_test_without_urw_fonts(<name> [<test function> ...]): runs an X11
# test (or the functions named) once more as <name>_nourw, on the system's
# fonts without the URW base fonts, so a layout is checked with both font sets.
function(ballotix_test_without_urw_fonts name)
  get_test_property(${name} ENVIRONMENT environment)
  get_test_property(${name} LABELS labels)
  get_test_property(${name} TIMEOUT timeout)
  add_test(NAME ${name}_nourw
           COMMAND ${PROJECT_SOURCE_DIR}/tests/run_x11.sh ${PROJECT_SOURCE_DIR}/tests/run_qtest.sh
                   $<TARGET_FILE:${name}> ${ARGN})
  set_tests_properties(${name}_nourw PROPERTIES
    TIMEOUT ${timeout}
    LABELS "${labels}"
    ENVIRONMENT "${environment};FONTCONFIG_FILE=${PROJECT_SOURCE_DIR}/tests/support/fonts-without-urw.conf")
endfunction()

# ballotix_test_shards(<test> <count>): runs a test's functions in <count>
# CTest entries, <test> and <test>_shard2 ... (every <count>-th function
# each, tests/run_qtest.sh), so that a long program's halves run side by side.
# Call it after the test's other entries are made: they keep every function.
function(ballotix_test_shards name count)
  get_test_property(${name} ENVIRONMENT environment)
  get_test_property(${name} LABELS labels)
  get_test_property(${name} TIMEOUT timeout)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment};BALLOTIX_TEST_SHARD=1/${count}")
  foreach(shard RANGE 2 ${count})
    add_test(NAME ${name}_shard${shard}
             COMMAND ${PROJECT_SOURCE_DIR}/tests/run_x11.sh ${PROJECT_SOURCE_DIR}/tests/run_qtest.sh
                     $<TARGET_FILE:${name}>)
    set_tests_properties(${name}_shard${shard} PROPERTIES
      TIMEOUT ${timeout}
      LABELS "${labels}"
      ENVIRONMENT "${environment};BALLOTIX_TEST_SHARD=${shard}/${count}")
  endforeach()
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
