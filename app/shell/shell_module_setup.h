#pragma once

class QQmlEngine;

namespace bervasto {

class AppRouter;

// Makes the Bervasto.Shell module (and Bervasto.Navigation below it) importable in an engine, gives
// the `Router` singleton the program's router and registers the shell's own screens (the main
// shell, help, about, report-a-problem) with the screen registry. Call after setUpUiModule and
// before loading any QML that imports the module.
// The router must outlive the engine's QML objects; it stays owned by the caller.
void setUpShellModule(QQmlEngine& engine, AppRouter& router);

} // namespace bervasto
