# The release's date: that of the latest entry of packaging/changelog. The
# build takes it as its own date, so that the same sources give the same
# binary and package on every machine and day:
#   KESTRL_RELEASE_DATE   yyyymmdd, what --check takes for the day kestrl was built
#   KESTRL_RELEASE_EPOCH  its seconds since 1970 (SOURCE_DATE_EPOCH of the package)

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/packaging/changelog)
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog trailers REGEX "^ -- ")
list(GET trailers 0 trailer)
if(NOT trailer MATCHES
   ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-])([0-9][0-9])([0-9][0-9])$")
  message(FATAL_ERROR "packaging/changelog: no date in its latest entry: ${trailer}")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(seconds_of_day "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
set(offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1")
math(EXPR KESTRL_RELEASE_DATE "${year} * 10000 + ${month} * 100 + ${day}")

# Days since 1970-01-01 of a civil date (years from 1970 on).
if(month LESS_EQUAL 2)
  math(EXPR shifted_year "${year} - 1")
  math(EXPR shifted_month "${month} + 9")
else()
  set(shifted_year ${year})
  math(EXPR shifted_month "${month} - 3")
endif()
math(EXPR era "${shifted_year} / 400")
math(EXPR year_of_era "${shifted_year} - ${era} * 400")
math(EXPR day_of_year "(153 * ${shifted_month} + 2) / 5 + ${day} - 1")
math(EXPR day_of_era
     "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
math(EXPR KESTRL_RELEASE_EPOCH "${days} * 86400 + ${seconds_of_day} - ${offset}")
