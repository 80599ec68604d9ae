#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace bervasto {

// Haptic feedback. Desktops have no haptic engine, so each call only records what it would have
// played, for tests and for a platform that gains one.
class Haptics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString lastFeedback READ lastFeedback NOTIFY performed)
    Q_PROPERTY(int count READ count NOTIFY performed)

public:
    explicit Haptics(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    // After a record is stored: a light impact.
    Q_INVOKABLE void saved() { perform(QStringLiteral("lightImpact")); }
    // After a record is deleted: a medium impact.
    Q_INVOKABLE void removed() { perform(QStringLiteral("mediumImpact")); }
    // After a done mark is toggled: a selection click.
    Q_INVOKABLE void selection() { perform(QStringLiteral("selectionClick")); }

    QString lastFeedback() const { return last_; }
    int count() const { return count_; }

signals:
    void performed(const QString& feedback);

private:
    void perform(const QString& feedback)
    {
        last_ = feedback;
        ++count_;
        emit performed(feedback);
    }

    QString last_;
    int count_ = 0;
};

} // namespace bervasto
