# Run by cpack (the External generator) on the staged files: the ZIP, its
# members in a fixed order with README.txt first, every time stamp
# SOURCE_DATE_EPOCH's and no other file attributes (zip -X), the times
# written in UTC (a ZIP's are local ones): the same bytes on every machine.
cmake_policy(VERSION 3.25)
set(zip ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip)
file(GLOB labels RELATIVE ${CPACK_TEMPORARY_DIRECTORY} ${CPACK_TEMPORARY_DIRECTORY}/labels/*.txt)
list(SORT labels)
set(members README.txt kestrl.exe kestrl.txt LICENSE.txt example/KESTRL.CFG templates/DEFAULT.BBS
            ${labels})
file(REMOVE ${zip})
execute_process(COMMAND touch -m -d @$ENV{SOURCE_DATE_EPOCH} ${members}
                COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${CPACK_TEMPORARY_DIRECTORY})
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC zip -q -X -D -9 ${zip} ${members}
                COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${CPACK_TEMPORARY_DIRECTORY})
set(CPACK_EXTERNAL_BUILT_PACKAGES ${zip})
