#pragma once

#include "bervasto/channels/method_channel.h"
#include "bervasto/protocol/page_document.h"

#include <QCoro/QCoroTask>

namespace bervasto::platform {

// The system's print and preview dialog over a document of rows. True when the user printed,
// false when the dialog was closed without printing.
class PrintingClient {
public:
    PrintingClient();
    explicit PrintingClient(channels::BinaryMessenger& messenger);

    QCoro::Task<bool> print(print::PageDocument document) const;

private:
    channels::MethodChannel channel_;
};

} // namespace bervasto::platform
