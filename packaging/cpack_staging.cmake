# Run by CPack on the files it is about to pack into the Debian package, once they are staged.
# What only this package holds goes in here, not into every install: its Debian changelog and
# its lintian override (a distribution's own package has both of its own). The rest makes the
# package the same bytes wherever and by whomever it is built: folders 0755 whatever the
# builder's umask, and every date the source's (SOURCE_DATE_EPOCH, else the last commit's).
set(_root ${CPACK_TEMPORARY_DIRECTORY})
set(_prefix ${_root}${CPACK_PACKAGING_INSTALL_PREFIX})
# (file(INSTALL) would put them under DESTDIR, which CPack points at this same staging tree.)
set(_read OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(COPY ${CPACK_DICE_RACE_DEBIAN_CHANGELOG} DESTINATION ${_prefix}/share/doc/dice-race
     FILE_PERMISSIONS ${_read})
file(MAKE_DIRECTORY ${_prefix}/share/lintian/overrides)
file(COPY_FILE ${CPACK_DICE_RACE_LINTIAN_OVERRIDES} ${_prefix}/share/lintian/overrides/dice-race)
file(CHMOD ${_prefix}/share/lintian/overrides/dice-race PERMISSIONS ${_read})

file(GLOB_RECURSE _folders LIST_DIRECTORIES true ${_root}/*)
list(FILTER _folders INCLUDE REGEX ".")
foreach(_path ${_root} ${_folders})
  if(IS_DIRECTORY ${_path})
    file(CHMOD ${_path} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_DICE_RACE_SOURCE_DATE_EPOCH})
endif()
