/*
 * Implements a loopback HTTP server for tests. The constructor binds a free port, and
 * OnNewConnection adopts each socket and sends its reads to OnReadyRead. OnReadyRead gathers the
 * request head for each socket and records it once, then answers at once or parks the socket while
 * answers are held. Answer builds the response from the fields set by Serve, SetReason and
 * AddHeader, then closes the connection; ReleaseAnswers answers the parked sockets in arrival
 * order.
 */
#include "ManifestServer.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <stdexcept>
#include <utility>

namespace {

// The reason phrase used when SetReason left none; statuses other than these three get "Status".
QByteArray ReasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

ManifestServer::ManifestServer(QObject* parent) : QObject(parent) {
    // Port 0 lets the system choose a free port, which Port then reports.
    if (!_server.listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("ManifestServer cannot listen on 127.0.0.1");
    }
    connect(&_server, &QTcpServer::newConnection, this, &ManifestServer::OnNewConnection);
}

ManifestServer::~ManifestServer() {
    // The connections go first, so that none of them reports to a half-destroyed server.
    for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
        socket->disconnect(this);
        delete socket;
    }
    _server.close();
}

void ManifestServer::Serve(const QByteArray& body, int status, bool declareLength) {
    _body = body;
    _status = status;
    _declareLength = declareLength;
}

void ManifestServer::HoldAnswers() {
    _holding = true;
}

void ManifestServer::ReleaseAnswers() {
    _holding = false;
    // The parked list is taken and emptied first, so the disconnected handler that removes sockets
    // from _held never edits the list being walked here.
    const QList<QTcpSocket*> held = std::exchange(_held, {});
    for (QTcpSocket* socket : held) {
        Answer(socket);
    }
}

QString ManifestServer::UrlPrefix() const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(Port());
}

QByteArray ManifestServer::LastPath() const {
    if (_requests.isEmpty()) {
        return {};
    }
    // For "GET /a HTTP/1.1", splitting the first line on spaces gives "GET", "/a", "HTTP/1.1\r",
    // so the path is item 1; a line with no space gives the empty path.
    const QList<QByteArray> requestLine = _requests.last().split('\n').first().split(' ');
    return requestLine.size() >= 2 ? requestLine[1] : QByteArray();
}

void ManifestServer::OnNewConnection() {
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        // Parenting lets the destructor find and delete sockets still open.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            _held.removeAll(socket);
            socket->deleteLater();
        });
        // Bytes already buffered are read now rather than left waiting for another readyRead.
        if (socket->bytesAvailable() > 0) {
            OnReadyRead(socket);
        }
    }
}

void ManifestServer::OnReadyRead(QTcpSocket* socket) {
    // The head of one request is gathered in a property of its connection.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    const qsizetype end = head.indexOf("\r\n\r\n");
    // A head without its blank line waits for more data; the "counted" flag makes each connection
    // record and answer only one request.
    if (end < 0 || socket->property("counted").toBool()) {
        return;
    }
    socket->setProperty("counted", true);
    _requests.append(head.left(end));
    if (_holding) {
        _held.append(socket);
    } else {
        Answer(socket);
    }
}

void ManifestServer::Answer(QTcpSocket* socket) {
    QByteArray response = "HTTP/1.1 " + QByteArray::number(_status) + ' ' +
                          (_reason.isEmpty() ? ReasonOf(_status) : _reason) +
                          "\r\nContent-Type: application/json\r\nConnection: close\r\n";
    for (const QByteArray& line : _headers) {
        response += line + "\r\n";
    }
    // Each response closes the connection, so without Content-Length the client sees the body end
    // at the close.
    if (_declareLength) {
        response += "Content-Length: " + QByteArray::number(_body.size()) + "\r\n";
    }
    response += "\r\n" + _body;
    socket->write(response);
    socket->disconnectFromHost();
}
