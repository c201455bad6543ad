#pragma once

#include "TestDatabase.h"
#include "data/Connection.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>
#include <QMessageBox>
#include <QTableView>
#include <QTimer>
#include <functional>
#include <memory>

// A named child of a window; the test stops when there is none.
template <typename T>
T *namedChild(const QObject *window, const char *name)
{
    T *child = window->findChild<T *>(QLatin1String(name));
    if (!child)
        qFatal("no child %s", name);
    return child;
}

// Runs an action once a window is the active modal window, i.e. inside its
// exec() and active, from a timer of the event loop that exec() runs. ran()
// tells whether the window was ever shown.
class WhenModal
{
public:
    WhenModal(QWidget *window, std::function<void()> action) : m_window(window), m_action(std::move(action))
    {
        m_timer.setInterval(5);
        m_waited.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QApplication::activeModalWidget() != m_window || QApplication::activeWindow() != m_window) {
                // A window that closes while it is being shown leaves its modal
                // wait running for ever: stop the test rather than hang.
                if (m_waited.elapsed() > 10000)
                    qFatal("the window never became the active modal window");
                return;
            }
            m_timer.stop();
            m_ran = true;
            m_action();
            // A failed check leaves the action half done: close the window so
            // that the test ends instead of waiting.
            if (QTest::currentTestFailed() && m_window->isVisible())
                m_window->close();
        });
        m_timer.start();
    }
    bool ran() const { return m_ran; }

private:
    QWidget *m_window;
    std::function<void()> m_action;
    QTimer m_timer;
    QElapsedTimer m_waited;
    bool m_ran = false;
};

// Answers every message box that appears with OK and keeps its text and icon.
class MessageBoxes
{
public:
    MessageBoxes()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (!box || !box->isVisible())
                    continue;
                texts << box->text();
                icons << box->icon();
                box->button(QMessageBox::Ok)->click();
            }
        });
        m_timer.start();
    }
    QStringList texts;
    QList<QMessageBox::Icon> icons;

private:
    QTimer m_timer;
};

// Counts the statements a connection runs that contain a piece of text.
class StatementCounter
{
public:
    StatementCounter(data::Connection &connection, QString piece) : m_piece(std::move(piece))
    {
        m_connection = QObject::connect(&connection, &data::Connection::executed, [this](const QString &sql) {
            if (sql.contains(m_piece))
                ++count;
        });
    }
    ~StatementCounter() { QObject::disconnect(m_connection); }
    int count = 0;

private:
    QString m_piece;
    QMetaObject::Connection m_connection;
};

// Whole numbers as the texts a grid shows for them.
inline QStringList numbers(std::initializer_list<int> values)
{
    QStringList out;
    for (int v : values)
        out << QString::number(v);
    return out;
}

// The visible column of a grid with that title, or -1.
inline int visibleColumn(const QTableView *grid, const QString &title)
{
    const QAbstractItemModel *m = grid->model();
    for (int c = 0; c < m->columnCount(); ++c) {
        if (!grid->isColumnHidden(c) && m->headerData(c, Qt::Horizontal).toString() == title)
            return c;
    }
    return -1;
}

// The texts of the visible column titled "Codigo", top to bottom.
inline QStringList codesShown(const QTableView *grid)
{
    const QAbstractItemModel *m = grid->model();
    const int c = visibleColumn(grid, QStringLiteral("Codigo"));
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, c).data().toString();
    return out;
}

// A fresh database with a test's rows, its connection and the dialog under test, for
// every test function; torn down in reverse order. A test that leaves the wait cursor
// set fails.
template <typename Dialog>
class LookupFixture
{
protected:
    void setUp(const char *rows)
    {
        m_db = std::make_unique<TestDatabase>();
        m_db->exec(QString::fromUtf8(rows));
        m_conn = m_db->connection();
        m_dialog = std::make_unique<Dialog>(*m_conn);
    }
    void tearDown()
    {
        m_dialog.reset();
        m_conn.reset();
        m_db.reset();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<data::Connection> m_conn;
    std::unique_ptr<Dialog> m_dialog;
};
