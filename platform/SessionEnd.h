// The system asking the program to end (the session closing, a service
// manager stopping it): SIGTERM, SIGINT and SIGHUP become a Qt signal on the
// GUI thread, so the program closes its windows as when the user exits.
#pragma once

#include <QObject>

class SessionEnd : public QObject
{
    Q_OBJECT
public:
    explicit SessionEnd(QObject *parent = nullptr);
    ~SessionEnd() override;

Q_SIGNALS:
    void endRequested();

private:
    void readSignal();
    class QSocketNotifier *m_notifier = nullptr;
};
