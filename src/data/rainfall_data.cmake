# The rainfall database: SQLCipher, built from resources/rainfall/*.csv by make_raindata and
# embedded into drellow_data as the Qt resource RAINDATA.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLCIPHER REQUIRED IMPORTED_TARGET sqlcipher)

# A raw 256-bit key, 64 hexadecimal digits, handed to SQLCipher as x'...': no key derivation
# when the program opens its own database at start. The default is the SHA-256 of the
# passphrase the database was once encrypted with.
string(SHA256 DRELLOW_RAINDATA_KEY_DEFAULT "Drellow-RainData-2.19")
set(DRELLOW_RAINDATA_KEY "${DRELLOW_RAINDATA_KEY_DEFAULT}" CACHE STRING
    "Raw 256-bit key (64 hexadecimal digits) the embedded rainfall database is encrypted with")
if(NOT DRELLOW_RAINDATA_KEY MATCHES "^[0-9A-Fa-f]+$")
  message(FATAL_ERROR "DRELLOW_RAINDATA_KEY must be 64 hexadecimal digits")
endif()
string(LENGTH "${DRELLOW_RAINDATA_KEY}" RAINDATA_KEY_LENGTH)
if(NOT RAINDATA_KEY_LENGTH EQUAL 64)
  message(FATAL_ERROR "DRELLOW_RAINDATA_KEY must be 64 hexadecimal digits")
endif()
set(RAINDATA_RAW_KEY "x'${DRELLOW_RAINDATA_KEY}'")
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
            ${RAINDATA_RAW_KEY} ${DRELLOW_RAINDATA_VERSION} ${RAINDATA_DAILY_INDEX}
    DEPENDS make_raindata ${RAINDATA_SOURCES} ${RAINDATA_DAILY_INDEX} ${RAINDATA_DAILY_FILES}
            ${CMAKE_CURRENT_BINARY_DIR}/raindata_key.h
    COMMENT "Building the encrypted rainfall database"
    VERBATIM)

# The key reaches the program through a generated header, never a source file.
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/raindata_key.h CONTENT
"#pragma once\n// Generated from the CMake cache variable DRELLOW_RAINDATA_KEY.\n#define DRELLOW_RAINDATA_KEY \"@RAINDATA_RAW_KEY@\"\n" @ONLY)

target_include_directories(drellow_data PRIVATE ${CMAKE_CURRENT_BINARY_DIR} ${SQLCIPHER_INCLUDEDIR})
target_compile_definitions(drellow_data PUBLIC SQLITE_HAS_CODEC)
target_link_libraries(drellow_data PUBLIC PkgConfig::SQLCIPHER)
qt_add_resources(drellow_data raindata
    PREFIX "/"
    BASE ${CMAKE_CURRENT_BINARY_DIR}/raindata
    FILES ${RAINDATA_DB})
