#pragma once

// The base of a bottom sheet's editor (a power of attorney, a company paper): it finds the
// provider container through the engine's scope, runs one write at a time with `saving` up, and
// reports `done` (the sheet closes) or `failed` (the sheet stays as it was). No failure reaches
// the event loop.

#include "core/di/container.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>

#include <optional>

namespace bervasto {

class SheetEditor : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY formChanged)

public:
    explicit SheetEditor(QObject* parent = nullptr);
    explicit SheetEditor(di::ProviderContainer& container, QObject* parent = nullptr);

    bool saving() const { return saving_; }
    virtual bool isNew() const = 0;

    void classBegin() override { }
    void componentComplete() override;

signals:
    void formChanged();
    void savingChanged();
    // The write completed: the sheet closes.
    void done();
    void failed(const QString& error);

protected:
    // Null outside a scope (then every write fails).
    di::ProviderContainer* container() const { return container_; }
    // Runs the write made by `start` unless one runs; `start` may throw.
    template <typename Start> void write(Start start)
    {
        if (saving_)
            return;
        setSaving(true);
        try {
            if (!container_)
                throw di::ProviderException(QStringLiteral("No provider container for this sheet"));
            running_.emplace(follow(start(*container_)));
        } catch (...) {
            setSaving(false);
            emit failed(di::errorText(std::current_exception()));
        }
    }

private:
    QCoro::Task<void> follow(QCoro::Task<void> task);
    void setSaving(bool saving);

    di::ProviderContainer* container_ = nullptr;
    bool saving_ = false;
    std::optional<QCoro::Task<void>> running_;
};

} // namespace bervasto
