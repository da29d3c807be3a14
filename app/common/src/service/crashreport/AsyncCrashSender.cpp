#include "AsyncCrashSender.h"

#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QUrl>
#include <QtDebug>

#include <algorithm>
#include <mutex>

#include <curl/curl.h>

#include "CrashReporter.h"
#include "DisplayToUser.h"
#include "platform/SystemInfo.h"

namespace {

constexpr qsizetype kTokenLength = 64;
constexpr long kFirstFailingStatus = 400;

// Transfers run one after the other, whichever sender asks.
std::mutex& transferMutex()
{
    static std::mutex mutex;
    return mutex;
}

struct CurlDeleter
{
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// The settings both transfers share: web schemes only (redirects too), the
// time limits, no signals (the transfer runs on a thread of its own).
void configure(CURL* curl, const QByteArray& url, const CrashTransferLimits& limits)
{
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedTimeS);
}

// A completed transfer whose answer is no error status.
bool performed(CURL* curl)
{
    if (curl_easy_perform(curl) != CURLE_OK)
        return false;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status < kFirstFailingStatus;
}

// Claims only what reached the file, so a full disk ends the transfer.
size_t writeToFile(char* data, size_t size, size_t count, void* file)
{
    const qint64 written = static_cast<QIODevice*>(file)->write(data, qint64(size * count));
    return written < 0 ? 0 : size_t(written);
}

// Takes at most the bytes left in the budget; more ends the transfer.
size_t discard(char*, size_t size, size_t count, void* budget)
{
    auto& left = *static_cast<long long*>(budget);
    const auto bytes = static_cast<long long>(size * count);
    if (bytes > left)
        return 0;
    left -= bytes;
    return size * count;
}

bool isHexToken(const QString& token)
{
    return token.size() == kTokenLength && std::all_of(token.cbegin(), token.cend(), [](QChar c) {
               return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                   || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                   || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
           });
}

// The token travels encrypted, or over plain http only to this machine.
bool isUploadEndpoint(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1");
}

// A header value that cannot end its line early.
QByteArray headerValue(const QString& text)
{
    QByteArray value = text.toUtf8();
    value.removeIf([](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    return value;
}

void tell(const QString& message)
{
    qCInfo(displayToUser).noquote() << message;
}

} // namespace

AsyncCrashSender::AsyncCrashSender(QString deviceUrl, QString localPath, QString user, CrashTransferLimits limits)
    : m_deviceUrl(std::move(deviceUrl))
    , m_localPath(std::move(localPath))
    , m_user(std::move(user))
    , m_limits(limits)
    , m_curlUse(std::make_unique<platform::CurlGlobal::Use>())
{}

AsyncCrashSender::~AsyncCrashSender()
{
    wait();
}

void AsyncCrashSender::run()
{
    {
        std::lock_guard lock(transferMutex());
        tell(tr("Downloading Crash Report from Device"));
        if (!downloadCrashReport(m_deviceUrl, m_localPath, m_limits)) {
            tell(tr("Download Failed"));
        } else {
            tell(tr("Uploading Crash Report to Server"));
            tell(uploadCrashReport(m_localPath, m_user, m_limits) ? tr("Complete") : tr("Upload Failed"));
        }
    }
    m_curlUse.reset();
}

bool AsyncCrashSender::downloadCrashReport(const QString& url, const QString& localPath,
                                           const CrashTransferLimits& limits)
{
    const CurlHandle curl(curl_easy_init());
    if (!curl)
        return false;
    // The report replaces the previous one only once it is complete; a
    // failed transfer leaves no partial file behind.
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    configure(curl.get(), url.toUtf8(), limits);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, static_cast<QIODevice*>(&file));
    if (!performed(curl.get())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool AsyncCrashSender::uploadCrashReport(const QString& localPath, const QString& user,
                                         const CrashTransferLimits& limits)
{
    const QSettings settings;
    const QUrl endpoint(settings.value(CrashReporter::uploadUrlSetting).toString(), QUrl::StrictMode);
    const QString token = settings.value(CrashReporter::uploadTokenSetting).toString();
    if (!isUploadEndpoint(endpoint) || !isHexToken(token)) {
        qWarning() << "Crash report upload: no usable endpoint and token in the settings";
        return false;
    }

    const CurlHandle curl(curl_easy_init());
    if (!curl)
        return false;
    curl_mime* form = curl_mime_init(curl.get());
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, "file");
    curl_mime_filedata(part, QFile::encodeName(localPath).constData());

    configure(curl.get(), endpoint.toEncoded(), limits);
    curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, form);
    // The size limit refuses a listed length; the budget also stops an
    // answer without one.
    long long answerBudget = limits.uploadAnswerBytes;
    curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.uploadAnswerBytes));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answerBudget);
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, ("Authorization: " + token.toLatin1()).constData());
    const QByteArray userValue = headerValue(user.isEmpty() ? platform::userName() : user);
    // "User:" with nothing after it would drop the header; "User;" sends it empty.
    headers =
        curl_slist_append(headers, (userValue.isEmpty() ? QByteArray("User;") : "User: " + userValue).constData());
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);

    const bool ok = performed(curl.get());
    curl_slist_free_all(headers);
    curl_mime_free(form);
    return ok;
}
