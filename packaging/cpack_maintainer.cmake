# Read by cpack each time it packages (CPACK_PROJECT_CONFIG_FILE): a Debian
# package needs a real maintainer, found now rather than at the first
# configure.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(students_configured_maintainer "${CPACK_STUDENTS_MAINTAINER}")
  include(${CMAKE_CURRENT_LIST_DIR}/maintainer.cmake)
  if(students_maintainer STREQUAL "")
    # A leading blank keeps the message on one line (CMake leaves it unwrapped).
    message(FATAL_ERROR " The package needs a maintainer: ${students_maintainer_hint}")
  endif()
  set(CPACK_PACKAGE_CONTACT "${students_maintainer}")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${students_maintainer}")
endif()
