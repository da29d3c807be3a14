#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QVariant>

// \brief The meta-object part of every ListModel<T, N>: the template itself
// cannot carry one, so QML and connections reach its members through here.
class ListModelSignals : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

signals:
    // A write through a list that leaves its elements to their owner.
    void changeRequested(int pos, QString property, QVariant value);

public slots:
    // Writes (or requests) the role named roleName of a row; false in every case.
    virtual bool setRowRoleData(int rowIndex, QVariant value, QString roleName) = 0;
    // The role named roleName of a row, or an invalid value.
    virtual QVariant getRowRoleData(int rowIndex, QString roleName) = 0;
};
