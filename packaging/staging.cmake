# Run by CPack on its staging tree before it builds the package, to finish it as Debian's
# helpers would. A plain `cmake --install` leaves the tree as it is.
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})

# Directories 0755 whatever the umask of the build, as dh_fixperms does it: install() sets the
# modes of the files it copies, not of the directories it makes, and CPack packs what is on disk.
file(CHMOD_RECURSE ${root} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# CPack has stripped the programs of their symbols; the compiler's .comment notes go too, as
# dh_strip does it.
foreach(file IN LISTS CPACK_PHCAL_PROGRAMS)
    execute_process(COMMAND ${CPACK_PHCAL_STRIP} --remove-section=.comment --remove-section=.note
                            ${root}/${file}
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${CPACK_PHCAL_STRIP} ${root}/${file} failed")
    endif()
endforeach()

# Man pages and the changelog compressed, as dh_compress does it: gzip -9n stores no name and
# no time stamp, so the package comes out the same on every build.
foreach(file IN LISTS CPACK_PHCAL_COMPRESS)
    execute_process(COMMAND gzip -9nf ${root}/${file} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "gzip -9n ${root}/${file} failed")
    endif()
endforeach()
