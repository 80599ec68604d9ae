#pragma once

#include "bervasto/channels/method_channel.h"
#include "bervasto/protocol/page_document.h"

#include <QPointer>
#include <QPrintPreviewDialog>
#include <QWindow>

#include <memory>

class QPrinter;

namespace bervasto::plugins {

// The system's print and preview dialog for a document sent as rows, drawn by the same painter
// that writes the PDFs, so the preview, the printout and a saved file never differ. One dialog at a
// time; the answer comes when it closes, and the loop runs on meanwhile.
class PrintingPlugin {
public:
    PrintingPlugin(channels::BinaryMessenger& messenger, QWindow* view);
    ~PrintingPlugin();

    // The dialog on screen, if any.
    QPrintPreviewDialog* dialog() const { return dialog_.data(); }

private:
    void show(const channels::MethodCall& call, const channels::MethodReply& reply);

    channels::MethodChannel channel_;
    QPointer<QWindow> view_;
    QPointer<QPrintPreviewDialog> dialog_;
};

// A printer set up as the documents are drawn: A4, portrait, the whole paper as the painter's area.
std::unique_ptr<QPrinter> makeA4Printer();

} // namespace bervasto::plugins
