#pragma once

// The QML elements of Bervasto.Documents: a case's documents as a list, the section's actions
// (attach, pick a photo, open, delete) and the scan screen's session (scan_session.h).

#include "core/di/qml/qml_elements.h"

#include <QByteArray>
#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class QQmlEngine;

namespace bervasto {

// One case's live documents, newest first: rows documentId, fileName, sizeText, iconName,
// mimeType (empty when absent).
class CaseDocumentsListModel : public bervasto::di::QmlListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(CaseDocumentsList)
    Q_PROPERTY(QString caseId READ caseId WRITE setCaseId NOTIFY caseIdChanged)

public:
    QString caseId() const { return caseId_; }
    void setCaseId(const QString& caseId);

signals:
    void caseIdChanged();

protected:
    bool hasInputs() const override { return true; }
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;

private:
    QString caseId_;
};

// What the section does for its case. Each action runs by itself and reports through signals;
// none throws, and one whose element is gone by its end stops quietly.
class CaseDocumentActions : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString caseId READ caseId WRITE setCaseId NOTIFY caseIdChanged)

public:
    explicit CaseDocumentActions(QObject* parent = nullptr);
    CaseDocumentActions(di::ProviderContainer& container, QObject* parent = nullptr);

    QString caseId() const { return caseId_; }
    void setCaseId(const QString& caseId);

    void classBegin() override { }
    void componentComplete() override;

    // The file dialog, then the picked file stored when it is within the limit (its size is
    // checked before it is read), else tooLarge().
    Q_INVOKABLE void attach();
    // The image picker; imagePicked(bytes) with the photo, or pickFailed(text).
    Q_INVOKABLE void pickImage();
    // The document's bytes through the private folder to the system's opener.
    Q_INVOKABLE void open(const QString& documentId, const QString& fileName);
    Q_INVOKABLE void remove(const QString& documentId);

signals:
    void caseIdChanged();
    void attached();
    void tooLarge();
    // The picked file could not be read, or its document could not be stored (a full disk).
    void attachFailed();
    // The document could not be written out for opening.
    void openFailed();
    // Nothing on the system opens it (or its type is never handed on).
    void noOpener();
    void imagePicked(const QByteArray& bytes);
    void pickFailed(const QString& error);
    void opened(const QString& path);
    void finished(); // after any action, whatever its outcome

private:
    QCoro::Task<void> attachFlow();
    QCoro::Task<void> pickFlow();
    QCoro::Task<void> openFlow(QString documentId, QString fileName);
    QCoro::Task<void> removeFlow(QString documentId);
    void keep(QCoro::Task<void> task);

    di::ProviderContainer* container_ = nullptr;
    QString caseId_;
    std::vector<QCoro::Task<void>> running_;
};

// Makes Bervasto.Documents known to the engine.
void setUpDocumentsFeature(QQmlEngine& engine);

} // namespace bervasto
