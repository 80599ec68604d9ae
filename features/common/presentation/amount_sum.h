#pragma once

#include <QAbstractItemModel>
#include <QByteArray>

namespace bervasto {

// The sum of the numbers under `role` in the model's rows, added in row order from 0.
inline double sumOfRole(const QAbstractItemModel& model, const QByteArray& role)
{
    const int key = model.roleNames().key(role, -1);
    double sum = 0;
    if (key < 0)
        return sum;
    for (int row = 0; row < model.rowCount(); ++row)
        sum += model.data(model.index(row, 0), key).toDouble();
    return sum;
}

} // namespace bervasto
