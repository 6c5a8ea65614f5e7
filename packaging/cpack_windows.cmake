# Read by cpack each time it makes the Windows zip (CPACK_PROJECT_CONFIG_FILE).
# The guide's name is Chinese, and the archive library takes the names it
# reads from the disk in the locale's character set: UTF-8 here, also when
# cpack runs in the C locale (which would refuse the name).
set(ENV{LC_ALL} C.UTF-8)
