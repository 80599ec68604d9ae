/*
 * Answers the printDocument call with a preview dialog for a parsed page document, one dialog at a
 * time. The constructor routes calls to show. show turns down a second call while dialog_ is set,
 * checks the map and the document, then builds an A4 printer that a PrinterOwner child of the
 * dialog holds. It then opens the dialog without blocking. paintRequested draws the document;
 * finished clears dialog_ and answers printed or cancelled; destroyed answers cancelled if nothing
 * has answered yet. The destructor detaches the handler and deletes any dialog still open.
 */
#include "printing/printing_plugin.h"

#include "bervasto/protocol/channels.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace bervasto::plugins {

namespace proto = protocol::printing;

namespace {

// Holds the dialog's printer as the dialog's last child, so the printer goes after the preview that
// draws on it.
class PrinterOwner : public QObject {
public:
    PrinterOwner(std::unique_ptr<QPrinter> printer, QObject* dialog)
        : QObject(dialog)
        , printer_(std::move(printer))
    {
    }

private:
    std::unique_ptr<QPrinter> printer_;
};

} // namespace

// Full-page mode with zero margins puts the painter's origin at the paper's corner, so the
// document's coordinates map onto the whole A4 sheet.
std::unique_ptr<QPrinter> makeA4Printer()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setFullPage(true);
    printer->setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    return printer;
}

PrintingPlugin::PrintingPlugin(channels::BinaryMessenger& messenger, QWindow* view)
    : channel_(messenger, QString::fromLatin1(proto::channel))
    , view_(view)
{
    // Any method other than printDocument gets notImplemented; show sends every other answer.
    channel_.setMethodCallHandler([this](const channels::MethodCall& call, const channels::MethodReply& reply) {
        if (call.method == QLatin1String(proto::printDocument))
            show(call, reply);
        else
            reply.notImplemented();
    });
}

PrintingPlugin::~PrintingPlugin()
{
    channel_.setMethodCallHandler({});
    // dialog_ is a QPointer, so it is null once the dialog has gone and the delete does nothing
    // then. Deleting an open dialog fires destroyed, which answers its call as cancelled.
    delete dialog_.data();
}

void PrintingPlugin::show(const channels::MethodCall& call, const channels::MethodReply& reply)
{
    // The busy check comes before the arguments are read, so a second call is turned down even if
    // it is malformed.
    if (dialog_) {
        reply.error(QString::fromLatin1(proto::busy), QStringLiteral("A print dialog is already open"));
        return;
    }
    // Only a map passes; a missing document entry is passed on as a default QVariant.
    if (call.arguments.typeId() != QMetaType::QVariantMap) {
        reply.error(QString::fromLatin1(protocol::badArguments), QStringLiteral("Print options must be a map"));
        return;
    }
    print::PageDocument document;
    try {
        // Parsing and the font check both report problems as PrintException, which becomes a
        // badDocument error before any dialog or printer exists.
        document = print::fromVariant(call.arguments.toMap().value(QString::fromLatin1(proto::document)));
        print::checkFont(document.font);
    } catch (const print::PrintException& e) {
        reply.error(QString::fromLatin1(proto::badDocument), e.message());
        return;
    }

    std::unique_ptr<QPrinter> printer = makeA4Printer();
    printer->setDocName(document.title);
    // The preview dialog draws on the printer without owning it; the PrinterOwner made next is the
    // dialog's child and frees the printer with the dialog.
    auto* dialog = new QPrintPreviewDialog(printer.get());
    new PrinterOwner(std::move(printer), dialog);
    // Deleting on close also frees the printer through its owner and turns dialog_ null.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    if (!document.title.isEmpty())
        dialog->setWindowTitle(document.title);
    dialog->setLayoutDirection(Qt::RightToLeft);
    if (view_) {
        // winId forces a native window, so windowHandle is not null and can be made transient for
        // the view.
        dialog->winId();
        if (QWindow* handle = dialog->windowHandle())
            handle->setTransientParent(view_.data());
    }
    // The document is copied into the lambda, so every repaint after show returns draws from that
    // copy.
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [document](QPrinter* target) {
        // Nothing may escape into the loop; a page that cannot be drawn stays blank.
        try {
            QPainter painter(target);
            // A painter that could not begin on the printer is inactive; drawing is skipped.
            if (painter.isActive())
                print::paintDocument(document, painter, *target);
        } catch (const std::exception&) {
        }
    });
    // dialog_ is cleared only while it still names this dialog. Answering here leaves the
    // destroyed handler with nothing to do.
    QObject::connect(dialog, &QPrintPreviewDialog::finished, dialog, [this, dialog, reply](int result) {
        if (dialog_ == dialog)
            dialog_.clear();
        reply.success(QString::fromLatin1(result == QDialog::Accepted ? proto::printed : proto::cancelled));
    });
    // If the dialog goes without an answer (the engine shuts down), the call ends as cancelled.
    QObject::connect(dialog, &QObject::destroyed, [reply]() {
        if (!reply.answered())
            reply.success(QString::fromLatin1(proto::cancelled));
    });
    // open returns at once: the reply waits for finished or destroyed while the event loop runs
    // on.
    dialog_ = dialog;
    dialog->open();
}

} // namespace bervasto::plugins
