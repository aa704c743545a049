# Read by cpack for each generator: the file names of the Windows installer and portable zip.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "QuiveltaUSB-${CPACK_PACKAGE_VERSION}-setup")
elseif(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_PACKAGE_FILE_NAME "QuiveltaUSB-${CPACK_PACKAGE_VERSION}-win64")
endif()
