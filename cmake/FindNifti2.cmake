# Finds the NIfTI library (nifti2_io) and its znzlib, as Debian ships them in
# libnifti2-dev: headers under nifti/ that include one another by bare name,
# plain libraries. The package's own CMake description is not used: it also
# names the command-line tools of another package and fails without them.
#
# Defines the imported target Nifti2::nifti2.

find_package(ZLIB REQUIRED)

find_path(Nifti2_INCLUDE_DIR NAMES nifti2_io.h PATH_SUFFIXES nifti)
find_library(Nifti2_LIBRARY NAMES nifti2)
find_library(Nifti2_ZNZ_LIBRARY NAMES znz)
find_library(Nifti2_MATH_LIBRARY NAMES m)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Nifti2
  REQUIRED_VARS Nifti2_LIBRARY Nifti2_ZNZ_LIBRARY Nifti2_INCLUDE_DIR)

if(Nifti2_FOUND AND NOT TARGET Nifti2::nifti2)
  add_library(Nifti2::nifti2 UNKNOWN IMPORTED)
  # The library is built with zlib: znzlib.h declares its file structure with
  # the gzip member only under HAVE_ZLIB, so users see the same structure.
  set_target_properties(Nifti2::nifti2 PROPERTIES
    IMPORTED_LOCATION "${Nifti2_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${Nifti2_INCLUDE_DIR}"
    INTERFACE_COMPILE_DEFINITIONS "HAVE_ZLIB"
    INTERFACE_LINK_LIBRARIES "${Nifti2_ZNZ_LIBRARY};ZLIB::ZLIB;${Nifti2_MATH_LIBRARY}")
endif()
mark_as_advanced(Nifti2_INCLUDE_DIR Nifti2_LIBRARY Nifti2_ZNZ_LIBRARY Nifti2_MATH_LIBRARY)
