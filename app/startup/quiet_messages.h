#pragma once

namespace bervasto {

// The program writes no log: Qt's own warnings, QML's console and every other message that goes
// through Qt's message handler carry paths and record texts ("Unable to detect a launcher for
// 'file:///…'"), so none of them reaches standard output or standard error. A fatal message still
// ends the process. Start-up's one line of failure is written directly, not through Qt.
void installQuietMessageHandler();

} // namespace bervasto
