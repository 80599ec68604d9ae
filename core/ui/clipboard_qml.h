#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace bervasto {

// The system clipboard for QML, plain text only: `Clipboard.setText(address)`.
class UiClipboard : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Clipboard)
    QML_SINGLETON

public:
    explicit UiClipboard(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    // Replaces the clipboard's content by the text alone (text/plain, no other format).
    Q_INVOKABLE void setText(const QString& text);
    Q_INVOKABLE QString text() const;
};

} // namespace bervasto
