# The GTK backend's desktop services: tray, notifications (the program's and the pages'),
# credential store, launcher and single instance, as the library tarvenol_gtk_services that the
# GTK backend links.
pkg_check_modules(TARVENOL_SERVICE_DEPS REQUIRED IMPORTED_TARGET
                  gtk+-3.0 gio-2.0 libnotify libsecret-1 ayatana-appindicator3-0.1 webkit2gtk-4.1)

add_library(tarvenol_gtk_services STATIC
  ${CMAKE_CURRENT_LIST_DIR}/desktop_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gtk_tray.cpp
  ${CMAKE_CURRENT_LIST_DIR}/libnotify_notifier.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_notifications.cpp
  ${CMAKE_CURRENT_LIST_DIR}/secret_service_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/single_instance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spawn_launcher.cpp)
target_link_libraries(tarvenol_gtk_services PUBLIC tarvenol_core PkgConfig::TARVENOL_SERVICE_DEPS)

# The tray looks its icon up in share/icons beside bin/; this gives the build tree that layout
# too, so the program finds its icons before it is installed.
add_custom_target(tarvenol_build_tree_icons
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/icons/hicolor ${CMAKE_BINARY_DIR}/share/icons/hicolor
  COMMENT "Icons for the uninstalled program")
add_dependencies(tarvenol_gtk_services tarvenol_build_tree_icons)
