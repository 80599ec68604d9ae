/*
 * Provides a QML object that drives one scan from the picked bytes to a stored document.
 * componentComplete starts load once. load decodes the bytes on a worker, publishes the image,
 * then runs corner detection and applies any page it finds. save starts store, which rectifies the
 * original bytes with the current corners and mode, checks the size and adds the document through
 * the controller. dismissed_ makes results that arrive late stop without effect. started_ freezes
 * imageBytes after loading begins.
 */
#include "features/documents/presentation/scan_session.h"

#include "bervasto/base/errors.h"
#include "core/di/async_value.h"
#include "core/di/container.h"
#include "core/di/qml/qml_scope.h"
#include "core/providers/core_providers.h"
#include "core/util/clock.h"
#include "features/documents/application/documents_controller.h"
#include "features/documents/application/documents_providers.h"
#include "features/documents/application/scan_work.h"
#include "features/documents/presentation/quad_geometry.h"

#include <QPointer>

namespace bervasto {

ScanSession::ScanSession(QObject* parent)
    : QObject(parent)
{
}

ScanSession::ScanSession(di::ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , container_(&container)
{
}

void ScanSession::setCaseId(const QString& caseId)
{
    if (caseId_ == caseId)
        return;
    caseId_ = caseId;
    emit caseIdChanged();
}

void ScanSession::setImageBytes(const QByteArray& bytes)
{
    // Once loading has started, the bytes are frozen. store reuses imageBytes_, so it must be the
    // same photo that load decoded.
    if (started_ || imageBytes_ == bytes)
        return;
    imageBytes_ = bytes;
    emit imageBytesChanged();
}

QVariantList ScanSession::corners() const
{
    return quad::toVariantList(corners_);
}

void ScanSession::setCorners(const QVariantList& corners)
{
    const std::optional<scan::Corners> parsed = quad::fromVariantList(corners);
    if (!parsed || *parsed == corners_)
        return;
    corners_ = *parsed;
    emit cornersChanged();
}

void ScanSession::setMode(int mode)
{
    // Values outside 0..kScanModeCount-1 are ignored.
    if (mode < 0 || mode >= scan::kScanModeCount || mode == mode_)
        return;
    mode_ = mode;
    emit modeChanged();
}

void ScanSession::componentComplete()
{
    if (started_)
        return;
    // Setting this first makes a repeated call a no-op and freezes imageBytes.
    started_ = true;
    if (!container_)
        container_ = di::qmlContainerOf(this);
    loading_.emplace(load());
}

QCoro::Task<void> ScanSession::load()
{
    QPointer<ScanSession> guard(this);
    // The lambda checks that the object still exists and has not been dismissed before anything is
    // published.
    const auto shown = [&guard] { return guard && !guard->dismissed_; };
    QImage decoded;
    QString error;
    try {
        auto decoding = decodeForDisplay(imageBytes_);
        decoded = co_await std::move(decoding);
    } catch (...) {
        error = di::errorText(std::current_exception());
    }
    if (!shown())
        co_return;
    // A decode that fails without an exception gets the fallback text and no failed signal. A
    // decode that throws sets its own message and also emits failed.
    if (decoded.isNull()) {
        // Said at once: nothing would ever replace the waiting editor.
        loadError_ = error.isEmpty() ? QStringLiteral("الملف ليس صورة يمكن قراءتها") : error;
        emit loadErrorChanged();
        if (!error.isEmpty())
            emit failed(error);
        co_return;
    }
    image_ = decoded;
    emit imageChanged();
    detecting_ = true;
    emit detectingChanged();
    std::optional<scan::Corners> found;
    try {
        auto detecting = detectOnWorker(decoded);
        found = co_await std::move(detecting);
    } catch (...) {
        found.reset();
    }
    // detecting_ is cleared even after dismiss, as long as the object exists, so the flag is never
    // left on.
    if (!guard)
        co_return;
    detecting_ = false;
    emit detectingChanged();
    if (!shown())
        co_return;
    // The detected page replaces the frame, also one the user has dragged meanwhile.
    if (found && *found != corners_) {
        corners_ = *found;
        emit cornersChanged();
    }
}

void ScanSession::dismiss()
{
    dismissed_ = true;
}

void ScanSession::save()
{
    // Saving is refused while a save is running, after dismiss, or before an image has decoded.
    if (saving_ || dismissed_ || image_.isNull())
        return;
    saving_ = true;
    emit savingChanged();
    storing_.emplace(store());
}

QCoro::Task<void> ScanSession::store()
{
    QPointer<ScanSession> guard(this);
    di::ProviderContainer* container = container_;
    // The case id is copied before the await, so a later setCaseId cannot change which case
    // receives the scan.
    const QString caseId = caseId_;
    try {
        if (!container)
            throw AppException(QStringLiteral("No provider container for the scan"));
        // Corners and mode are captured at this moment, so drags during rectifying do not change
        // the saved page.
        scan::RectifyRequest request { imageBytes_, corners_, mode_ };
        auto rectifying = rectifyOnWorker(std::move(request));
        QByteArray png = co_await std::move(rectifying);
        if (!guard)
            co_return;
        // A dismiss during rectifying drops the result and clears saving_.
        if (dismissed_) {
            saving_ = false;
            emit savingChanged();
            co_return;
        }
        const QDateTime now = container->read(clockProvider)->now();
        const std::optional<Document> document = scanDocumentFor(caseId, png, now);
        // An oversized png clears saving_ and emits tooLarge, and nothing is added.
        if (!document) {
            saving_ = false;
            emit savingChanged();
            emit tooLarge();
            co_return;
        }
        const auto controller = container->read(documentsControllerProvider);
        auto adding = controller->add(*document, png);
        co_await std::move(adding);
    } catch (...) {
        // The screen stays in its saving state; back leaves it and nothing is stored.
        if (guard)
            emit failed(di::errorText(std::current_exception()));
        co_return;
    }
    // saved is emitted only after the add has completed. saving_ stays true on success.
    if (guard)
        emit saved();
}

} // namespace bervasto

#include "moc_scan_session.cpp"
