# Part of the install step (packaging installs too): the changelog, whose
# entry is signed by the maintainer found now.  Without one it is left out,
# since nobody's address may be made up for it.  The caller sets
# students_configured_maintainer, students_version, students_work_dir,
# students_doc_dir and students_gzip.
include(${CMAKE_CURRENT_LIST_DIR}/maintainer.cmake)
if(students_maintainer STREQUAL "")
  message(STATUS "Not installing the changelog, which the maintainer signs: ${students_maintainer_hint}")
  return()
endif()
set(PROJECT_VERSION "${students_version}")
set(STUDENTS_MAINTAINER "${students_maintainer}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${students_work_dir}/changelog @ONLY)
execute_process(COMMAND ${students_gzip} -9 -n -c ${students_work_dir}/changelog
                OUTPUT_FILE ${students_work_dir}/changelog.gz
                RESULT_VARIABLE gzipped)
if(NOT gzipped EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${students_work_dir}/changelog")
endif()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${students_doc_dir}" TYPE FILE
     FILES ${students_work_dir}/changelog.gz)
