# The Debian packages: orvantamobile (the app) and orvanta-server (the demo server and the gateway
# checker), built with CPack's DEB generator from the same install rules as `cmake --install`.
include(GNUInstallDirs)

set(ORVANTA_APP_ID "org.orvanta.Mobile")
set(ORVANTA_SCREENSHOT_URL "https://orvanta.example/screenshots" CACHE STRING
    "Where the published screenshots of the README lie (AppStream needs a web address)")
set(pkgdir ${CMAKE_SOURCE_DIR}/packaging)
set(gendir ${CMAKE_BINARY_DIR}/packaging)

# The changelog goes compressed and without a time stamp in the gzip header, as lintian asks.
add_custom_command(OUTPUT ${gendir}/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${gendir}
  COMMAND gzip -9n -c ${pkgdir}/changelog > ${gendir}/changelog.Debian.gz
  DEPENDS ${pkgdir}/changelog
  VERBATIM)
set(packageDocs ${gendir}/changelog.Debian.gz)

# A manual page for each program, made from its --help and --version by help2man.
find_program(ORVANTA_HELP2MAN help2man)
set(manPages)
foreach(entry "orvantamobile|app|the doctor's client of the Orvanta clinic system"
              "orvanta-demo-server|server|demonstration clinic server of the Orvanta system"
              "orvanta-call|server|one call to an Orvanta clinic server's gateway, answered as JSON")
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 program)
  list(GET entry 1 component)
  list(GET entry 2 summary)
  if(ORVANTA_HELP2MAN AND TARGET ${program})
    # The app needs a platform to start, even for --help; a sanitized build's exit is no leak check.
    add_custom_command(OUTPUT ${gendir}/${program}.1.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${gendir}
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
              ${ORVANTA_HELP2MAN} --no-info --section=1 --name=${summary} --output=${gendir}/${program}.1
              $<TARGET_FILE:${program}>
      COMMAND gzip -9nf ${gendir}/${program}.1
      DEPENDS ${program}
      VERBATIM)
    list(APPEND packageDocs ${gendir}/${program}.1.gz)
    list(APPEND manPages "${program}|${component}")
  endif()
endforeach()
add_custom_target(orvanta_package_docs ALL DEPENDS ${packageDocs})
configure_file(${pkgdir}/${ORVANTA_APP_ID}.metainfo.xml.in ${gendir}/${ORVANTA_APP_ID}.metainfo.xml @ONLY)

set(appPkg orvantamobile)
set(serverPkg orvanta-server)
foreach(pair "app;${appPkg}" "server;${serverPkg}")
  list(GET pair 0 component)
  list(GET pair 1 pkg)
  install(FILES ${pkgdir}/copyright ${gendir}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${pkg}
          COMPONENT ${component})
endforeach()

if(TARGET orvantamobile)
  install(TARGETS orvantamobile RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
  install(FILES ${pkgdir}/${ORVANTA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
  install(FILES ${gendir}/${ORVANTA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT app)
  # The icon as drawn for the app, 96 px at @1x and 192 px at @2x; hicolor has no folder for @3x.
  set(icons ${CMAKE_BINARY_DIR}/src/app/images)
  foreach(pair "appIcon.png;96x96" "appIcon@2x.png;96x96@2" "appIcon@2x.png;192x192")
    list(GET pair 0 file)
    list(GET pair 1 size)
    install(FILES ${icons}/${file} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
            RENAME ${ORVANTA_APP_ID}.png COMPONENT app)
  endforeach()
endif()
foreach(program orvanta-demo-server orvanta-call)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
  endif()
endforeach()
foreach(page ${manPages})
  string(REPLACE "|" ";" page "${page}")
  list(GET page 0 program)
  list(GET page 1 component)
  install(FILES ${gendir}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endforeach()
# The demo server as a system service, installed but not enabled (Debian keeps units in /lib).
if(TARGET orvanta-demo-server)
  install(FILES ${pkgdir}/orvanta-demo-server.service DESTINATION /lib/systemd/system COMPONENT server)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvanta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Orvanta developers <dev@orvanta.example>")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_COMPONENTS_ALL app server)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)

set(CPACK_DEBIAN_APP_PACKAGE_NAME ${appPkg})
set(CPACK_DEBIAN_APP_PACKAGE_SECTION science)
# What the app loads at run time, beyond the libraries it links: its QML modules (Material
# style included), and the system's certificate authorities for https.
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS
    "qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qtqml-workerscript, qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, qml6-module-qtquick-templates, qml6-module-qtquick-window, ca-certificates")
# Wayland for phones, a Secret Service for the remembered password, a font to draw with.
set(CPACK_DEBIAN_APP_PACKAGE_RECOMMENDS "qt6-wayland, gnome-keyring, fonts-dejavu-core")
set(CPACK_COMPONENT_APP_DESCRIPTION
    "dental clinic schedule and bookings for the doctor\nThe doctor's client of the Orvanta clinic system: the day schedule with\nappointments and free slots, booking registered and first-visit patients,\npatient cards and the doctor's settings. It talks to the clinic's server\nover HTTP or, for addresses that start with https://, over TLS.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME ${serverPkg})
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
# The demo server's SQLite driver is a plugin, loaded by name.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "libqt6sql6-sqlite, ca-certificates")
set(CPACK_COMPONENT_SERVER_DESCRIPTION
    "demonstration clinic server and gateway checker\norvanta-demo-server is a clinic server with demonstration data (HTTP and\nSQLite) for trying the Orvanta app; orvanta-call makes one call to a\nclinic server's gateway and prints the answer as JSON, for the clinic's\nadministrator.")

include(CPack)
