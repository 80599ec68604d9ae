#pragma once

#include "core/l10n/app_localizations.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace bervasto {

// AppLocalizations for QML. The program's only locale is "ar", installed for every window.
class UiLocalizations : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AppLocalizations)
    QML_SINGLETON
    Q_PROPERTY(QString localeName READ localeName CONSTANT)
    Q_PROPERTY(QString backup READ backup CONSTANT)
    Q_PROPERTY(QString minutes READ minutes CONSTANT)

public:
    explicit UiLocalizations(QObject* parent = nullptr);

    QString localeName() const { return texts_->localeName(); }
    QString backup() const { return texts_->backup(); }
    QString minutes() const { return texts_->minutes(); }

    // The localisation in force for an item; throws a JavaScript error without an item.
    Q_INVOKABLE bervasto::UiLocalizations* of(QObject* context);

private:
    std::unique_ptr<AppLocalizations> texts_;
};

} // namespace bervasto
