# Build rules shared by firmware libraries, UEFI images and host tests.

add_library(QuorFirmwareFlags INTERFACE)
target_include_directories(QuorFirmwareFlags INTERFACE
  ${PROJECT_SOURCE_DIR}/Base/Include
  ${PROJECT_SOURCE_DIR}/Include)
target_compile_features(QuorFirmwareFlags INTERFACE cxx_std_17)

if (QUOR_UEFI)
  target_compile_options(QuorFirmwareFlags INTERFACE
    -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics -mno-red-zone
    -fno-stack-protector -fno-asynchronous-unwind-tables -fno-unwind-tables
    -ffunction-sections -fdata-sections
    -Os -Wall -Wextra -Werror -Wno-unused-parameter
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
  if (QUOR_RELEASE)
    target_compile_definitions(QuorFirmwareFlags INTERFACE MDEPKG_NDEBUG)
  endif ()
else ()
  set(QUOR_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_definitions(QuorFirmwareFlags INTERFACE QUOR_HOST_BUILD)
  target_compile_options(QuorFirmwareFlags INTERFACE -g -O1 ${QUOR_SANITIZE}
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
  target_link_options(QuorFirmwareFlags INTERFACE ${QUOR_SANITIZE})
endif ()

# Firmware code: warnings are errors on both builds.
add_library(QuorFirmwareWarnings INTERFACE)
target_compile_options(QuorFirmwareWarnings INTERFACE -Wall -Wextra -Werror -Wno-unused-parameter
  -Wno-missing-field-initializers)

# quor_library (Name SOURCES ... [UEFI_SOURCES ...] [HOST_SOURCES ...] [LIBRARIES ...])
# One library instance: a static library built for the current target.
function (quor_library NAME)
  cmake_parse_arguments(ARG "" "" "SOURCES;UEFI_SOURCES;HOST_SOURCES;LIBRARIES" ${ARGN})
  set(SOURCES ${ARG_SOURCES})
  if (QUOR_UEFI)
    list(APPEND SOURCES ${ARG_UEFI_SOURCES})
  else ()
    list(APPEND SOURCES ${ARG_HOST_SOURCES})
  endif ()
  add_library(${NAME} STATIC ${SOURCES})
  target_link_libraries(${NAME} PUBLIC QuorFirmwareFlags ${ARG_LIBRARIES} PRIVATE QuorFirmwareWarnings)
endfunction ()

# quor_uefi_image (Name TYPE driver|application SOURCES ... LIBRARIES ... [DEFINITIONS ...])
# A PE32+ image named after its module, placed in <build>/images.
function (quor_uefi_image NAME)
  if (NOT QUOR_UEFI)
    return ()
  endif ()
  cmake_parse_arguments(ARG "" "TYPE" "SOURCES;LIBRARIES;DEFINITIONS" ${ARGN})
  if (ARG_TYPE STREQUAL "application")
    set(SUBSYSTEM efi_application)
  else ()
    set(SUBSYSTEM efi_boot_service_driver)
  endif ()
  add_executable(${NAME} ${ARG_SOURCES})
  target_link_libraries(${NAME} PRIVATE QuorFirmwareFlags QuorFirmwareWarnings ${ARG_LIBRARIES})
  target_compile_definitions(${NAME} PRIVATE ${ARG_DEFINITIONS})
  target_link_options(${NAME} PRIVATE /nodefaultlib /subsystem:${SUBSYSTEM}
    /entry:_ModuleEntryPoint /Brepro /opt:ref /opt:icf /debug:none)
  set_target_properties(${NAME} PROPERTIES SUFFIX ".efi" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/images)
endfunction ()
