#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace bervasto {

// One fixed how-to topic: the help screen lists them, the help sheet shows one.
struct HelpTopic {
    QString id;
    QString title;
    QString icon; // ligature name in the symbols font
    QString summary;
    QString intro;
    QStringList steps;
    std::optional<QString> note;

    QVariantMap toVariantMap() const;
};

// The five topics, in the order the help screen lists them.
const QList<HelpTopic>& helpTopics();

std::optional<HelpTopic> helpTopicById(const QString& id);

} // namespace bervasto
