# Installs the build into a scratch prefix and checks that the files a
# desktop reads are where it looks for them and pass the desktop's own
# validators (skipped, as CTest reports, where those are not installed).
# Run as: cmake -DBUILD_DIR=... -DPREFIX=... -P desktop_files.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()

set(entry "${PREFIX}/share/applications/org.example.glomeran.desktop")
set(metainfo "${PREFIX}/share/metainfo/org.example.glomeran.metainfo.xml")
foreach(path bin/glomeran bin/glomeran-batch share/applications/org.example.glomeran.desktop
             share/metainfo/org.example.glomeran.metainfo.xml share/icons/hicolor/scalable/apps/glomeran.svg)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(GLOB entries "${PREFIX}/share/applications/*")
list(LENGTH entries count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "one desktop entry expected, found: ${entries}")
endif()

set(missing "")
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${entry}" RESULT_VARIABLE valid OUTPUT_VARIABLE out ERROR_VARIABLE out)
  # Hints and warnings count: they are what a desktop would complain about.
  if(NOT valid EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${out}")
  endif()
else()
  list(APPEND missing desktop-file-validate)
endif()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net --pedantic "${metainfo}"
                  RESULT_VARIABLE valid OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT valid EQUAL 0 OR NOT out MATCHES "^[^\n]*Validation was successful[.]?\n?$")
    message(FATAL_ERROR "appstreamcli validate: ${out}")
  endif()
else()
  list(APPEND missing appstreamcli)
endif()
if(missing)
  message("SKIPPED: not installed (scripts/deps.sh installs them): ${missing}")
endif()
