# The rainfall database: SQLCipher, built from resources/rainfall/*.csv by make_raindata and
# embedded into drellow_data as the Qt resource RAINDATA.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLCIPHER REQUIRED IMPORTED_TARGET sqlcipher)

set(DRELLOW_RAINDATA_PASSWORD "Drellow-RainData-2.19" CACHE STRING
    "Password the embedded rainfall database is encrypted with")
set(DRELLOW_RAINDATA_VERSION "2.19")

add_executable(make_raindata ${CMAKE_SOURCE_DIR}/tools/make_raindata.cpp
    ${CMAKE_SOURCE_DIR}/tools/raindata_daily.cpp)
target_link_libraries(make_raindata PRIVATE PkgConfig::SQLCIPHER drellow_warnings)
set_target_properties(make_raindata PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
target_compile_definitions(make_raindata PRIVATE SQLITE_HAS_CODEC)
# pkg-config names include/sqlcipher; the sources include <sqlcipher/sqlite3.h>.
target_include_directories(make_raindata PRIVATE ${SQLCIPHER_INCLUDEDIR})

set(RAINDATA_SOURCES
    ${CMAKE_SOURCE_DIR}/resources/rainfall/regions.csv
    ${CMAKE_SOURCE_DIR}/resources/rainfall/control_rates.csv)
set(RAINDATA_DAILY_INDEX ${CMAKE_SOURCE_DIR}/resources/rainfall/daily_series.csv)
file(GLOB RAINDATA_DAILY_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/rainfall/daily/*.csv)
set(RAINDATA_DB ${CMAKE_CURRENT_BINARY_DIR}/raindata/RAINDATA)
add_custom_command(
    OUTPUT ${RAINDATA_DB}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/raindata
    COMMAND make_raindata ${RAINDATA_SOURCES} ${RAINDATA_DB}
            ${DRELLOW_RAINDATA_PASSWORD} ${DRELLOW_RAINDATA_VERSION} ${RAINDATA_DAILY_INDEX}
    DEPENDS make_raindata ${RAINDATA_SOURCES} ${RAINDATA_DAILY_INDEX} ${RAINDATA_DAILY_FILES} ${CMAKE_CURRENT_BINARY_DIR}/raindata_password.h
    COMMENT "Building the encrypted rainfall database"
    VERBATIM)

# The password reaches the program through a generated header, never a source file.
string(REPLACE "\\" "\\\\" RAINDATA_PASSWORD_C "${DRELLOW_RAINDATA_PASSWORD}")
string(REPLACE "\"" "\\\"" RAINDATA_PASSWORD_C "${RAINDATA_PASSWORD_C}")
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/raindata_password.h CONTENT
"#pragma once\n// Generated from the CMake cache variable DRELLOW_RAINDATA_PASSWORD.\n#define DRELLOW_RAINDATA_PASSWORD \"@RAINDATA_PASSWORD_C@\"\n" @ONLY)

target_include_directories(drellow_data PRIVATE ${CMAKE_CURRENT_BINARY_DIR} ${SQLCIPHER_INCLUDEDIR})
target_compile_definitions(drellow_data PUBLIC SQLITE_HAS_CODEC)
target_link_libraries(drellow_data PUBLIC PkgConfig::SQLCIPHER)
qt_add_resources(drellow_data raindata
    PREFIX "/"
    BASE ${CMAKE_CURRENT_BINARY_DIR}/raindata
    FILES ${RAINDATA_DB})
