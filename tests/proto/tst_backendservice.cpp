/*
 * Runs a gRPC server and its client in one process over loopback and checks a unary call, a server
 * stream and the answer to calls the service does not implement. The server and stub are made once
 * before the tests and shared by them, while each call has its own context and deadline.
 */
#include <chrono>
#include <memory>

#include <QtTest>

#include <grpcpp/grpcpp.h>

#include "backend_service.grpc.pb.h"

#include "TestEnvironment.h"

namespace {

// Implements one unary call and one stream; everything else stays the skeleton's.
class PartialDevice final : public api::BackendServiceCommon::Service
{
public:
    grpc::Status DownloadPreferences(grpc::ServerContext*, const google::protobuf::Empty*,
                                     api::FileData* reply) override
    {
        // The length has to be given: the text starts with a zero byte, at which a plain C string
        // would end. 0xFF is never valid UTF-8, so the pair also shows that the field carries raw
        // bytes.
        reply->set_data(std::string("\x00\xFF", 2));
        return grpc::Status::OK;
    }

    grpc::Status LiveValueStream(grpc::ServerContext*, const google::protobuf::Empty*,
                                 grpc::ServerWriter<api::SignalValues>* writer) override
    {
        for (unsigned id : {1u, 2u}) {
            api::SignalValues values;
            values.add_livevalue()->set_channelid(id);
            writer->Write(values);
        }
        return grpc::Status::OK;
    }
};

void setDeadline(grpc::ClientContext* context)
{
    // A deadline is a point in time, not a duration, so it is computed anew for each call; a call
    // that hangs then fails after three seconds.
    context->set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(3));
}

} // namespace

class TestBackendService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        grpc::ServerBuilder builder;
        // Port 0 lets the system pick a free port. The number is written to m_port while the
        // server starts, so it can be read only after BuildAndStart.
        builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &m_port);
        builder.RegisterService(&m_device);
        m_server = builder.BuildAndStart();
        QVERIFY(m_server);
        QVERIFY(m_port > 0);
        m_stub = api::BackendServiceCommon::NewStub(
            grpc::CreateChannel("127.0.0.1:" + std::to_string(m_port), grpc::InsecureChannelCredentials()));
    }

    void cleanupTestCase()
    {
        m_stub.reset();
        if (m_server)
            m_server->Shutdown();
    }

    void unaryCall()
    {
        grpc::ClientContext context;
        setDeadline(&context);
        api::FileData reply;
        const grpc::Status status = m_stub->DownloadPreferences(&context, google::protobuf::Empty(), &reply);
        QVERIFY2(status.ok(), status.error_message().c_str());
        QCOMPARE(reply.data(), std::string("\x00\xFF", 2));
    }

    void serverStream()
    {
        grpc::ClientContext context;
        setDeadline(&context);
        const auto reader = m_stub->LiveValueStream(&context, google::protobuf::Empty());
        QList<unsigned> ids;
        api::SignalValues values;
        // Read returns false both at the end and on an error; Finish tells which it was.
        while (reader->Read(&values))
            ids << values.livevalue(0).channelid();
        QVERIFY(reader->Finish().ok());
        QCOMPARE(ids, (QList<unsigned>{1, 2}));
    }

    void skeletonAnswersUnimplemented()
    {
        grpc::ClientContext unaryContext;
        setDeadline(&unaryContext);
        api::VersionValue version;
        const grpc::Status unary = m_stub->GetVersion(&unaryContext, google::protobuf::Empty(), &version);
        QCOMPARE(unary.error_code(), grpc::StatusCode::UNIMPLEMENTED);
        QVERIFY(unary.error_message().empty());

        // A stream the device lacks fails on its first read.
        grpc::ClientContext streamContext;
        setDeadline(&streamContext);
        const auto reader = m_stub->Rs232RxStream(&streamContext, google::protobuf::Empty());
        api::Rs232Payload payload;
        QVERIFY(!reader->Read(&payload));
        QCOMPARE(reader->Finish().error_code(), grpc::StatusCode::UNIMPLEMENTED);
    }

private:
    // The server keeps a plain pointer to this service. Members are destroyed in reverse order, so
    // the service must stay declared before m_server.
    PartialDevice m_device;
    int m_port = 0;
    std::unique_ptr<grpc::Server> m_server;
    std::unique_ptr<api::BackendServiceCommon::Stub> m_stub;
};

VIRELOOP_TEST_MAIN_CORE(TestBackendService)
#include "tst_backendservice.moc"
