# Runs in CPack after the files are staged and before the package is made: every file the
# package puts under /etc is a conffile, so dpkg keeps an administrator's edits and
# "apt purge" removes it; in the RPM it is %config(noreplace), so an edited one stays as it
# is on an upgrade, the package's new one beside it as .rpmnew.
file(GLOB_RECURSE zel_etc_files LIST_DIRECTORIES false
    RELATIVE "${CPACK_TEMPORARY_DIRECTORY}" "${CPACK_TEMPORARY_DIRECTORY}/etc/*")
if(zel_etc_files)
    list(SORT zel_etc_files)
    list(TRANSFORM zel_etc_files PREPEND "/")
    if(CPACK_GENERATOR STREQUAL "RPM")
        list(TRANSFORM zel_etc_files PREPEND "%config(noreplace) ")
        list(APPEND CPACK_RPM_USER_FILELIST ${zel_etc_files})
    else()
        list(JOIN zel_etc_files "\n" zel_conffiles)
        set(zel_conffiles_path "${CPACK_TOPLEVEL_DIRECTORY}/conffiles")
        file(WRITE "${zel_conffiles_path}" "${zel_conffiles}\n")
        list(APPEND CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${zel_conffiles_path}")
    endif()
endif()
