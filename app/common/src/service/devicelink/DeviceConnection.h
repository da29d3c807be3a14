#pragma once

#include <memory>

#include <grpcpp/channel.h>

#include "backend_service.grpc.pb.h"

class DataStreams;
class QThread;

/// \brief One live link to a device, held by a subclass of
/// CommunicationsCommon: the data-stream reader with its thread, and the
/// channel and stub on which the blocking unary calls are made.
struct DeviceConnection
{
    DataStreams* dataStreams = nullptr;
    QThread* dataStreamThread = nullptr;
    std::shared_ptr<grpc::Channel> channel;
    std::unique_ptr<api::BackendServiceCommon::Stub> stub;
};
