#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace bervasto {

// The help topics for QML: `HelpTopics.topics` in their order, `HelpTopics.helpTopicById("sync")`.
// A topic is {id, title, icon, summary, intro, steps, hasNote, note}.
class HelpTopicsQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(HelpTopics)
    QML_SINGLETON
    Q_PROPERTY(QVariantList topics READ topics CONSTANT)

public:
    explicit HelpTopicsQml(QObject* parent = nullptr);

    QVariantList topics() const { return topics_; }
    // The topic with that id, or null.
    Q_INVOKABLE QVariant helpTopicById(const QString& id) const;

private:
    QVariantList topics_;
};

} // namespace bervasto
