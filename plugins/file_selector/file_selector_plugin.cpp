#include "file_selector/file_selector_plugin.h"

#include "bervasto/plugins/protocol.h"

#include <QDir>
#include <QRegularExpression>

namespace bervasto::plugins {

namespace proto = protocol::file_selector;

namespace {

QString text(const QVariantMap& map, const char* key)
{
    return map.value(QString::fromLatin1(key)).toString();
}

} // namespace

QStringList FileSelectorPlugin::nameFilters(const QVariantList& acceptedTypes)
{
    QStringList filters;
    for (const QVariant& type : acceptedTypes) {
        const QVariantMap group = type.toMap();
        QStringList patterns;
        for (const QVariant& extension : group.value(QString::fromLatin1(proto::extensions)).toList()) {
            QString clean = extension.toString().trimmed();
            while (clean.startsWith(QLatin1Char('.')))
                clean.remove(0, 1);
            // A pattern character would widen or break the filter.
            if (clean.isEmpty() || clean.contains(QRegularExpression(QStringLiteral("[\\s*?()\\[\\]/\\\\]"))))
                continue;
            patterns.append(QStringLiteral("*.") + clean);
        }
        if (patterns.isEmpty())
            continue;
        QString label = text(group, proto::label).trimmed();
        label.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        if (label.isEmpty())
            label = patterns.join(QLatin1Char(' '));
        filters.append(QStringLiteral("%1 (%2)").arg(label, patterns.join(QLatin1Char(' '))));
    }
    return filters;
}

FileSelectorPlugin::FileSelectorPlugin(channels::BinaryMessenger& messenger, QWindow* view)
    : channel_(messenger, QString::fromLatin1(proto::channel))
    , view_(view)
{
    channel_.setMethodCallHandler([this](const channels::MethodCall& call, const channels::MethodReply& reply) {
        if (call.method == QLatin1String(proto::openFile))
            show(call, reply, false);
        else if (call.method == QLatin1String(proto::getSavePath))
            show(call, reply, true);
        else
            reply.notImplemented();
    });
}

FileSelectorPlugin::~FileSelectorPlugin()
{
    channel_.setMethodCallHandler({});
    delete dialog_.data();
}

void FileSelectorPlugin::show(const channels::MethodCall& call, const channels::MethodReply& reply, bool save)
{
    if (dialog_) {
        reply.error(QString::fromLatin1(proto::busy), QStringLiteral("A file dialog is already open"));
        return;
    }
    if (call.arguments.isValid() && call.arguments.typeId() != QMetaType::QVariantMap) {
        reply.error(QString::fromLatin1(protocol::badArguments), QStringLiteral("Dialog options must be a map"));
        return;
    }
    const QVariantMap options = call.arguments.toMap();
    QString directory = text(options, proto::initialDirectory);
    if (directory.isEmpty() || !QDir(directory).exists())
        directory = QDir::homePath();

    auto* dialog = new QFileDialog(nullptr, text(options, proto::title), directory);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    if (save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // Only a name: a path in the suggestion must not move the dialog elsewhere.
        const QString name = QFileInfo(text(options, proto::suggestedName)).fileName();
        if (!name.isEmpty())
            dialog->selectFile(name);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    const QStringList filters = nameFilters(options.value(QString::fromLatin1(proto::acceptedTypes)).toList());
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    if (view_) {
        dialog->winId();
        if (QWindow* handle = dialog->windowHandle())
            handle->setTransientParent(view_.data());
    }
    // The plug-in deletes an open dialog before it goes, so `this` outlives this connection.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [this, dialog, reply](int result) {
        // The next dialog may open at once, before this one is deleted.
        if (dialog_ == dialog)
            dialog_.clear();
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            reply.success(QDir::toNativeSeparators(files.constFirst()));
        else
            reply.success(QVariant());
    });
    // If the dialog goes without an answer (the engine shuts down), the call ends as cancelled.
    QObject::connect(dialog, &QObject::destroyed, [reply]() {
        if (!reply.answered())
            reply.success(QVariant());
    });
    dialog_ = dialog;
    dialog->open();
}

} // namespace bervasto::plugins
