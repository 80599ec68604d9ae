#pragma once

#include "core/di/provider.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace bervasto {

// What the documents section asks of the system: a file to attach, a photo to scan and the
// opener of a written copy. Tests put their own in place of the plug-ins' dialogs.
class DocumentSources {
public:
    virtual ~DocumentSources() = default;
    // The path of one file of any type; nothing when the dialog is cancelled.
    virtual QCoro::Task<std::optional<QString>> pickFile() const = 0;
    // The path of one image; nothing when cancelled.
    virtual QCoro::Task<std::optional<QString>> pickImage() const = 0;
    // Hands a file to the system's default application; whether it took it.
    virtual QCoro::Task<bool> launch(QString path) const = 0;
};

// The photo file suffixes the image picker offers: those of the common photo formats that the
// installed Qt decodes, in a fixed order.
QStringList pickableImageSuffixes();

// The system's file dialog and URL launcher over the plug-ins' channels.
extern const di::Provider<std::shared_ptr<const DocumentSources>> documentSourcesProvider;

} // namespace bervasto
