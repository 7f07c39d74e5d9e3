#pragma once
// A gateway that answers every remote call with false: the one answer the clinic server never
// gives to addTask, yet one the booking forms must take as success.

#include <QHash>
#include <QTcpServer>

namespace bookingtest {

class FalseGateway : public QObject {
    Q_OBJECT
public:
    explicit FalseGateway(QObject* parent = nullptr);
    bool listen();
    QString serverIp() const;
    int answered() const { return m_answered; }

private:
    void onReadable(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    int m_answered = 0;
};

}  // namespace bookingtest
