#pragma once

#include "bervasto/channels/method_channel.h"

#include <QFileDialog>
#include <QPointer>
#include <QWindow>

namespace bervasto::plugins {

// The system's open and save dialogs, modal to the engine's view. One dialog at a time; the
// answer comes when the user closes it, and the loop runs on meanwhile.
class FileSelectorPlugin {
public:
    FileSelectorPlugin(channels::BinaryMessenger& messenger, QWindow* view);
    ~FileSelectorPlugin();

    // The dialog on screen, if any.
    QFileDialog* dialog() const { return dialog_.data(); }

    // "Images (*.png *.jpg)" for {label, extensions}; types without extensions are left out.
    static QStringList nameFilters(const QVariantList& acceptedTypes);

private:
    void show(const channels::MethodCall& call, const channels::MethodReply& reply, bool save);

    channels::MethodChannel channel_;
    QPointer<QWindow> view_;
    QPointer<QFileDialog> dialog_;
};

} // namespace bervasto::plugins
