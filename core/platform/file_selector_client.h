#pragma once

#include "bervasto/channels/method_channel.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>

#include <optional>

namespace bervasto::platform {

// A group of file types the dialog offers, such as {"صور", {"png", "jpg"}}.
struct FileTypeGroup {
    QString label;
    QStringList extensions;
};

struct OpenFileOptions {
    QString title;
    QString initialDirectory;
    QList<FileTypeGroup> acceptedTypes; // none: any file
};

struct SaveFileOptions {
    QString title;
    QString initialDirectory;
    QString suggestedName;
    QList<FileTypeGroup> acceptedTypes;
};

// The system's open and save dialogs. Absent when the user cancels.
class FileSelectorClient {
public:
    FileSelectorClient();
    explicit FileSelectorClient(channels::BinaryMessenger& messenger);

    QCoro::Task<std::optional<QString>> openFile(OpenFileOptions options) const;
    QCoro::Task<std::optional<QString>> getSavePath(SaveFileOptions options) const;

private:
    channels::MethodChannel channel_;
};

} // namespace bervasto::platform
