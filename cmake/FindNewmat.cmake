# Finds newmat, which Debian ships as headers under newmat/ and a plain library
# without any CMake or pkg-config description.
#
# Defines the imported target Newmat::newmat.

find_path(Newmat_INCLUDE_DIR NAMES newmat/newmat.h)
find_library(Newmat_LIBRARY NAMES newmat)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Newmat REQUIRED_VARS Newmat_LIBRARY Newmat_INCLUDE_DIR)

if(Newmat_FOUND AND NOT TARGET Newmat::newmat)
  add_library(Newmat::newmat UNKNOWN IMPORTED)
  set_target_properties(Newmat::newmat PROPERTIES
    IMPORTED_LOCATION "${Newmat_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${Newmat_INCLUDE_DIR}")
endif()
mark_as_advanced(Newmat_INCLUDE_DIR Newmat_LIBRARY)
