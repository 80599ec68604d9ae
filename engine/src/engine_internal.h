#pragma once

#include "bervasto/channels/channel_hub.h"
#include "bervasto/engine.h"
#include "bervasto/module.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QQuickView>
#include <QRect>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

struct BvMessageResponseHandle {
    bervasto::channels::BinaryReply reply;
};

struct BvMessenger {
    bervasto::channels::BinaryMessenger* side = nullptr;
    QHash<const BvMessageResponseHandle*, std::shared_ptr<BvMessageResponseHandle>> pending;
};

struct BvPluginRegistrar {
    QString name;
    BvEngine* engine = nullptr;
    std::vector<std::pair<void (*)(void*), void*>> destructionHandlers;
};

struct BvView {
    QQuickView* window = nullptr;
    BvEngine* engine = nullptr;
    // The place and size the host asked for, in logical pixels, before fitting to the screen.
    QRect wanted;
};

namespace bervasto::engine {
class ModuleContextImpl;
}

struct BvEngine {
    // The application object keeps references to these: they outlive it.
    int qtArgc = 0;
    std::vector<QByteArray> qtArgvStore;
    std::vector<char*> qtArgv;
    std::unique_ptr<QApplication> ownedApp;

    QString assetFolder;
    QString icuDataPath;
    QString modulePath;
    QString entrypoint;
    QStringList arguments;

    std::unique_ptr<bervasto::channels::ChannelHub> hub;
    BvMessenger messenger;
    std::vector<std::unique_ptr<BvPluginRegistrar>> registrars;
    std::unique_ptr<QObject> gui;
    std::function<void()> nextFrame;
    std::unique_ptr<BvView> view;
    std::unique_ptr<bervasto::engine::ModuleContextImpl> context;
    QPointer<QObject> scope;
    bool ownedByController = false;
    // Reads fontconfig's configuration and caches while the view and the module load.
    std::thread fontconfigInit;
};

struct BvViewController {
    BvEngine* engine = nullptr;
};

namespace bervasto::engine {

// Resolves an asset key inside the asset folder; empty when the key is absolute or leaves it.
QString resolveAsset(const QString& folder, const QString& key);

void writeError(const QString& line);

} // namespace bervasto::engine
