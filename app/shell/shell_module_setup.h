#pragma once

class QQmlEngine;

namespace bervasto {

class AppRouter;

// Makes the Bervasto.Shell module (and Bervasto.Navigation below it) importable in an engine and
// gives the `Router` singleton the program's router. Call after setUpUiModule and before loading
// any QML that imports the module.
// The router must outlive the engine's QML objects; it stays owned by the caller.
void setUpShellModule(QQmlEngine& engine, AppRouter& router);

} // namespace bervasto
