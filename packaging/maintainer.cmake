# The package's maintainer, looked up when it is needed (installing the
# changelog, packaging), so that the environment of that step counts:
# students_configured_maintainer (the cache variable STUDENTS_MAINTAINER)
# when it is set, else DEBFULLNAME and DEBEMAIL as Debian's tools take them
# (DEBEMAIL may itself be "Name <address>").  Sets students_maintainer,
# empty when there is none, and students_maintainer_hint, how to give one.
if(NOT "${students_configured_maintainer}" STREQUAL "")
  set(students_maintainer "${students_configured_maintainer}")
elseif(NOT "$ENV{DEBFULLNAME}" STREQUAL "" AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  set(students_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
elseif("$ENV{DEBEMAIL}" MATCHES "^[^<>]+ <[^<>]+@[^<>]+>$")
  set(students_maintainer "$ENV{DEBEMAIL}")
else()
  set(students_maintainer "")
endif()
set(students_maintainer_hint
    "set DEBFULLNAME and DEBEMAIL, or configure with -DSTUDENTS_MAINTAINER=\"Name <address>\"")
