# The release's version: that of the latest entry of packaging/changelog,
# "kestrl (1.2) unstable; ...". The project, the packages, the ZIPs, the
# version resource and what --version and the JSON say all take it from
# there, so a new changelog entry is the whole of a version's change.
#   KESTRL_VERSION  "1.2"

file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog latest_entry LIMIT_COUNT 1)
if(NOT latest_entry MATCHES "^kestrl \\(([0-9]+)\\.([0-9]+)\\) ")
  message(FATAL_ERROR "packaging/changelog: no version in its latest entry: ${latest_entry}")
endif()
set(KESTRL_VERSION ${CMAKE_MATCH_1}.${CMAKE_MATCH_2})
