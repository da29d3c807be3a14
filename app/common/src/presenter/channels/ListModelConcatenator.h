#pragma once

#include <QConcatenateTablesProxyModel>

// \brief The rows of several models one after the other, with the role names
// of the first source (the sources share one role table).
class ListModelConcatenator : public QConcatenateTablesProxyModel
{
    Q_OBJECT

public:
    explicit ListModelConcatenator(QObject* parent = nullptr);

    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
};
