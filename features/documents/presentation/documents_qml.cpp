/*
 * Connects the documents feature to QML. CaseDocumentsListModel turns the documentsByCaseProvider
 * member for its caseId into list rows. CaseDocumentActions runs each QML call as a coroutine that
 * keep() holds in running_. Each coroutine reads the repository-side services from a provider
 * container and reports through signals. The container must be injected or found by
 * componentComplete before an action starts. Without one, attach and open return silently, pick
 * reports pickFailed and remove just emits finished.
 */
#include "features/documents/presentation/documents_qml.h"

#include "bervasto/base/errors.h"
#include "core/di/async_value.h"
#include "core/di/container.h"
#include "core/di/qml/qml_adaptors.h"
#include "core/di/qml/qml_scope.h"
#include "core/navigation/screen_registry.h"
#include "core/providers/core_providers.h"
#include "core/ui/keep_qml_module.h"
#include "core/util/clock.h"
#include "features/common/application/private_open.h"
#include "features/documents/application/document_files.h"
#include "features/documents/application/document_sources.h"
#include "features/documents/application/documents_controller.h"
#include "features/documents/application/documents_providers.h"
#include "features/documents/application/scan_work.h"
#include "features/documents/domain/document.h"

#include <QPointer>
#include <QQmlEngine>

BERVASTO_KEEP_QML_MODULE(Bervasto_Documents);

namespace bervasto {

namespace {

// Awaits the system launcher, then emits opened with the path whether or not the launch succeeded.
// The QPointer is checked first, so nothing is emitted on a destroyed element. The bool goes back
// to openPrivately's caller as the result of opening.
QCoro::Task<bool> launchAndReport(
    std::shared_ptr<const DocumentSources> sources, QPointer<CaseDocumentActions> actions, QString path)
{
    auto launching = sources->launch(path);
    const bool launched = co_await std::move(launching);
    if (actions)
        emit actions->opened(path);
    co_return launched;
}

} // namespace

// Setting the same id is a no-op. A real change notifies QML and then calls inputsChanged(), which
// tells the base list model that the input behind makeSource has changed.
void CaseDocumentsListModel::setCaseId(const QString& caseId)
{
    if (caseId_ == caseId)
        return;
    caseId_ = caseId;
    emit caseIdChanged();
    inputsChanged();
}

std::unique_ptr<di::ListSource> CaseDocumentsListModel::makeSource(di::ProviderContainer& container)
{
    // Rows carry display values that are computed per Document. An absent mimeType becomes an
    // empty string, so QML never sees an undefined role.
    std::vector<di::Role<Document>> roles { { "documentId", &Document::id }, { "fileName", &Document::fileName },
        { "sizeText", [](const Document& d) { return humanSize(d.sizeBytes); } },
        { "iconName", [](const Document& d) { return iconForMimeType(d.mimeType); } },
        { "mimeType", [](const Document& d) { return d.mimeType.value_or(QString()); } } };
    // Document::id is given as the row key, and the source follows the provider member for the
    // caseId_ in effect at this call.
    return di::makeListSource(container, documentsByCaseProvider(caseId_), std::move(roles), &Document::id);
}

// The QML-created form starts without a container. componentComplete looks one up from the QML
// context.
CaseDocumentActions::CaseDocumentActions(QObject* parent)
    : QObject(parent)
{
}

// Used when a container is handed in directly. componentComplete then leaves it as it is.
CaseDocumentActions::CaseDocumentActions(di::ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , container_(&container)
{
}

void CaseDocumentActions::setCaseId(const QString& caseId)
{
    if (caseId_ == caseId)
        return;
    caseId_ = caseId;
    emit caseIdChanged();
}

void CaseDocumentActions::componentComplete()
{
    // Only fills a missing container, so an injected one is never replaced.
    if (!container_)
        container_ = di::qmlContainerOf(this);
}

void CaseDocumentActions::keep(QCoro::Task<void> task)
{
    // Finished flows leave the list as later ones come; a running one outlives the element.
    std::erase_if(running_, [](const QCoro::Task<void>& t) { return t.isReady(); });
    running_.push_back(std::move(task));
}

void CaseDocumentActions::attach()
{
    keep(attachFlow());
}

void CaseDocumentActions::pickImage()
{
    keep(pickFlow());
}

void CaseDocumentActions::open(const QString& documentId, const QString& fileName)
{
    keep(openFlow(documentId, fileName));
}

void CaseDocumentActions::remove(const QString& documentId)
{
    keep(removeFlow(documentId));
}

QCoro::Task<void> CaseDocumentActions::attachFlow()
{
    // guard becomes null if the element is destroyed during an await. Every emit after a
    // suspension checks it first.
    QPointer<CaseDocumentActions> guard(this);
    di::ProviderContainer* container = container_;
    // The case id and container are copied before the first await, so a later setCaseId cannot
    // redirect a document that is already being attached.
    const QString caseId = caseId_;
    try {
        if (!container)
            co_return;
        const auto sources = container->read(documentSourcesProvider);
        auto picking = sources->pickFile();
        const std::optional<QString> path = co_await std::move(picking);
        // A cancelled dialog gives no path and ends with just finished. If the element is gone,
        // nothing is emitted at all.
        if (!path || !guard) {
            if (guard)
                emit finished();
            co_return;
        }
        const LimitedFile picked = readLimitedFile(*path);
        if (picked.outcome == LimitedFile::Outcome::tooLarge) {
            emit tooLarge();
            emit finished();
            co_return;
        }
        if (picked.outcome != LimitedFile::Outcome::read) {
            emit attachFailed();
            emit finished();
            co_return;
        }
        // An empty file stores nothing and shows no error; it only ends the flow.
        if (picked.bytes.isEmpty()) {
            emit finished();
            co_return;
        }
        const QDateTime now = container->read(clockProvider)->now();
        // The stored size is the length of the bytes read, and the MIME type is guessed from the
        // picked file's name.
        const Document document
            = Document::create(caseId, picked.name, picked.bytes.size(), now, mimeForFileName(picked.name));
        const auto controller = container->read(documentsControllerProvider);
        auto adding = controller->add(document, picked.bytes);
        // Any exception thrown while adding reaches the catch below and becomes attachFailed.
        co_await std::move(adding);
        if (guard) {
            emit attached();
            emit finished();
        }
    } catch (...) {
        // The list stays as it was, and the note says so.
        if (guard) {
            emit attachFailed();
            emit finished();
        }
    }
}

QCoro::Task<void> CaseDocumentActions::pickFlow()
{
    QPointer<CaseDocumentActions> guard(this);
    di::ProviderContainer* container = container_;
    try {
        // Unlike the other flows, a missing container is turned into a visible pickFailed with
        // text.
        if (!container)
            throw AppException(QStringLiteral("No provider container"));
        const auto sources = container->read(documentSourcesProvider);
        auto picking = sources->pickImage();
        const std::optional<QString> path = co_await std::move(picking);
        // If the element is gone after the picker, the flow ends without signals. A cancelled
        // picker ends with finished only.
        if (!guard)
            co_return;
        if (!path) {
            emit finished();
            co_return;
        }
        auto reading = readPickedImage(*path);
        // Errors from readPickedImage (too large, unreadable, not an image) reach the catch and
        // become pickFailed with their message.
        const QByteArray bytes = co_await std::move(reading);
        if (!guard)
            co_return;
        emit imagePicked(bytes);
        emit finished();
    } catch (...) {
        if (guard) {
            emit pickFailed(di::errorText(std::current_exception()));
            emit finished();
        }
    }
}

QCoro::Task<void> CaseDocumentActions::openFlow(QString documentId, QString fileName)
{
    QPointer<CaseDocumentActions> guard(this);
    di::ProviderContainer* container = container_;
    try {
        if (!container)
            co_return;
        const auto controller = container->read(documentsControllerProvider);
        auto reading = controller->bytesOf(documentId);
        const std::optional<QByteArray> bytes = co_await std::move(reading);
        // An unknown id gives nullopt and a deleted document gives empty bytes. Both end quietly
        // with finished and open nothing.
        if (!bytes || bytes->isEmpty()) {
            if (guard)
                emit finished();
            co_return;
        }
        const auto sources = container->read(documentSourcesProvider);
        // The launcher callback captures guard as a QPointer, so opened is emitted only while the
        // element still exists.
        auto opening = openPrivately(fileName, documentId, *bytes,
            [sources, guard](QString path) { return launchAndReport(sources, guard, std::move(path)); });
        const bool opened = co_await std::move(opening);
        if (guard) {
            // A false result means no application took the file.
            if (!opened)
                emit noOpener();
            emit finished();
        }
    } catch (...) {
        if (guard) {
            emit openFailed();
            emit finished();
        }
    }
}

QCoro::Task<void> CaseDocumentActions::removeFlow(QString documentId)
{
    QPointer<CaseDocumentActions> guard(this);
    di::ProviderContainer* container = container_;
    try {
        // Without a container nothing is removed, but finished is still emitted below.
        if (container) {
            const auto controller = container->read(documentsControllerProvider);
            auto removing = controller->remove(documentId);
            co_await std::move(removing);
        }
    } catch (...) {
        // Deleting reports nothing: the row stays.
    }
    if (guard)
        emit finished();
}

void setUpDocumentsFeature(QQmlEngine& engine)
{
    // The module is registered with an empty list of screens.
    registerModuleScreens(engine, QStringLiteral("Bervasto.Documents"), {});
}

} // namespace bervasto

#include "moc_documents_qml.cpp"
