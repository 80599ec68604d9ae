#pragma once

#include "core/di/qml/provider_list_model.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace bervasto {

// The model of a list element (`CasesList`, ...) as a list page takes it: the rows with their
// count and the state of their provider.
struct ProviderListModelForeign {
    Q_GADGET
    QML_FOREIGN(bervasto::di::ProviderListModel)
    QML_NAMED_ELEMENT(ProviderListModel)
    QML_UNCREATABLE("Made by the list elements")
};

} // namespace bervasto
