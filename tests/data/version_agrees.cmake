# Fails unless the first <release> of METAINFO (the newest, as AppStream orders them) and the
# first entry of the Debian CHANGELOG, without its Debian revision, are VERSION.
file(READ ${METAINFO} metainfo)
if(NOT metainfo MATCHES "<releases>[ \t\r\n]*<release[^>]* version=\"([^\"]+)\"")
    message(FATAL_ERROR "${METAINFO}: no <release version=...> first in <releases>")
endif()
set(released ${CMAKE_MATCH_1})
file(STRINGS ${CHANGELOG} first LIMIT_COUNT 1)
if(NOT first MATCHES "^kippu \\(([^)-]+)-[^)]+\\) ")
    message(FATAL_ERROR "${CHANGELOG}: the first line names no version: ${first}")
endif()
set(changelog ${CMAKE_MATCH_1})
if(NOT released STREQUAL VERSION OR NOT changelog STREQUAL VERSION)
    message(FATAL_ERROR "the version differs: CMake ${VERSION}, metainfo's newest release "
                        "${released}, the changelog's newest entry ${changelog}")
endif()
message(STATUS "CMake, the metainfo and the changelog all give ${VERSION}")
