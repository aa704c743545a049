# Run by CPack between staging the install and making the archives: every staged file takes
# the time of SOURCE_DATE_EPOCH (the last commit's, from scripts/package.sh), so that the zip
# and the installer, which keep file times, are the same bytes for one commit.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_TEMPORARY_INSTALL_DIRECTORY)
  file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
  if(staged)
    execute_process(COMMAND touch -h -d @$ENV{SOURCE_DATE_EPOCH} ${staged}
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endif()
