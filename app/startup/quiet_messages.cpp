#include "app/startup/quiet_messages.h"

#include <QtGlobal>

namespace bervasto {

namespace {

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&)
{
    // Nothing is written; Qt itself aborts after a fatal message.
}

} // namespace

void installQuietMessageHandler()
{
    qInstallMessageHandler(&dropMessage);
}

} // namespace bervasto
