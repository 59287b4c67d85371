# One helper per kind of target, so every folder is built the same way.

add_compile_options(-Wall -Wextra)
if(VURL_WERROR)
  add_compile_options(-Werror)
endif()
if(VURL_SANITIZE)
  add_compile_options(-fsanitize=${VURL_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${VURL_SANITIZE})
endif()

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

# vurl_library(<name> SOURCES ... [DEPENDS ...] [PRIVATE_DEPENDS ...])
# A static library whose public headers are the ones in its own folder.
function(vurl_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
endfunction()

# vurl_test(<name> LABEL <label> SOURCES ... DEPENDS ...)
# A GoogleTest executable; each test becomes one CTest test carrying the one label
# (library, interpreter, kit, app, qt, terminal), so a run can pick folders with -L.
function(vurl_test name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE VURL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name}
    PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT}
    DISCOVERY_TIMEOUT 60)
endfunction()
