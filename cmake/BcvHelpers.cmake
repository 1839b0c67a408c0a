# bcv_add_library(NAME [SOURCES ...] [DEPS ...])
#   A static library for one top folder. Sub-folders append their sources with
#   `target_sources(NAME PRIVATE ...)` in their own CMakeLists.txt.
function(bcv_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/generated")
endfunction()

# bcv_add_test(NAME LABEL unit|db|gui SOURCES ... [DEPS ...])
#   A GoogleTest executable whose tests register with CTest under the label. `unit` and `db`
#   tests run under a QCoreApplication, `gui` tests under an offscreen QApplication; both
#   come from the test support library's main().
function(bcv_add_test name)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
    if(NOT ARG_LABEL)
        set(ARG_LABEL unit)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_LABEL STREQUAL "gui")
        target_link_libraries(${name} PRIVATE bcv_testmain_gui)
    else()
        target_link_libraries(${name} PRIVATE bcv_testmain_core)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 300
                   ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# bcv_add_folder_tests(PREFIX [DEPS ...] [DB_DEPS ...])
#   The tests of the calling tests/ folder: PREFIX_tests (label unit) of its *Test.cpp and PREFIX_db_tests
#   (label db) of its *DbTest.cpp, each when the folder has such files; DB_DEPS only for the latter.
function(bcv_add_folder_tests prefix)
    cmake_parse_arguments(ARG "" "" "DEPS;DB_DEPS" ${ARGN})
    file(GLOB unit_tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp")
    file(GLOB db_tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*DbTest.cpp")
    if(db_tests)
        list(REMOVE_ITEM unit_tests ${db_tests})
    endif()
    if(unit_tests)
        bcv_add_test(${prefix}_tests LABEL unit SOURCES ${unit_tests} DEPS ${ARG_DEPS})
    endif()
    if(db_tests)
        bcv_add_test(${prefix}_db_tests LABEL db SOURCES ${db_tests} DEPS ${ARG_DEPS} ${ARG_DB_DEPS})
    endif()
endfunction()

# bcv_add_bench(NAME SOURCES ... [DEPS ...]): a Google Benchmark executable run by `./bcv bench`.
function(bcv_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
    set_property(GLOBAL APPEND PROPERTY BCV_BENCHMARKS ${name})
endfunction()

# bcv_add_screenshot(NAME SOURCES ... [DEPS ...]): a program that draws pictures for docs/screenshots/
#   into the folder given as its first argument; `./bcv screenshots` runs each one under Xvfb.
function(bcv_add_screenshot name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY BCV_SCREENSHOTS ${name})
endfunction()

# bcv_add_folder_library(NAME AGGREGATE AGG [DEPS ...])
#   A static library of every .cpp and .h in the calling folder, linked into the interface library
#   AGG that stands for the whole top folder (bcv_foundation = core + threads + containers + …).
#   Adds the folder's tests/ when present. A folder with no sources yet adds nothing.
function(bcv_add_folder_library name)
    cmake_parse_arguments(ARG "" "AGGREGATE" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    if(NOT sources)
        return()
    endif()
    bcv_add_library(${name} SOURCES ${sources} DEPS ${ARG_DEPS})
    if(ARG_AGGREGATE)
        target_link_libraries(${ARG_AGGREGATE} INTERFACE ${name})
    endif()
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt")
        add_subdirectory(tests)
    endif()
endfunction()
