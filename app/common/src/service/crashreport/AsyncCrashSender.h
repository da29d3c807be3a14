#pragma once

#include <QString>
#include <QThread>

#include <memory>

#include "platform/CurlGlobal.h"

// Ends a crash-report transfer whose peer does not answer or stalls.
struct CrashTransferLimits
{
    long connectTimeoutMs = 15000;
    long lowSpeedBytesPerSecond = 1;
    long lowSpeedTimeS = 30; // below that speed for that long: given up
    long long uploadAnswerBytes = 1024 * 1024; // a longer answer to the upload fails it
};

// \brief One crash-report transfer on a thread of its own: the report from
// the device into the local file, then the file to the crash-report server.
//
// Transfers run one at a time: each sender holds a process-wide mutex for its
// whole run, and a libcurl use from construction to the end of the run, so
// libcurl's clean-up at shutdown waits for it.
class AsyncCrashSender : public QThread
{
    Q_OBJECT

public:
    AsyncCrashSender(QString deviceUrl, QString localPath, QString user, CrashTransferLimits limits = {});
    ~AsyncCrashSender() override;

    // http and https only; an answer of 400 or above, or a file that cannot
    // take every block, fails and leaves the previous file as it was.
    static bool downloadCrashReport(const QString& url, const QString& localPath,
                                    const CrashTransferLimits& limits = {});
    // A multipart POST of the file (part "file") to the configured endpoint
    // with the token and the user name as headers. Nothing is sent without a
    // usable endpoint and token, nor a token over plain http except to
    // 127.0.0.1.
    static bool uploadCrashReport(const QString& localPath, const QString& user,
                                  const CrashTransferLimits& limits = {});

protected:
    void run() override;

private:
    QString m_deviceUrl;
    QString m_localPath;
    QString m_user;
    CrashTransferLimits m_limits;
    std::unique_ptr<platform::CurlGlobal::Use> m_curlUse;
};
