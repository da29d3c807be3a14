// libFuzzer target: any bytes as the start of a connection to the local HTTP
// server, then the rest as the request's multipart body. A head is either
// incomplete, refused with a status, or complete within the bytes given; a
// parsed form only holds bytes of the body.
#include <cstdint>
#include <cstdlib>

#include "LocalHttpServer.h"
#include "MultipartForm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    sim::HttpRequest request;
    const sim::RequestHead head = sim::readRequestHead(bytes, request);
    switch (head.state) {
    case sim::RequestHead::State::Incomplete: return 0;
    case sim::RequestHead::State::Refused:
        if (head.status < 400 || head.status > 499)
            std::abort();
        return 0;
    case sim::RequestHead::State::Complete: break;
    }
    if (head.headBytes < 4 || head.headBytes > bytes.size() || head.bodyBytes < 0)
        std::abort();
    const QByteArray body = bytes.mid(head.headBytes);
    if (const auto parts = sim::parseMultipartForm(request.header("content-type"), body)) {
        for (const sim::FormPart& part : *parts) {
            if (!body.contains(part.data))
                std::abort();
        }
    }
    return 0;
}
