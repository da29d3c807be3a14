/*
 * Moves preference data over blocking unary calls and turns the stream reader's batch counter into
 * a rate. Each operation asks connection() afresh and returns quietly when it is null. callUnary()
 * then checks the channel through channelReady() and logs a failed status, so a failed download
 * shows only as a preferencesDownloaded signal that does not come.
 */
#include "CommunicationsCommon.h"

#include <QtDebug>

#include "DataStreams.h"

CommunicationsCommon::CommunicationsCommon(QObject* parent) : QObject(parent)
{}

bool CommunicationsCommon::channelReady()
{
    DeviceConnection* record = connection();
    // GetState(true) also asks an idle channel to start connecting, so a call refused now can
    // succeed on a later try.
    return record && record->channel && record->channel->GetState(true) == GRPC_CHANNEL_READY;
}

void CommunicationsCommon::logFailure(const QString& name, const grpc::Status& status)
{
    qInfo().noquote() << name + QStringLiteral(" rpc failed.") << QString::fromStdString(status.error_message())
                      << int(status.error_code()) << QByteArray::fromStdString(status.error_details());
}

void CommunicationsCommon::downloadPreferences()
{
    DeviceConnection* record = connection();
    if (!record)
        return;
    api::FileData response;
    if (callUnary(record->stub.get(), &api::BackendServiceCommon::Stub::DownloadPreferences, google::protobuf::Empty(),
                  &response, QStringLiteral("DownloadPreferences")))
        emit preferencesDownloaded(QByteArray::fromStdString(response.data()));
}

void CommunicationsCommon::uploadPreferences(QByteArray data)
{
    DeviceConnection* record = connection();
    if (!record)
        return;
    qInfo("Uploading preferences...");
    api::FileData request;
    request.set_data(data.toStdString());
    google::protobuf::Empty response;
    callUnary(record->stub.get(), &api::BackendServiceCommon::Stub::UploadPreferences, request, &response,
              QStringLiteral("UploadPreferences"));
}

void CommunicationsCommon::updateDataRate()
{
    DeviceConnection* record = connection();
    if (!record || !record->dataStreams)
        return;
    // The difference equals Hz only when this slot runs once a second: 1200 and then 1250 gives
    // 50.
    const quint64 count = record->dataStreams->messageCount();
    set_liveDataRateHz(float(qint64(count - m_lastMessageCount)));
    m_lastMessageCount = count;
}
