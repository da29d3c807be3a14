#pragma once

#include <QIdentityProxyModel>

class ChannelPreferencesPresenter;

// \brief The catalogue's fixed channels with the user's current preferences:
// the channel roles plus the units the displayed unit converts to, the
// effective low-pass frequency, the decimal places and the export flag, all
// read from the catalogue on every request.
class ChannelPreferencesListModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    enum Role { AvailableUnits = 284, LowpassFilterHz, DecimalPlaces, ExportEnabled };

    // The presenter is the parent and the way to the catalogue.
    explicit ChannelPreferencesListModel(ChannelPreferencesPresenter* presenter);

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    ChannelPreferencesPresenter* m_presenter;
};
