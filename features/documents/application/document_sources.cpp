/*
 * Provides the platform-backed DocumentSources. Each call builds a file selector or URL launcher
 * client, starts its request and awaits it inside a coroutine. The image picker limits its filter
 * to pickableImageSuffixes(). documentSourcesProvider builds this implementation as a shared const
 * instance.
 */
#include "features/documents/application/document_sources.h"

#include "core/di/container.h"
#include "core/platform/file_selector_client.h"
#include "core/platform/url_launcher_client.h"

#include <QImageReader>
#include <QUrl>

namespace bervasto {

namespace {

class PlatformDocumentSources final : public DocumentSources {
public:
    QCoro::Task<std::optional<QString>> pickFile() const override
    {
        const platform::FileSelectorClient selector;
        // The selector is a local of the coroutine, so it stays alive across the await until the
        // dialog's result arrives.
        auto picking = selector.openFile(platform::OpenFileOptions {});
        co_return co_await std::move(picking);
    }
    QCoro::Task<std::optional<QString>> pickImage() const override
    {
        platform::OpenFileOptions options;
        // One filter group, under an Arabic label, holding only the suffixes that the installed Qt
        // can decode.
        options.acceptedTypes.append({ QStringLiteral("صور"), pickableImageSuffixes() });
        const platform::FileSelectorClient selector;
        auto picking = selector.openFile(options);
        co_return co_await std::move(picking);
    }
    QCoro::Task<bool> launch(QString path) const override
    {
        const platform::UrlLauncherClient launcher;
        // The plain path becomes a file URL for the launcher.
        auto launching = launcher.launch(QUrl::fromLocalFile(path));
        co_return co_await std::move(launching);
    }
};

} // namespace

QStringList pickableImageSuffixes()
{
    // A format is offered only when a decoder for it is installed: one the picker offered and
    // nothing could open would leave the scan screen with nothing to show.
    static const char* const candidates[] = { "jpg", "jpeg", "png", "webp", "bmp", "gif", "tif", "tiff" };
    // The output follows the order of `candidates`, not Qt's list, which gives the fixed order the
    // header promises.
    const QList<QByteArray> decodable = QImageReader::supportedImageFormats();
    QStringList out;
    for (const char* suffix : candidates)
        if (decodable.contains(QByteArray(suffix)))
            out.append(QString::fromLatin1(suffix));
    return out;
}

// The build ignores its Ref because this implementation depends on no other provider.
const di::Provider<std::shared_ptr<const DocumentSources>> documentSourcesProvider { "documentSourcesProvider",
    [](di::Ref) -> std::shared_ptr<const DocumentSources> { return std::make_shared<PlatformDocumentSources>(); } };

} // namespace bervasto
