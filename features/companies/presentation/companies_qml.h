#pragma once

// The QML elements of Bervasto.Companies: the company clients, a client's papers by kind, the
// paper sheet's editor and the attachments of a paper. Each finds the provider container through
// the engine's scope.

#include "core/di/qml/qml_elements.h"
#include "features/common/presentation/case_rows_model.h"
#include "features/common/presentation/sheet_editor.h"
#include "features/companies/domain/company_document.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <list>
#include <optional>

class QQmlEngine;

namespace bervasto {

// The live company clients by name: rows clientId, name, formLabel ("" without a form).
class CompaniesListModel : public bervasto::di::QmlListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(CompaniesList)

protected:
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;
};

// One client's live papers in kind order: rows paperId, kind, summary, expiryText ("" for
// none), expiryUrgent. The expiry counts from the injected clock's day when a row is read.
class CompanyPapersListModel : public bervasto::ClientRowsModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(CompanyPapersList)
    // The choices of the eleven kinds in their order.
    Q_PROPERTY(QVariantList kinds READ kinds CONSTANT)
    // By kind number, whether its card offers "إضافة": always for trademarks, else while the kind
    // has no paper.
    Q_PROPERTY(QList<bool> canAdd READ canAdd NOTIFY revisionChanged)

public:
    QVariantList kinds() const;
    // How many of the rows are of `kind`.
    int countOfKind(int kind) const;
    QList<bool> canAdd() const;

protected:
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;
};

// The company paper sheet: open(clientId, kind, paperId) ("" for a new paper), then edits of the
// working copy, then save() or remove(). Nothing is written before them.
class CompanyDocEditor : public bervasto::SheetEditor {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY formChanged)
    Q_PROPERTY(QString paperId READ paperId NOTIFY formChanged)
    // [{ field, label, isDate }] of the kind's fields in order; changes only on open().
    Q_PROPERTY(QVariantList fields READ fields NOTIFY formChanged)
    Q_PROPERTY(bool hasReminder READ hasReminder NOTIFY formChanged)
    Q_PROPERTY(QStringList reminderOptions READ reminderOptions CONSTANT)
    Q_PROPERTY(int reminderIndex READ reminderIndex WRITE setReminderIndex NOTIFY workingCopyChanged)
    // By field number, what the field's date button shows (dateTextOf()); "" for the others.
    Q_PROPERTY(QStringList dateTexts READ dateTexts NOTIFY workingCopyChanged)
    // Whether an edit landed since open().
    Q_PROPERTY(bool hasEdits READ hasEdits NOTIFY workingCopyChanged)

public:
    explicit CompanyDocEditor(QObject* parent = nullptr);
    explicit CompanyDocEditor(di::ProviderContainer& container, QObject* parent = nullptr);

    // Over the paper as the client's papers list shows it, or a new paper of the kind when
    // `paperId` is "" or no longer listed.
    Q_INVOKABLE void open(const QString& clientId, int kind, const QString& paperId);
    Q_INVOKABLE void save();
    Q_INVOKABLE void remove();
    Q_INVOKABLE QString textOf(int field) const;
    // Trimmed; blank stores the field absent.
    Q_INVOKABLE void setText(int field, const QString& text);
    Q_INVOKABLE bool hasDate(int field) const;
    Q_INVOKABLE QDateTime dateOf(int field) const;
    // The label alone, or the label, ": " and the date.
    Q_INVOKABLE QString dateTextOf(int field) const;
    // A picked day (its first moment; the stored date-time while it is the stored day).
    Q_INVOKABLE void setDate(int field, const QDateTime& date);

    bool isNew() const override { return isNew_; }
    QString title() const;
    QString paperId() const { return isNew_ ? QString() : doc_.id; }
    QVariantList fields() const;
    bool hasReminder() const { return tracksValidity(doc_.kind); }
    QStringList reminderOptions() const;
    int reminderIndex() const;
    void setReminderIndex(int index);
    QStringList dateTexts() const;
    bool hasEdits() const { return hasEdits_; }

    // The working copy a save stores.
    const CompanyDocument& workingCopy() const { return doc_; }

signals:
    void workingCopyChanged();

private:
    void edited();

    CompanyDocument doc_;
    // The paper as it was opened: a picked day that is its stored day keeps the stored moment.
    std::optional<CompanyDocument> opened_;
    bool isNew_ = true;
    bool hasEdits_ = false;
};

// A paper's live attachments, oldest first: rows attachmentId, fileName, subtitle.
class CompanyAttachmentsListModel : public bervasto::di::QmlListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(CompanyAttachmentsList)
    Q_PROPERTY(QString paperId READ paperId WRITE setPaperId NOTIFY paperIdChanged)

public:
    QString paperId() const { return paperId_; }
    void setPaperId(const QString& paperId);

signals:
    void paperIdChanged();

protected:
    bool hasInputs() const override { return true; }
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;

private:
    QString paperId_;
};

// What the attachments block does for one paper: pick a file (size checked before it is read),
// attach it with the optional data, open one from a private copy, delete one. A failure shows
// nothing and changes nothing further; cancel() (the sheet closed) drops what is under way.
class CompanyAttachments : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString paperId READ paperId WRITE setPaperId NOTIFY paperIdChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit CompanyAttachments(QObject* parent = nullptr);
    explicit CompanyAttachments(di::ProviderContainer& container, QObject* parent = nullptr);

    void classBegin() override { }
    void componentComplete() override;

    QString paperId() const { return paperId_; }
    void setPaperId(const QString& paperId);
    bool busy() const { return busy_ > 0; }

    // The system's file dialog, then choosePath() with the chosen file.
    Q_INVOKABLE void pick();
    // Reads the file: `tooLarge` when it is over the limit (nothing read), else `dataWanted`.
    Q_INVOKABLE void choosePath(const QString& path);
    // Stores the chosen file with the dialog's data (an empty number and invalid dates absent).
    Q_INVOKABLE void attach(const QString& number, const QDateTime& validFrom, const QDateTime& validTo);
    Q_INVOKABLE void open(const QString& attachmentId, const QString& fileName);
    Q_INVOKABLE void remove(const QString& attachmentId);
    Q_INVOKABLE void cancel();

signals:
    void paperIdChanged();
    void busyChanged();
    void tooLarge();
    void dataWanted(const QString& fileName);
    void attached();
    void opened(bool handedOver);
    void failed(const QString& error);

private:
    template <typename Work> void run(Work work);

    di::ProviderContainer* container_ = nullptr;
    QString paperId_;
    int generation_ = 0;
    int busy_ = 0;
    std::optional<QString> pendingName_;
    QByteArray pendingBytes_;
    std::list<QCoro::Task<void>> running_;
};

// Makes Bervasto.Companies known to the engine and registers its screens with the screen registry.
void setUpCompaniesFeature(QQmlEngine& engine);

} // namespace bervasto
