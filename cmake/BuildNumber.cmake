# Writes the header that names the build: the project's version and, where the sources are a git checkout, the commit
# they were built from ("0.1.0+3f2a9c1"). Run at every build, it rewrites the header only when the name changes, so an
# unchanged checkout recompiles nothing.
#
#   cmake -DSOURCE_DIR=<checkout> -DVERSION=<version> -DOUTPUT=<header> -P BuildNumber.cmake
set(build "${VERSION}")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --short HEAD
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed AND commit MATCHES "^[0-9a-f]+$")
    set(build "${VERSION}+${commit}")
  endif()
endif()
set(content "#pragma once\n\n// Written by cmake/BuildNumber.cmake at build time.\n#define ORVEL_BUILD \"${build}\"\n")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()
