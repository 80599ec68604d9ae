#pragma once

// The QML elements of Bervasto.Payments: a case's payments with the collected sum, the fee lines
// of the payments card, the agreed-fee store and the payment sheet's editor (payment_editor.h).

#include "core/di/qml/qml_elements.h"
#include "features/common/presentation/case_rows_model.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;

namespace bervasto {

// The payments card's fee lines: the agreed fee ("—" without one), the collected sum and, only with
// a fee, what remains (fee minus collected, not clamped), due while it is above 0.
struct FeeLines {
    QString feeText;
    QString collectedText;
    bool hasRemaining = false;
    QString remainingText;
    bool remainingDue = false;

    bool operator==(const FeeLines&) const = default;
};

FeeLines feeLinesOf(std::optional<double> fee, double collected);

// The payment row's second line: the date (no year), " • " and the note, either alone; "" for
// neither.
QString paymentDetailText(const std::optional<QDateTime>& date, const std::optional<QString>& note);

// One case's live payments, newest first, undated last: rows paymentId, amount, amountText,
// detailText; `collected` is their sum. Follows `caseId`.
class CasePaymentsListModel : public bervasto::CaseRowsModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(CasePaymentsList)
    Q_PROPERTY(double collected READ collected NOTIFY revisionChanged)

public:
    double collected() const;

protected:
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;
};

// The fee lines for QML: `fee` (a number, or undefined / null for none) and `collected` in.
class CaseFeeLines : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant fee READ fee WRITE setFee NOTIFY linesChanged)
    Q_PROPERTY(double collected READ collected WRITE setCollected NOTIFY linesChanged)
    Q_PROPERTY(QString feeText READ feeText NOTIFY linesChanged)
    Q_PROPERTY(QString collectedText READ collectedText NOTIFY linesChanged)
    Q_PROPERTY(bool hasRemaining READ hasRemaining NOTIFY linesChanged)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY linesChanged)
    Q_PROPERTY(bool remainingDue READ remainingDue NOTIFY linesChanged)

public:
    using QObject::QObject;

    QVariant fee() const { return fee_; }
    void setFee(const QVariant& fee);
    double collected() const { return collected_; }
    void setCollected(double collected);
    QString feeText() const { return lines_.feeText; }
    QString collectedText() const { return lines_.collectedText; }
    bool hasRemaining() const { return lines_.hasRemaining; }
    QString remainingText() const { return lines_.remainingText; }
    bool remainingDue() const { return lines_.remainingDue; }

signals:
    void linesChanged();

private:
    void update();

    QVariant fee_;
    double collected_ = 0;
    FeeLines lines_ = feeLinesOf(std::nullopt, 0);
};

// The agreed-fee dialog's store for the case `caseId`: the text read as an amount sets the fee,
// any other text (the empty one too) clears it; the case's lookup is read again afterwards.
class CaseFeeEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString caseId READ caseId WRITE setCaseId NOTIFY caseIdChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    explicit CaseFeeEditor(QObject* parent = nullptr);
    // Over `container` (for C++ users and tests).
    explicit CaseFeeEditor(di::ProviderContainer& container, QObject* parent = nullptr);

    QString caseId() const { return caseId_; }
    void setCaseId(const QString& caseId);
    bool saving() const { return saving_; }

    // The field's text for a fee (a number, or undefined / null for none).
    Q_INVOKABLE QString plainText(const QVariant& fee) const;
    // Stores the fee of `text` when no other store runs; `stored` or `storeFailed` follows.
    Q_INVOKABLE void store(const QString& text);

signals:
    void caseIdChanged();
    void savingChanged();
    void stored();
    void storeFailed(const QString& error);

private:
    QCoro::Task<void> run(QString text);

    di::ProviderContainer* container_ = nullptr;
    QString caseId_;
    bool saving_ = false;
    std::optional<QCoro::Task<void>> running_;
};

// Makes Bervasto.Payments known to the engine.
void setUpPaymentsFeature(QQmlEngine& engine);

} // namespace bervasto
