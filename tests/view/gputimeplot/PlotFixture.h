#pragma once

#include <QCoreApplication>

#include <functional>
#include <initializer_list>
#include <utility>

#include "presenter/datalogger/DataLoggerPresenter.h"
#include "service/datalogger/DataLogger.h"

// A data logger on a stopped clock and its presenter, filled with samples of
// a few channels. The presenter follows new data until told otherwise.
struct PlotFixture
{
    using Value = std::function<double(qint64 timeMs)>;

    PlotFixture()
    {
        logger.setClock([] { return qint64(0); });
    }

    // One batch every stepMs from firstMs to lastMs, both included.
    void log(qint64 firstMs, qint64 lastMs, qint64 stepMs,
             std::initializer_list<std::pair<KorvanId::Raw, Value>> channels)
    {
        for (qint64 t = firstMs; t <= lastMs; t += stepMs) {
            DataLogger::Batch batch;
            for (const auto& [id, value] : channels)
                batch.append({KorvanId(id), QVariant(value(t))});
            logger.logValues(qulonglong(t), batch);
        }
        // The presenter moves its window on the queued newValuesLogged.
        QCoreApplication::processEvents();
    }

    static Value constant(double v)
    {
        return [v](qint64) { return v; };
    }

    DataLogger logger{nullptr};
    DataLoggerPresenter presenter{&logger, nullptr};
};
