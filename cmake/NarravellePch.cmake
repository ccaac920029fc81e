# Precompiled headers. wxWidgets, libxml2 and GoogleTest cost seconds per
# translation unit to parse, and nearly every source includes one of them, so
# each is parsed once per build instead: the data library owns the PCH of the
# third-party headers, the test support library the one that adds GoogleTest,
# and the other targets reuse one of the two. A reusing target must compile
# with flags the PCH accepts; -Winvalid-pch (added by CMake) says when not.
option(NAR_PCH "Precompile the wxWidgets, libxml2 and GoogleTest headers" ON)

set(NAR_PCH_HEADERS
    <algorithm> <cstdint> <cstring> <map> <memory> <string> <vector>
    <wx/string.h> <wx/arrstr.h> <wx/filename.h> <wx/filefn.h> <wx/ffile.h> <wx/log.h>
    <libxml/parser.h>)
set(NAR_TEST_PCH_HEADERS ${NAR_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)

if(NAR_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  # ccache caches units built with a PCH only with these sloppiness settings;
  # the PCH's own content is still part of every hash.
  set(CMAKE_CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;${CCACHE_PROGRAM}")
endif()

# nar_use_pch(<target> OWN|REUSE <owner> [TEST])
function(nar_use_pch target mode)
  if(NOT NAR_PCH)
    return()
  endif()
  cmake_parse_arguments(ARG "TEST" "" "" ${ARGN})
  set(headers ${NAR_PCH_HEADERS})
  if(ARG_TEST)
    set(headers ${NAR_TEST_PCH_HEADERS})
  endif()
  if(mode STREQUAL "OWN")
    target_precompile_headers(${target} PRIVATE ${headers})
  else()
    list(GET ARG_UNPARSED_ARGUMENTS 0 owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()
