# Installs the virtual scanner as the TWAIN source that Wine's manager loads, and removes
# the other name it would load.   cmake -DSOURCE=path/sane.ds -P InstallSource.cmake
if(NOT DEFINED ENV{SCANNER_WINEPREFIX} OR NOT EXISTS "${SOURCE}")
  message(FATAL_ERROR "needs SCANNER_WINEPREFIX and -DSOURCE=<built sane.ds> (got '${SOURCE}')")
endif()
set(folder "$ENV{SCANNER_WINEPREFIX}/drive_c/windows/twain_64")
file(MAKE_DIRECTORY "${folder}")
file(COPY_FILE "${SOURCE}" "${folder}/sane.ds")
file(REMOVE "${folder}/gphoto2.ds")
message(STATUS "virtual scanner installed as ${folder}/sane.ds")
