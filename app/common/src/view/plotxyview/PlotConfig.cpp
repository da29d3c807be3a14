/*
 * Holds the settings of an XY plot, turns them into JSON and back, and gathers edits into the one
 * signal updated that plots listen to. The conversion walks the Qt properties of each axis and
 * series object, so the property names are the keys of the saved text. Axis changes reach updated
 * through connectAxis, edits in the initial lists through dataChanged, and load sends it once more
 * at the end. Writes made straight to a series element are not reported by themselves;
 * notifyPlotsOfChange serves for those.
 */
#include "view/plotxyview/PlotConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaProperty>

#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr int kXRows = 1;
constexpr int kYRows = 8;

QJsonObject toJson(const QObject& object)
{
    QJsonObject json;
    const QMetaObject* meta = object.metaObject();
    // Starting at propertyOffset leaves out the inherited objectName. A property added to the
    // class is saved and loaded without further code, and a renamed one no longer finds its value
    // in older text.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        json.insert(QString::fromUtf8(property.name()), QJsonValue::fromVariant(property.read(&object)));
    }
    return json;
}

// The toolkit's conversion, except that an unsigned property takes only a
// whole number in its range: the toolkit would wrap -1 or 1e12.
bool writeJson(QObject& object, const QMetaProperty& property, const QJsonValue& value)
{
    if (property.metaType() == QMetaType::fromType<uint>()) {
        // The test is written as !(number >= 0.0) so that NaN fails it too. 3 passes; 2.5 fails
        // the trunc comparison, and a string fails isDouble.
        const double number = value.toDouble(-1.0);
        if (!value.isDouble() || !(number >= 0.0) || number > double(std::numeric_limits<uint>::max())
            || std::trunc(number) != number)
            return false;
        return property.write(&object, QVariant(uint(number)));
    }
    QVariant variant = QVariant::fromValue(value);
    if (!variant.convert(property.metaType()))
        return false;
    return property.write(&object, variant);
}

// Sets only the properties named in json: a missing key or a refused value leaves that property as
// it was, and the others still load. Keys without a property are ignored.
void fromJson(QObject& object, const QJsonObject& json)
{
    const QMetaObject* meta = object.metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const auto it = json.constFind(QString::fromUtf8(property.name()));
        if (it != json.constEnd())
            writeJson(object, property, *it);
    }
}

// A null list is written as an empty array, so save can put every key in the text.
QJsonArray toJson(const PlotSeriesConfigs* list)
{
    QJsonArray array;
    if (!list)
        return array;
    for (int row = 0; row < list->rowCount(); ++row)
        array.append(toJson(*list->element(row)));
    return array;
}

// An entry that is no object reads as an empty one and sets nothing on its row. The callback holds
// array by reference, so it must not outlive this call.
void apply(PlotSeriesConfigs& list, const QJsonArray& array, QObject* owner)
{
    // Rows are read inside the reset, so views see the loaded values.
    list.resizeElements(int(array.size()), owner,
                        [&array](int row, PlotSeriesConfig& element) { fromJson(element, array.at(row).toObject()); });
}

void initialRows(PlotSeriesConfigs& list, int count, const QString& tag, QObject* owner)
{
    list.resizeElements(count, owner);
    for (int row = 0; row < count; ++row) {
        list.element(row)->set_tag(tag);
        // The tag went straight to the element, so the list is told by hand; the empty role list
        // stands for all roles.
        emit list.dataChanged(list.index(row, 0), list.index(row, 0), {});
    }
}

} // namespace

// Three of the four properties lead to updated; a change of additionalScaleVisible alone does not.
PlotAxisConfig::PlotAxisConfig(QObject* parent) : QObject(parent)
{
    connect(this, &PlotAxisConfig::majorDivisionsChanged, this, &PlotAxisConfig::updated);
    connect(this, &PlotAxisConfig::minorDivisionsChanged, this, &PlotAxisConfig::updated);
    connect(this, &PlotAxisConfig::isVisibleChanged, this, &PlotAxisConfig::updated);
}

PlotSeriesConfig::PlotSeriesConfig(QObject* parent) : QObject(parent)
{}

// The axes and lists made here are children of this object, so one that a setter replaces lives on
// until the configuration is destroyed. The z list gets no rows here, unlike x and y.
PlotConfig::PlotConfig(QObject* parent)
    : QObject(parent)
    , m_xAxis(new PlotAxisConfig(this))
    , m_yAxis(new PlotAxisConfig(this))
    , m_zAxis(new PlotAxisConfig(this))
    , m_xSeries(new PlotSeriesConfigs(this))
    , m_ySeries(new PlotSeriesConfigs(this))
    , m_zSeries(new PlotSeriesConfigs(this))
{
    connectAxis(m_xAxis);
    connectAxis(m_yAxis);
    connectAxis(m_zAxis);
    // A replaced axis stays connected as well.
    connect(this, &PlotConfig::xAxisChanged, this, &PlotConfig::connectAxis);
    connect(this, &PlotConfig::yAxisChanged, this, &PlotConfig::connectAxis);
    connect(this, &PlotConfig::zAxisChanged, this, &PlotConfig::connectAxis);
    // Only the initial lists report their edits.
    for (PlotSeriesConfigs* list : {m_xSeries.data(), m_ySeries.data(), m_zSeries.data()})
        connect(list, &QAbstractItemModel::dataChanged, this, &PlotConfig::updated);
    connect(this, &PlotConfig::scaleAllYSeriesOffFirstChannelChanged, this, &PlotConfig::updated);

    initialRows(*m_xSeries, kXRows, QStringLiteral("xSeries"), this);
    initialRows(*m_ySeries, kYRows, QStringLiteral("ySeries"), this);
}

void PlotConfig::connectAxis(PlotAxisConfig* axis)
{
    // The setters accept null and pass it on through the changed signals that lead here.
    if (axis)
        connect(axis, &PlotAxisConfig::updated, this, &PlotConfig::updated);
}

// The member is assigned before the signal goes out, so a handler that calls the getter sees the
// new object. Setting the same pointer again returns false and is silent; so does setting null
// after the old object was deleted, since the member already reads as null.
#define KV_POINTER_SETTER(Type, name)       \
    bool PlotConfig::set_##name(Type* name) \
    {                                       \
        if (m_##name == name)               \
            return false;                   \
        m_##name = name;                    \
        emit name##Changed(name);           \
        return true;                        \
    }

KV_POINTER_SETTER(PlotAxisConfig, xAxis)
KV_POINTER_SETTER(PlotAxisConfig, yAxis)
KV_POINTER_SETTER(PlotAxisConfig, zAxis)
KV_POINTER_SETTER(PlotSeriesConfigs, xSeries)
KV_POINTER_SETTER(PlotSeriesConfigs, ySeries)
KV_POINTER_SETTER(PlotSeriesConfigs, zSeries)

#undef KV_POINTER_SETTER

QString PlotConfig::save() const
{
    QJsonObject json;
    // A null axis becomes an empty object, which load takes as nothing to set.
    const auto axis = [](const PlotAxisConfig* a) { return a ? toJson(*a) : QJsonObject(); };
    json.insert(QStringLiteral("xAxis"), axis(m_xAxis));
    json.insert(QStringLiteral("yAxis"), axis(m_yAxis));
    json.insert(QStringLiteral("zAxis"), axis(m_zAxis));
    json.insert(QStringLiteral("xSeries"), toJson(m_xSeries));
    json.insert(QStringLiteral("ySeries"), toJson(m_ySeries));
    json.insert(QStringLiteral("zSeries"), toJson(m_zSeries));
    json.insert(QStringLiteral("scaleAllYSeriesOffFirstChannel"), scaleAllYSeriesOffFirstChannel());
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented));
}

bool PlotConfig::load(QString config)
{
    const QJsonDocument document = QJsonDocument::fromJson(config.toUtf8());
    // This test comes before the first write, which is what keeps the settings whole when the text
    // is refused.
    if (!document.isObject())
        return false;
    const QJsonObject json = document.object();

    // A missing axis key reads as an empty object, so that axis keeps its values.
    for (auto [name, axis] :
         {std::pair{"xAxis", m_xAxis.data()}, std::pair{"yAxis", m_yAxis.data()}, std::pair{"zAxis", m_zAxis.data()}}) {
        if (axis)
            fromJson(*axis, json.value(QLatin1String(name)).toObject());
    }
    // A missing key, or one that is no array, reads as an empty array; its size 0 fails the row
    // test and the present rows stay.
    const QJsonArray x = json.value(QLatin1String("xSeries")).toArray();
    if (m_xSeries && x.size() == kXRows)
        apply(*m_xSeries, x, this);
    const QJsonArray y = json.value(QLatin1String("ySeries")).toArray();
    if (m_ySeries && y.size() == kYRows)
        apply(*m_ySeries, y, this);
    // The z list takes any number of rows, so text without the key empties it.
    if (m_zSeries)
        apply(*m_zSeries, json.value(QLatin1String("zSeries")).toArray(), this);
    // Unlike the axes, the flag does not keep its value when the key is missing: it becomes false.
    set_scaleAllYSeriesOffFirstChannel(json.value(QLatin1String("scaleAllYSeriesOffFirstChannel")).toBool(false));
    // Axis and flag setters may have sent updated while the load was half done. This one comes
    // when everything is in place, and also covers replaced lists, whose edits are not connected.
    emit updated();
    return true;
}

void PlotConfig::notifyPlotsOfChange()
{
    emit updated();
}

// Null when there is no x list; otherwise the element itself, so a change made through it needs
// notifyPlotsOfChange to be drawn.
PlotSeriesConfig* PlotConfig::getXSeriesConfig(int index)
{
    return m_xSeries ? m_xSeries->element(index) : nullptr;
}

PlotSeriesConfig* PlotConfig::getYSeriesConfig(int index)
{
    return m_ySeries ? m_ySeries->element(index) : nullptr;
}

void registerPlotConfigMetaTypes()
{
    qRegisterMetaType<PlotSeriesConfigs*>("PlotSeriesConfigs *");
    qRegisterMetaType<PlotSeriesConfig::ScalingMode>("PlotSeriesConfig::ScalingMode");
}
