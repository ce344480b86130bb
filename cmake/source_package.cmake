# The source archive: `cmake --build BUILD --target package_source` writes
# BUILD/mixedradix-<version>.tar.gz, the tree under one folder
# mixedradix-<version>/ without version control, build trees or Python
# build products: the archive a parent project names in
# FetchContent_Declare(mixedradix URL .../mixedradix-<version>.tar.gz).
# Included at top level only: a subproject adds no packaging targets.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
set(CPACK_GENERATOR TGZ)
# The patterns below reach CPack as written here.
set(CPACK_VERBATIM_VARIABLES TRUE)

# A path as a regular expression that matches it literally.
function(literal_pattern path result)
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "${path}")
  set(${result} "${pattern}" PARENT_SCOPE)
endfunction()

# Anchored at the source folder, so that a tree lying under a folder named
# build is still packed; the build tree is left out wherever it lies.
literal_pattern("${PROJECT_SOURCE_DIR}" source_pattern)
literal_pattern("${PROJECT_BINARY_DIR}" binary_pattern)
set(CPACK_SOURCE_IGNORE_FILES
    "^${source_pattern}/\\.git(/|$)"
    "^${source_pattern}/build/"
    "^${binary_pattern}/"
    "/__pycache__/"
    "/\\.pytest_cache/"
    "\\.egg-info/")
include(CPack)
