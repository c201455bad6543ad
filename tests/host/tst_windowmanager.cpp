// The module's windows as a real window manager sees them: an X server and openbox of
// the test's own, a host window, and the report window, a lookup and the preview opened
// the way a user opens them. What the window manager was told is read back with xprop.
#include "R08Fixture.h"
#include "SessionTestSupport.h"
#include "TestDatabase.h"
#include "XSession.h"
#include "forms/TCF_Preview7.h"
#include "host/Module.h"
#include "lookup/TF_PesquisaGlobal7Report.h"
#include "reports/r08/MaskedDateEdit.h"
#include "reports/r08/TF_RMapeamentoCamaraResfriamentoV6.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

namespace {

// What the window manager knows of one window.
struct SeenByWindowManager
{
    QString type;           // _NET_WM_WINDOW_TYPE: the first, the window manager's choice
    QStringList actions;    // _NET_WM_ALLOWED_ACTIONS
    QString state;          // _NET_WM_STATE
    quint64 transientFor = 0;
    // The window asks for a minimise button or function (_MOTIF_WM_HINTS).
    bool asksMinimise = true;
};

QDialog *shownDialog(const char *className)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits(className) && w->isVisible())
            return qobject_cast<QDialog *>(w);
    }
    return nullptr;
}

// Runs the steps with the dialog of that class once it is shown (its modal loop then
// runs them), however long the work before it takes.
void whenShown(const char *className, const std::function<void(QDialog *)> &steps)
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, className, steps] {
        if (QDialog *dialog = shownDialog(className)) {
            poll->stop();
            poll->deleteLater();
            steps(dialog);
        }
    });
    poll->start(20);
}

} // namespace

class tst_WindowManager : public QObject
{
    Q_OBJECT

public:
    explicit tst_WindowManager(const XSession &x) : m_x(x) {}

private:
    // The window's properties once the window manager manages it (it then lists the
    // actions it allows).
    SeenByWindowManager seen(QWidget *window) const
    {
        SeenByWindowManager s;
        QString text;
        QDeadlineTimer deadline(10000);
        do {
            QTest::qWait(20);
            text = m_x.xprop(window->winId(), {QStringLiteral("_NET_WM_WINDOW_TYPE"),
                                               QStringLiteral("_NET_WM_ALLOWED_ACTIONS"), QStringLiteral("_NET_WM_STATE"),
                                               QStringLiteral("WM_TRANSIENT_FOR"), QStringLiteral("_MOTIF_WM_HINTS")});
        } while (!deadline.hasExpired() && !text.contains(QLatin1String("_NET_WM_ALLOWED_ACTIONS = ")));
        const auto value = [&text](const QString &name) {
            const QRegularExpression line(QStringLiteral("^%1 = (.*)$").arg(name), QRegularExpression::MultilineOption);
            return line.match(text).captured(1);
        };
        s.type = value(QStringLiteral("_NET_WM_WINDOW_TYPE")).section(QStringLiteral(", "), 0, 0);
        s.actions = value(QStringLiteral("_NET_WM_ALLOWED_ACTIONS")).split(QStringLiteral(", "), Qt::SkipEmptyParts);
        s.state = value(QStringLiteral("_NET_WM_STATE"));
        const QRegularExpression transient(QStringLiteral("WM_TRANSIENT_FOR: window id # (0x[0-9a-f]+)"));
        s.transientFor = transient.match(text).captured(1).toULongLong(nullptr, 16);
        // Flags, functions, decorations: the minimise function is 0x8, its button 0x20.
        const QStringList motif = value(QStringLiteral("_MOTIF_WM_HINTS")).split(QStringLiteral(", "));
        if (motif.size() >= 3) {
            const uint flags = motif.at(0).toUInt(nullptr, 16);
            const uint functions = motif.at(1).toUInt(nullptr, 16);
            const uint decorations = motif.at(2).toUInt(nullptr, 16);
            // With the "all" bit (0x1) set, the bits listed are the ones left out.
            const auto asks = [](uint mask, uint bit) { return (mask & 0x1) ? !(mask & bit) : (mask & bit) != 0; };
            s.asksMinimise = ((flags & 0x1) && asks(functions, 0x8)) || ((flags & 0x2) && asks(decorations, 0x20));
        }
        return s;
    }

    // The window manager minimises the window, as its title bar's button or its menu
    // does: the window is back on screen at once.
    bool comesBackFromMinimise(QWidget *window) const
    {
        m_x.run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(window->winId())});
        QDeadlineTimer deadline(5000);
        QString state;
        do {
            QTest::qWait(50);
            state = m_x.xprop(window->winId(), {QStringLiteral("WM_STATE")});
        } while (!deadline.hasExpired() && !state.contains(QLatin1String("Iconic")));
        // Seen minimised (or never), the window must be normal again.
        while (!deadline.hasExpired() && !state.contains(QLatin1String("Normal"))) {
            QTest::qWait(50);
            state = m_x.xprop(window->winId(), {QStringLiteral("WM_STATE")});
        }
        return state.contains(QLatin1String("Normal")) && window->isVisible()
               && !(window->windowState() & Qt::WindowMinimized);
    }

    // The window with its frame as the window manager draws it: the client area
    // grown by the frame's extents the manager publishes. (Qt learns the extents
    // some time after the window is shown; until then its frame reads as the client.)
    QRect framed(const QWidget *window) const
    {
        const QString text = m_x.xprop(window->winId(), {QStringLiteral("_NET_FRAME_EXTENTS")});
        QList<int> e; // left, right, top, bottom
        for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("\\d+")).globalMatch(text))
            e.append(m.captured().toInt());
        const QRect client = window->geometry();
        return e.size() == 4 ? client.marginsAdded(QMargins(e[0], e[2], e[1], e[3])) : client;
    }

    // Centred over another window, frames compared, within a few pixels.
    bool centredOver(const QWidget *window, const QWidget *opener, QString *seen) const
    {
        const QRect w = framed(window), o = framed(opener);
        *seen = QStringLiteral("%1,%2 %3x%4 over %5,%6 %7x%8")
                    .arg(w.center().x()).arg(w.center().y()).arg(w.width()).arg(w.height())
                    .arg(o.center().x()).arg(o.center().y()).arg(o.width()).arg(o.height());
        return (w.center() - o.center()).manhattanLength() <= 6;
    }

    // Not a check: the screen as the user sees it, decorations included, into the
    // folder named by R08_WM_SCREENSHOTS.
    void screenshot(const QString &name) const
    {
        const QString folder = qEnvironmentVariable("R08_WM_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        QTest::qWait(300); // the window manager's frame drawn
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    const XSession &m_x;
    std::unique_ptr<TestDatabase> m_db;

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_x.isRunning())
            QSKIP(qPrintable(QStringLiteral("no X server with a window manager for this test: ") + m_x.error()));
        useTestSettings();
        m_db = std::make_unique<TestDatabase>();
        R08Fixture::cria(*m_db);
    }

    // The report window, a lookup over it and the preview: dialogs, each transient for
    // the window it was opened from, none of the modal ones offering minimise.
    void windowsAreDialogsOfTheirOpener()
    {
        QMainWindow host;
        host.setWindowTitle(QStringLiteral("Sistema da planta"));
        host.setGeometry(160, 120, 900, 700);
        host.show();
        QVERIFY(QTest::qWaitForWindowActive(&host));

        host::Module module;
        module.DBSyncXE((m_db->connectionText() + QStringLiteral("DEFAULT COMPANY=1\r\n")).toLocal8Bit());

        bool reportChecked = false, lookupChecked = false, previewChecked = false;
        whenShown("TF_RMapeamentoCamaraResfriamentoV6", [&](QDialog *dialog) {
            auto *report = static_cast<TF_RMapeamentoCamaraResfriamentoV6 *>(dialog);
            const auto close = qScopeGuard([report] { report->close(); });
            QVERIFY(QTest::qWaitForWindowActive(report));
            const SeenByWindowManager r = seen(report);
            QCOMPARE(r.type, QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG"));
            QCOMPARE(r.transientFor, quint64(host.winId()));
            QVERIFY(!r.asksMinimise);
            QVERIFY2(!r.actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE_HORZ")), qPrintable(r.actions.join(' ')));
            QVERIFY(r.actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")));
            QString centres;
            QTRY_VERIFY2(centredOver(report, &host, &centres), qPrintable(centres));
            QVERIFY(comesBackFromMinimise(report));
            screenshot(QStringLiteral("1-report-window"));
            reportChecked = true;

            whenShown("TF_PesquisaGlobal7Report", [&](QDialog *lookup) {
                const auto reject = qScopeGuard([lookup] { lookup->reject(); });
                QVERIFY(QTest::qWaitForWindowExposed(lookup));
                const SeenByWindowManager l = seen(lookup);
                QCOMPARE(l.type, QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG"));
                QCOMPARE(l.transientFor, quint64(report->winId()));
                QVERIFY(!l.asksMinimise);
                QString centres;
                QTRY_VERIFY2(centredOver(lookup, report, &centres), qPrintable(centres));
                QVERIFY(comesBackFromMinimise(lookup));
                screenshot(QStringLiteral("2-destination-lookup"));
                lookupChecked = true;
            });
            QTest::mouseClick(report->b_pesquisaDestino, Qt::LeftButton);

            report->cxDateEditDataAbate->setDate(R08Fixture::dia());
            whenShown("TCF_Preview7", [&](QDialog *preview) {
                const auto closePreview = qScopeGuard([preview] { preview->close(); });
                QVERIFY(QTest::qWaitForWindowExposed(preview));
                const SeenByWindowManager p = seen(preview);
                QCOMPARE(p.type, QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG"));
                QCOMPARE(p.transientFor, quint64(report->winId()));
                QVERIFY(!p.asksMinimise);
                QVERIFY(comesBackFromMinimise(preview));
                QVERIFY2(p.actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE_HORZ")), qPrintable(p.actions.join(' ')));
                QTRY_VERIFY2(seen(preview).state.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT")),
                             qPrintable(seen(preview).state));
                screenshot(QStringLiteral("3-preview"));
                previewChecked = true;
            });
            QTest::mouseClick(report->B_Visualiza, Qt::LeftButton);
        });
        module.Ex_F_RMapeamentoCamaraResfriamentoV6(true);
        QVERIFY(reportChecked);
        QVERIFY(lookupChecked);
        QVERIFY(previewChecked);
    }
};

// The display and its window manager come first: the application object opens its
// windows on them. Without them the test is skipped, and says why.
int main(int argc, char *argv[])
{
    XSession x;
    if (x.isRunning())
        x.useForQt();
    QApplication app(argc, argv);
    tst_WindowManager test(x);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowmanager.moc"
