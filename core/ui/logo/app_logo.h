#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace bervasto {

// The program's logo as a QML item: 88 by 88 logical pixels unless sized otherwise.
class AppLogo : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit AppLogo(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
};

} // namespace bervasto
