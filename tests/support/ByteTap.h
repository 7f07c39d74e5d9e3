#pragma once
// Test support: a TCP relay that passes bytes through untouched and keeps what the client sent,
// to show what travels on the wire (encrypted or not).
//
//   ByteTap tap;
//   QVERIFY(tap.listen(serverPort));
//   ... connect to 127.0.0.1:tap.port() ...
//   QVERIFY(!tap.fromClient().contains("POST"));

#include <QByteArray>
#include <QObject>
#include <QTcpServer>

namespace testsupport {

class ByteTap : public QObject {
    Q_OBJECT
public:
    explicit ByteTap(QObject* parent = nullptr);

    bool listen(quint16 upstreamPort);
    quint16 port() const { return m_server.serverPort(); }
    const QByteArray& fromClient() const { return m_fromClient; }

private:
    void accept();

    QTcpServer m_server;
    quint16 m_upstreamPort = 0;
    QByteArray m_fromClient;
};

}  // namespace testsupport
