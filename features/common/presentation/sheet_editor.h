#pragma once

// The base of a bottom sheet's editor (a power of attorney, a company paper): it finds the
// provider container through the engine's scope, runs one write at a time with `saving` up, and
// reports `done` (the sheet closes) or `failed` (the sheet stays as it was). No failure reaches
// the event loop.
//
// A sheet's form is a gadget whose fields are MEMBER properties, shown as one property
//     Q_PROPERTY(bervasto::PoaForm form READ form WRITE setForm NOTIFY formChanged)
// that QML edits with `editor.form.number = text` (the whole form is written back, and only a
// changed one emits formChanged). The editor derives from SheetEditorForm (CRTP) and may hide
// accepted(form) (what an edit may change).

#include "core/di/container.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>

#include <optional>
#include <utility>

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

// A sheet editor's base as moc sees it (see BERVASTO_RECORD_EDITOR):
// `class PoaEditor : public BERVASTO_SHEET_EDITOR(PoaEditor, PoaForm)`.
#ifdef Q_MOC_RUN
#define BERVASTO_SHEET_EDITOR(...) bervasto::SheetEditor
#else
#define BERVASTO_SHEET_EDITOR(...) SheetEditorForm<__VA_ARGS__>
#endif

template <typename Derived, typename Form> class SheetEditorForm : public SheetEditor {
public:
    using SheetEditor::SheetEditor;

    const Form& form() const { return form_; }
    // The form as QML writes it back after a field changed; what accepted() keeps is taken.
    void setForm(const Form& next)
    {
        Form kept = static_cast<const Derived&>(*this).accepted(next);
        if (kept == form_)
            return;
        form_ = std::move(kept);
        emit formChanged();
    }
    // One field, as `editor.form.field = value` sets it from QML.
    template <typename T, typename V> void setField(T Form::*field, V&& value)
    {
        Form next = form_;
        next.*field = std::forward<V>(value);
        setForm(next);
    }

protected:
    // What an edit from QML may change: all of it by default.
    Form accepted(const Form& next) const { return next; }

    Form form_;
};

} // namespace bervasto
