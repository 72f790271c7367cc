# SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
# SPDX-License-Identifier: MIT

# Client code for Wayland protocols, generated at build time from the XML
# files of the system's wayland-protocols package with wayland-scanner.
#
#   pova_wayland_protocol(TARGET PROTOCOL-XML-PATH)
#     e.g. pova_wayland_protocol(pova staging/xdg-activation/xdg-activation-v1.xml)
#
# A relative path is one in wayland-protocols; an absolute one names a
# protocol of another package.
# adds the generated C code to TARGET and its header's directory to TARGET's
# private include path. POVA_WAYLAND_FOUND says whether the client library,
# the scanner and the protocols are all there; PkgConfig::POVA_WAYLAND_CLIENT
# is the client library.
find_package(PkgConfig REQUIRED)
pkg_check_modules(POVA_WAYLAND_CLIENT IMPORTED_TARGET GLOBAL wayland-client)
pkg_get_variable(POVA_WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
find_program(POVA_WAYLAND_SCANNER wayland-scanner)

# Cached, so that the tests' folders see them too.
set(found FALSE)
if(POVA_WAYLAND_CLIENT_FOUND AND POVA_WAYLAND_PROTOCOLS_DIR AND POVA_WAYLAND_SCANNER)
    set(found TRUE)
endif()
set(POVA_WAYLAND_FOUND ${found} CACHE INTERNAL "wayland-client, wayland-scanner and wayland-protocols are there")
set(POVA_WAYLAND_PROTOCOLS_DIR "${POVA_WAYLAND_PROTOCOLS_DIR}" CACHE INTERNAL "wayland-protocols' XML files")

function(pova_wayland_protocol target xml)
    get_filename_component(name ${xml} NAME_WE)
    if(IS_ABSOLUTE ${xml})
        set(source ${xml})
    else()
        set(source ${POVA_WAYLAND_PROTOCOLS_DIR}/${xml})
    endif()
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
    add_custom_command(
        OUTPUT ${dir}/${name}-client-protocol.h ${dir}/${name}-protocol.c
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${POVA_WAYLAND_SCANNER} client-header ${source} ${dir}/${name}-client-protocol.h
        COMMAND ${POVA_WAYLAND_SCANNER} private-code ${source} ${dir}/${name}-protocol.c
        DEPENDS ${source}
        VERBATIM)
    target_sources(${target} PRIVATE ${dir}/${name}-client-protocol.h ${dir}/${name}-protocol.c)
    target_include_directories(${target} PRIVATE ${dir})
endfunction()
