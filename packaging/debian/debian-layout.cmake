# Run by CPack once it has staged each package's files (one folder per
# install component): what only a Debian package has.
#  - Debian keeps the programs of games in /usr/games, where a plain install
#    has bin/; the game finds its resources from its executable
#    (../share/quillbrook), which is the same folder from either; its menu
#    entry names it there.
#  - The Debian changelog and the lintian overrides of each package.
set(prefix ${CPACK_PACKAGING_INSTALL_PREFIX})
set(game ${CPACK_TEMPORARY_DIRECTORY}/game${prefix})
file(MAKE_DIRECTORY ${game}/games)
file(RENAME ${game}/bin/quillbrook ${game}/games/quillbrook)
file(GLOB entries ${game}/share/applications/*.desktop)
foreach(entry ${entries})
  file(READ ${entry} text)
  string(REPLACE "Exec=${prefix}/bin/quillbrook\n" "Exec=${prefix}/games/quillbrook\n" text "${text}")
  file(WRITE ${entry} "${text}")
endforeach()
file(GLOB left ${game}/bin/*)
if(NOT left)
  file(REMOVE_RECURSE ${game}/bin)
endif()
foreach(component package IN ZIP_LISTS CPACK_QB_COMPONENTS CPACK_QB_PACKAGES)
  set(root ${CPACK_TEMPORARY_DIRECTORY}/${component}${prefix})
  file(MAKE_DIRECTORY ${root}/share/lintian/overrides)
  file(COPY_FILE ${CPACK_QB_FILES}/changelog.Debian.gz ${root}/share/doc/${package}/changelog.Debian.gz)
  file(COPY_FILE ${CPACK_QB_SOURCE}/${package}.lintian-overrides ${root}/share/lintian/overrides/${package})
endforeach()
