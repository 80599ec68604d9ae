#pragma once

#include "core/di/container.h"
#include "features/common/presentation/record_editor.h"
#include "features/payments/domain/payment.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace bervasto {

// What the payment sheet holds: the amount and the note as typed, and the picked day.
struct PaymentForm {
    Q_GADGET
    QML_VALUE_TYPE(paymentForm)
    Q_PROPERTY(QString amount MEMBER amount)
    Q_PROPERTY(QString note MEMBER note)

public:
    QString amount;
    QString note;
    // Set through the editor's setDay().
    std::optional<QDate> date;

    bool operator==(const PaymentForm&) const = default;
};

PaymentForm paymentFormOf(const Payment& payment);
// The record a save stores: the loaded payment (or a new one of the case) with the form's amount
// (any finite number), its day (the stored date-time while the day is the stored one, else the
// first moment of the day) and the trimmed note; id, case and star stay.
// Call only when parseAmount() takes the amount.
Payment paymentToStore(const std::optional<Payment>& loaded, const QString& caseId, const PaymentForm& form);

// The payment sheet's editor. In QML, `PaymentEditor { caseId: ...; recordId: ... }`.
class PaymentEditor : public BERVASTO_RECORD_EDITOR(PaymentEditor, Payment, PaymentForm) {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString caseId READ caseId WRITE setCaseId NOTIFY inputChanged)
    Q_PROPERTY(bervasto::PaymentForm form READ form WRITE setForm NOTIFY formChanged)
    Q_PROPERTY(bool hasDate READ hasDate NOTIFY formChanged)
    Q_PROPERTY(int year READ year NOTIFY formChanged)
    Q_PROPERTY(int month READ month NOTIFY formChanged)
    Q_PROPERTY(int day READ day NOTIFY formChanged)

public:
    explicit PaymentEditor(QObject* parent = nullptr);
    explicit PaymentEditor(di::ProviderContainer& container, QObject* parent = nullptr);

    QString caseId() const { return caseId_; }
    void setCaseId(const QString& caseId);
    bool hasDate() const { return form_.date.has_value(); }
    int year() const { return form_.date ? form_.date->year() : 0; }
    int month() const { return form_.date ? form_.date->month() : 0; }
    int day() const { return form_.date ? form_.date->day() : 0; }
    // A picked day; it can be replaced, not removed.
    Q_INVOKABLE void setDay(int year, int month, int day);

protected:
    bool validate() override;

private:
    friend class RecordEditorFlow<PaymentEditor, Payment, PaymentForm>;
    static const RecordEditing<Payment, PaymentForm> editing;
    Payment recordToStore() const { return paymentToStore(loaded_, caseId_, form_); }

    QString caseId_;
};

} // namespace bervasto
