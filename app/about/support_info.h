#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace bervasto {

// The support e-mail address, a build setting (BERVASTO_SUPPORT_EMAIL), for the report page.
class SupportInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString email READ email CONSTANT)

public:
    explicit SupportInfo(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    static QString supportEmail();
    QString email() const { return supportEmail(); }
};

} // namespace bervasto
