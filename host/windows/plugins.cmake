# The native plug-ins of the Windows host by role, in their registration order; the library of a
# role is bervasto_<role>_plugin.
set(BERVASTO_WINDOWS_PLUGIN_ROLES
  accent_color file_selector secure_storage time_zone windows_hello dns_sd printing url_launcher)
set(BERVASTO_WINDOWS_PLUGIN_TARGETS ${BERVASTO_WINDOWS_PLUGIN_ROLES})
list(TRANSFORM BERVASTO_WINDOWS_PLUGIN_TARGETS PREPEND bervasto_)
list(TRANSFORM BERVASTO_WINDOWS_PLUGIN_TARGETS APPEND _plugin)
