# The Debian packages: orvantamobile (the app), orvanta-server (the demo server) and orvanta-call
# (the gateway checker, without the app's keyring), built with CPack's DEB generator from the same
# install rules as `cmake --install`.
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
add_custom_target(orvanta_package_docs ALL DEPENDS ${gendir}/changelog.Debian.gz)
configure_file(${pkgdir}/${ORVANTA_APP_ID}.metainfo.xml.in ${gendir}/${ORVANTA_APP_ID}.metainfo.xml @ONLY)

set(appPkg orvantamobile)
set(serverPkg orvanta-server)
set(callPkg orvanta-call)
foreach(pair "app;${appPkg}" "server;${serverPkg}" "call;${callPkg}")
  list(GET pair 0 component)
  list(GET pair 1 pkg)
  install(FILES ${pkgdir}/copyright ${gendir}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${pkg}
          COMPONENT ${component})
endforeach()

if(TARGET orvantamobile)
  install(TARGETS orvantamobile RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
  install(FILES ${pkgdir}/${ORVANTA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
  install(FILES ${gendir}/${ORVANTA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT app)
  # The icon: the scalable picture, and the PNG sizes rendered from it at build time.
  set(icons ${CMAKE_BINARY_DIR}/src/app/images)
  install(FILES ${ORVANTA_APP_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${ORVANTA_APP_ID}.svg COMPONENT app)
  foreach(size ${ORVANTA_ICON_SIZES})
    install(FILES ${icons}/appIcon-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${ORVANTA_APP_ID}.png COMPONENT app)
  endforeach()
endif()
foreach(pair "orvanta-demo-server;server" "orvanta-call;call")
  list(GET pair 0 program)
  list(GET pair 1 component)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  endif()
endforeach()

# The manual pages, made from each program's --help by help2man at build time, so that they say
# what the program says. The app's help needs a platform: the offscreen one will do.
find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(mandir ${gendir}/man)
  foreach(entry "orvantamobile|app|the doctor's client of the Orvanta dental clinic system"
                "orvanta-demo-server|server|clinic server with demonstration data for the Orvanta app"
                "orvanta-call|call|make one call to an Orvanta clinic server's gateway")
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 program)
    list(GET entry 1 component)
    list(GET entry 2 summary)
    if(NOT TARGET ${program})
      continue()
    endif()
    # Run by name from PATH, so that the usage line names the program and not the build folder.
    add_custom_command(OUTPUT ${mandir}/${program}.1.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${mandir}
      COMMAND ${CMAKE_COMMAND} -E env "PATH=$<TARGET_FILE_DIR:${program}>:$ENV{PATH}" QT_QPA_PLATFORM=offscreen
              ${HELP2MAN} --no-info --section=1 --version-string=${PROJECT_VERSION}
              "--name=${summary}" --output=${mandir}/${program}.1 ${program}
      COMMAND gzip -9nf ${mandir}/${program}.1
      DEPENDS ${program}
      VERBATIM)
    add_custom_target(${program}_manpage ALL DEPENDS ${mandir}/${program}.1.gz)
    install(FILES ${mandir}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
  endforeach()
else()
  message(WARNING "help2man is missing (scripts/setup installs it): the packages go without manual pages")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvanta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Orvanta developers <dev@orvanta.example>")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_COMPONENTS_ALL app server call)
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
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS ${callPkg})
set(CPACK_COMPONENT_SERVER_DESCRIPTION
    "demonstration clinic server for the Orvanta app\norvanta-demo-server is a clinic server with demonstration data (HTTP and\nSQLite, or HTTPS with a certificate given) for trying the Orvanta app and\nits gateway checker, orvanta-call.")

set(CPACK_DEBIAN_CALL_PACKAGE_NAME ${callPkg})
set(CPACK_DEBIAN_CALL_PACKAGE_SECTION net)
set(CPACK_DEBIAN_CALL_PACKAGE_DEPENDS "ca-certificates")
set(CPACK_COMPONENT_CALL_DESCRIPTION
    "check an Orvanta clinic server's gateway from the command line\norvanta-call makes one call to a clinic server's gateway through the app's\nown channel and prints the answer as JSON, for the clinic's administrator:\nits exit status tells an unreachable server, a refused certificate or a web\npage in the gateway's place apart, and -v shows the exchange.")

include(CPack)
