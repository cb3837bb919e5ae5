#pragma once

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

// One running copy of the application per data folder: a lock file in the folder, and a
// local socket in a folder of its own there, through which a later start asks the running
// copy to show itself.
// Two copies on one vault would each save their own list and lose the other's contacts.
class RunningCopy : public QObject {
    Q_OBJECT
public:
    enum class StartResult {
        // This process holds the folder (also after taking over the lock of a dead copy).
        Holding,
        // Another copy holds it and was asked to show its window.
        HandedOver,
        // Another copy holds it and did not answer.
        NotReachable,
        // Something that is no lock file (a folder with files in it, a link) stands at the
        // lock's name; it is left as it is.
        LockInTheWay,
    };

    static const QString LockFileName;
    // The socket's folder inside the data folder, and the socket's name in it.
    static const QString SocketFolderName;
    static const QString SocketName;
    // How long a start waits at most for the copy that holds the folder.
    static constexpr std::chrono::milliseconds StartPatience = std::chrono::seconds(5);

    explicit RunningCopy(QString folder, QObject* parent = nullptr);
    ~RunningCopy() override;

    // The lock file's place in the folder.
    QString LockPath() const;

    // Takes the folder, or hands over to the copy that holds it. A copy still starting may
    // not listen yet, so a held lock is retried; `patience` bounds the whole start, every
    // wait for an answer included. A lock that no live copy holds (its process is gone, or
    // it names none) is taken over, as is an empty folder in its place.
    StartResult Start(std::chrono::milliseconds patience = StartPatience);

    // Where the socket of the data folder `folder` lives: in a folder of its own inside it,
    // this user's alone. It depends on nothing but `folder`, so that every start with that
    // data folder finds it, whatever its environment. The path may be longer than a socket
    // address allows: the socket is reached through an open handle of its folder.
    static QString SocketPath(const QString& folder);

signals:
    // A later start asked this copy to show its window.
    void ShowRequested();

private:
    bool AskHolderToShow(const QDeadlineTimer& deadline) const;
    void Listen();
    void OnConnection();

    QString _folder;
    std::unique_ptr<QLockFile> _lock;
    QLocalServer _server;
    // The socket's folder, open while this copy listens: the server's address goes through it.
    int _socketFolder = -1;
    bool _holding = false;
};
