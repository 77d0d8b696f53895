#pragma once

#include "engine/desktop/MovieLocation.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>

namespace vdn {

// Brings a movie file's bytes from a local path or over HTTP(S). A local file
// is read at once, so its signal comes before fetch() returns; a download
// tells of the bytes as they come, and reports when it ends. Starting a new
// fetch abandons the one before.
class MovieFetcher : public QObject {
    Q_OBJECT
public:
    // No movie of the format's era comes near this; the cap keeps a hostile
    // file or server from exhausting memory.
    static constexpr qint64 MaxMovieBytes = 256LL * 1024 * 1024;

    explicit MovieFetcher(QObject* parent = nullptr);
    ~MovieFetcher() override;

    void fetch(const MovieLocation& location);
    void cancel();

signals:
    // A download's bytes so far, from the file's start.
    void arriving(const QByteArray& bytesSoFar);
    void fetched(const QByteArray& bytes);
    void failed(const QString& reason);

private:
    void readLocal(const QString& path);
    void download(const QString& address);
    void onDownloadFinished();

    QNetworkAccessManager* m_network = nullptr; // created on the first download
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
};

} // namespace vdn
