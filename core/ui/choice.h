#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace bervasto {

// One choice of a drop-down or chip row: the number stored and the text shown.
struct Choice {
    Q_GADGET
    QML_VALUE_TYPE(choice)
    Q_PROPERTY(double value MEMBER value)
    Q_PROPERTY(QString label MEMBER label)

public:
    // An enum's number, or the minutes of a reminder lead (a peer may store one beyond int): a
    // script number either way.
    double value = 0;
    QString label;

    bool operator==(const Choice&) const = default;
};

} // namespace bervasto
