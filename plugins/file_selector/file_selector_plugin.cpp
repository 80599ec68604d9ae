#include "file_selector/file_selector_plugin.h"

#include "bervasto/protocol/channels.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileIconProvider>
#include <QLayout>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace bervasto::plugins {

namespace proto = protocol::file_selector;

namespace {

QString text(const QVariantMap& map, const char* key)
{
    return map.value(QString::fromLatin1(key)).toString();
}

// The type column in Arabic: Qt's own translation leaves "Folder" and "png File" in English.
class ArabicFileTypes : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return QStringLiteral("قرص");
        if (info.isDir())
            return QStringLiteral("مجلد");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("ملف") : QStringLiteral("ملف ") + suffix;
    }
};

// Keeps the type names as long as the dialog that shows them.
class FileTypesOwner : public QObject {
public:
    explicit FileTypesOwner(QFileDialog* dialog)
        : QObject(dialog)
    {
        dialog->setIconProvider(&types_);
    }

private:
    ArabicFileTypes types_;
};

constexpr int kButtonPadding = 32;
constexpr int kMinimumButtonWidth = 96;

// Room for the Arabic texts: buttons as wide as their labels (with a little to spare for the
// other labels the open button takes), a dialog as wide as its lists need, and the filters by
// their labels alone, since patterns inside a right-to-left label read scrambled.
void fitArabicTexts(QFileDialog* dialog)
{
    new FileTypesOwner(dialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails, true);
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>()) {
        for (QAbstractButton* button : box->buttons()) {
            const QString label = QString(button->text()).remove(QLatin1Char('&'));
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 8;
            button->setMinimumWidth(
                std::max(kMinimumButtonWidth, button->fontMetrics().horizontalAdvance(label) + icon + kButtonPadding));
        }
    }
    // Never narrower than what its rows need, also once the dialog has set its own texts: right to
    // left, a row wider than the window is cut at the window's left edge, where the buttons are.
    if (QLayout* layout = dialog->layout())
        layout->setSizeConstraint(QLayout::SetMinimumSize);
    const QSize hint = dialog->sizeHint();
    dialog->resize(std::max(hint.width(), 820), std::max(hint.height(), 520));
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
    fitArabicTexts(dialog);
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
