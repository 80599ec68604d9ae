#include "app/help/help_topics_qml.h"

#include "app/help/help_topics.h"

namespace bervasto {

HelpTopicsQml::HelpTopicsQml(QObject* parent)
    : QObject(parent)
{
    for (const HelpTopic& topic : helpTopics())
        topics_ << topic.toVariantMap();
}

QVariant HelpTopicsQml::helpTopicById(const QString& id) const
{
    const std::optional<HelpTopic> topic = bervasto::helpTopicById(id);
    if (!topic)
        return QVariant::fromValue(nullptr);
    return topic->toVariantMap();
}

} // namespace bervasto

#include "moc_help_topics_qml.cpp"
