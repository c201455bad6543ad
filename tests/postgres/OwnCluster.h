#pragma once

#include <QString>

// A loopback port no one listens on now, as the system hands it out (0: none).
int freeLoopbackPort();

// A throwaway PostgreSQL cluster of the test's own (scripts/pg-cluster.sh on a free
// loopback port), so that the test may stop and restart its server without
// touching the one the other tests share. Started by the constructor, which points
// R08_PG_HOST/PORT/USER/PASSWORD at it (TestDatabase then creates its databases
// there), removed by the destructor.
class OwnCluster
{
public:
    OwnCluster();
    ~OwnCluster();
    OwnCluster(const OwnCluster &) = delete;
    OwnCluster &operator=(const OwnCluster &) = delete;

    bool isRunning() const { return m_started; }
    void restart() const { run(QStringLiteral("restart")); }
    void pause() const { run(QStringLiteral("pause")); }
    void resume() const { run(QStringLiteral("resume")); }

private:
    // Runs the script with a command; a failure ends the test run (qFatal).
    QString run(const QString &command) const;

    QString m_dir, m_port;
    bool m_started = false;
};
