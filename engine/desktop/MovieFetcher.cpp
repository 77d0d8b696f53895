#include "engine/desktop/MovieFetcher.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <utility>

namespace vdn {

namespace {

// A server that sends nothing for this long is taken as gone.
constexpr int TransferTimeoutMs = 30'000;

QString tooLarge() { return QStringLiteral("the file is larger than %1 MiB").arg(MovieFetcher::MaxMovieBytes >> 20); }

} // namespace

MovieFetcher::MovieFetcher(QObject* parent) : QObject(parent) {}

MovieFetcher::~MovieFetcher() { cancel(); }

void MovieFetcher::fetch(const MovieLocation& location)
{
    cancel();
    switch (location.kind) {
    case MovieLocation::Kind::LocalFile:
        readLocal(location.target);
        break;
    case MovieLocation::Kind::Network:
        download(location.target);
        break;
    case MovieLocation::Kind::UnsupportedScheme:
        emit failed(QStringLiteral("only local files and http:// or https:// addresses can be opened"));
        break;
    case MovieLocation::Kind::None:
        break;
    }
}

void MovieFetcher::cancel()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_reply = nullptr;
    m_body.clear();
}

void MovieFetcher::readLocal(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        emit failed(QStringLiteral("no such file"));
        return;
    }
    if (info.isDir()) {
        emit failed(QStringLiteral("it is a folder, not a movie file"));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        emit failed(file.errorString());
        return;
    }
    if (file.size() > MaxMovieBytes) {
        emit failed(tooLarge());
        return;
    }
    const QByteArray bytes = file.read(MaxMovieBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        emit failed(file.errorString());
        return;
    }
    if (bytes.size() > MaxMovieBytes) {
        emit failed(tooLarge());
        return;
    }
    emit fetched(bytes);
}

void MovieFetcher::download(const QString& address)
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request{QUrl(address)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(TransferTimeoutMs);
    m_reply = m_network->get(request);
    m_body.clear();
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        if (!m_reply || m_reply->error() != QNetworkReply::NoError)
            return;
        m_body.append(m_reply->readAll());
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (m_body.size() <= MaxMovieBytes && (status == 0 || (status >= 200 && status < 300)))
            emit arriving(m_body);
    });
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > MaxMovieBytes && m_reply) {
            cancel();
            emit failed(tooLarge());
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, &MovieFetcher::onDownloadFinished);
}

void MovieFetcher::onDownloadFinished()
{
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        emit failed(reply->errorString());
        return;
    }
    const QByteArray bytes = std::exchange(m_body, {}) + reply->readAll();
    if (bytes.size() > MaxMovieBytes) {
        emit failed(tooLarge());
        return;
    }
    emit fetched(bytes);
}

} // namespace vdn
