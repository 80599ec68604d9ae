#pragma once

#include "features/documents/scan/scan_image.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace bervasto {

namespace di {
class ProviderContainer;
}

// The state of the scan screen: the picked photo decoded for display, the corners (first the
// default frame, then the detected page), the filter and the save. Decoding, detection and the
// save's straightening run on workers with copies; a result that comes after the element is gone
// or dismissed is dropped.
class ScanSession : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString caseId READ caseId WRITE setCaseId NOTIFY caseIdChanged)
    Q_PROPERTY(QByteArray imageBytes READ imageBytes WRITE setImageBytes NOTIFY imageBytesChanged)
    Q_PROPERTY(QImage image READ image NOTIFY imageChanged)
    Q_PROPERTY(bool imageShown READ imageShown NOTIFY imageChanged)
    Q_PROPERTY(bool detecting READ detecting NOTIFY detectingChanged)
    Q_PROPERTY(QVariantList corners READ corners WRITE setCorners NOTIFY cornersChanged)
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadErrorChanged)

public:
    explicit ScanSession(QObject* parent = nullptr);
    ScanSession(di::ProviderContainer& container, QObject* parent = nullptr);

    QString caseId() const { return caseId_; }
    void setCaseId(const QString& caseId);
    QByteArray imageBytes() const { return imageBytes_; }
    void setImageBytes(const QByteArray& bytes);
    QImage image() const { return image_; }
    bool imageShown() const { return !image_.isNull(); }
    bool detecting() const { return detecting_; }
    QVariantList corners() const;
    // Ignored unless it is eight finite numbers.
    void setCorners(const QVariantList& corners);
    int mode() const { return mode_; }
    // Ignored unless it names one of the four filters.
    void setMode(int mode);
    bool saving() const { return saving_; }
    // Why the photo could not be shown; empty until decoding has failed.
    QString loadError() const { return loadError_; }

    void classBegin() override { }
    // Starts decoding and detection, once, with the bytes given by then.
    void componentComplete() override;

    // Straightens, filters and stores the page; once the photo is shown, one at a time.
    Q_INVOKABLE void save();
    // The screen is no longer shown: results still on their way are dropped when they come.
    Q_INVOKABLE void dismiss();

signals:
    void caseIdChanged();
    void imageBytesChanged();
    void imageChanged();
    void detectingChanged();
    void cornersChanged();
    void modeChanged();
    void savingChanged();
    void loadErrorChanged();
    void saved();
    // The straightened page is over the documents' limit; saving has ended.
    void tooLarge();
    // Decoding, detection or the save failed with this text; a failed save stays saving.
    void failed(const QString& error);

private:
    QCoro::Task<void> load();
    QCoro::Task<void> store();

    di::ProviderContainer* container_ = nullptr;
    QString caseId_;
    QByteArray imageBytes_;
    QImage image_;
    scan::Corners corners_ = scan::kDefaultCorners;
    int mode_ = int(scan::ScanMode::blackWhite);
    bool started_ = false;
    bool detecting_ = false;
    bool saving_ = false;
    bool dismissed_ = false;
    QString loadError_;
    std::optional<QCoro::Task<void>> loading_;
    std::optional<QCoro::Task<void>> storing_;
};

} // namespace bervasto
