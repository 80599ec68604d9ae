#include "core/ui/clipboard_qml.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace bervasto {

void UiClipboard::setText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        auto* data = new QMimeData;
        data->setText(text);
        clipboard->setMimeData(data);
    }
}

QString UiClipboard::text() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

} // namespace bervasto

#include "moc_clipboard_qml.cpp"
