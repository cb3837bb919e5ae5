#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 that answers every GET, whatever its path, with one
// configured response, so that network checks can be aimed at it. It listens on a free port
// from construction on and counts the requests it receives.
class ManifestServer : public QObject {
    Q_OBJECT
public:
    explicit ManifestServer(QObject* parent = nullptr);
    ~ManifestServer() override;

    // The response of every request answered from now on. Without a declared length the
    // body ends when the connection closes.
    void Serve(const QByteArray& body, int status = 200, bool declareLength = true);
    // The reason phrase after the status from now on; empty: the usual one for the status.
    void SetReason(const QByteArray& reason) { _reason = reason; }
    // A header line ("Name: value") added to every response from now on.
    void AddHeader(const QByteArray& line) { _headers.append(line); }

    // Requests are read and counted but not answered until ReleaseAnswers (never, if it is
    // not called).
    void HoldAnswers();
    void ReleaseAnswers();

    quint16 Port() const { return _server.serverPort(); }
    // "http://127.0.0.1:<port>/": the prefix to put before an address's path.
    QString UrlPrefix() const;

    int RequestCount() const { return _requests.size(); }
    // The head of each request received (request line and headers), oldest first.
    const QList<QByteArray>& Requests() const { return _requests; }
    // The path of the request line of the last request.
    QByteArray LastPath() const;

private:
    void OnNewConnection();
    void OnReadyRead(QTcpSocket* socket);
    void Answer(QTcpSocket* socket);

    QTcpServer _server;
    QByteArray _body = "null";
    int _status = 200;
    bool _declareLength = true;
    QByteArray _reason;
    QList<QByteArray> _headers;
    bool _holding = false;
    QList<QByteArray> _requests;
    QList<QTcpSocket*> _held;
};
