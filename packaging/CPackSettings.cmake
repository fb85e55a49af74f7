# `make package` (cpack -G DEB): one Debian package with every program.
# The dependencies come from the binaries (dpkg-shlibdeps); the Qt
# translations and the C library's are recommended, so that Qt's stock texts
# and system errors are Russian as the programs are.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varkon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Varkon developers")
set(VARKON_MAINTAINER "Varkon developers <varkon@example.org>" CACHE STRING
    "The Debian package's maintainer")
set(CPACK_PACKAGE_CONTACT "${VARKON_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, libc-l10n")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://localhost/varkon")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tools for Russian fiscal cash registers (KKT)")
# The synopsis is the summary; CPack indents the lines below it and marks the
# empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Halden shares the serial ports with KKTs over the network (also as the
halden systemd service), Kestrel registers a KKT's fiscal storage,
TesselBench tries the fiscal-register driver's methods; kktctl and kktsim
work with a KKT and the virtual KKT from the shell.

Инструменты для контрольно-кассовой техники (ККТ): сервер ККТ Halden
открывает доступ к COM-портам с ККТ по сети, мастер фискализации Kestrel
регистрирует фискальный накопитель, TesselBench проверяет методы драйвера
ККТ; kktctl и kktsim работают с ККТ и виртуальной ККТ из командной строки.")
# The service is installed, never enabled or started by the package; a
# removal stops it.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_LIST_DIR}/debian/postinst ${CMAKE_CURRENT_LIST_DIR}/debian/prerm
    ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
