// What a run of the program would print through Qt: Qt's own warnings, categorised ones, QML's
// console and its binding errors, and the system opener's complaint, each carrying a path and a
// record's text. "quiet" installs the program's handler first; "quiet-fatal" then ends on a
// fatal message.

#include "app/startup/quiet_messages.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>

#include <cstdio>
#include <cstring>
#include <memory>

Q_LOGGING_CATEGORY(probeCategory, "bervasto.probe")

int main(int argc, char** argv)
{
    const bool quiet = argc > 1 && std::strncmp(argv[1], "quiet", 5) == 0;
    const bool fatal = argc > 1 && std::strcmp(argv[1], "quiet-fatal") == 0;
    if (quiet)
        bervasto::installQuietMessageHandler();
    QGuiApplication app(argc, argv);
    const QString path = QStringLiteral("/home/office/Documents/secret-contract.pdf");
    const QString record = QStringLiteral("client-name-in-a-record");
    qDebug("debug %s", qPrintable(path));
    qInfo("info %s", qPrintable(record));
    qWarning("warning %s", qPrintable(path));
    qCritical("critical %s", qPrintable(record));
    qCWarning(probeCategory) << "category" << path;
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(QByteArrayLiteral("import QtQml\n"
                                            "QtObject {\n"
                                            "    property string name: \"client-name-in-a-record\"\n"
                                            "    property int broken: missing.value\n"
                                            "    Component.onCompleted: {\n"
                                            "        console.log(\"console.log\", name)\n"
                                            "        console.warn(\"console.warn /home/office/a.pdf\")\n"
                                            "        console.error(\"console.error\", name)\n"
                                            "        print(\"print\", name)\n"
                                            "    }\n"
                                            "}\n"),
            QUrl(QStringLiteral("qrc:/Probe.qml")));
        const std::unique_ptr<QObject> object(component.create());
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (fatal)
        qFatal("fatal %s", qPrintable(path));
    std::fputs("reached the end\n", stdout);
    return 0;
}
