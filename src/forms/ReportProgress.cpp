#include "ReportProgress.h"

#include "BusyInput.h"
#include "WindowLook.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace forms {

namespace {

// Work that ends sooner shows only the wait cursor.
constexpr int kWindowAfterMs = 500;
constexpr int kTellWaitAfterMs = 1000;

// The progress window: a caption of what is happening and "Cancelar". Escape and
// the window's close box cancel too; the window itself stays until the work stops.
class ProgressWindow : public QWidget
{
public:
    ProgressWindow(QWidget *owner, std::function<void()> cancel) : QWidget(owner), m_cancel(std::move(cancel))
    {
        setObjectName(QStringLiteral("ProgressoDoRelatorio"));
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                       | Qt::WindowCloseButtonHint);
        keepFromMinimising(this);
        setWindowModality(Qt::WindowModal);
        setWindowTitle(QStringLiteral("Aguarde"));
        setFont(windowFont());
        text = new QLabel(this);
        text->setObjectName(QStringLiteral("lblProgresso"));
        cancelButton = new QPushButton(QStringLiteral("Cancelar"), this);
        cancelButton->setObjectName(QStringLiteral("btnCancelar"));
        connect(cancelButton, &QPushButton::clicked, this, [this] { m_cancel(); });
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cancelButton);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->addWidget(text);
        layout->addLayout(buttons);
        setFixedSize(340, 100);
    }

    QLabel *text;
    QPushButton *cancelButton;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            m_cancel();
        else
            QWidget::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override
    {
        if (event->spontaneous()) {
            m_cancel();
            event->ignore();
        }
    }

private:
    std::function<void()> m_cancel;
};

} // namespace

ReportProgress::ReportProgress(QWidget *window, data::Connection *connection, const QString &caption)
    : m_owner(window), m_connection(connection),
      m_caption(caption.isEmpty() ? reporting::progressText({reporting::ProgressStep::Stage::Reading, 0}) : caption)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_clock.start();
    if (m_connection) {
        m_previousWait = m_connection->whileWaiting();
        m_connection->setWhileWaiting([this] { whileWaiting(); });
    }
}

ReportProgress::~ReportProgress()
{
    close();
}

reporting::Progress ReportProgress::progress()
{
    return [this](const reporting::ProgressStep &s) { return step(s); };
}

bool ReportProgress::step(const reporting::ProgressStep &step)
{
    m_caption = reporting::progressText(step);
    m_waiting.invalidate();
    attend();
    return !m_cancelled;
}

void ReportProgress::whileWaiting()
{
    if (!m_waiting.isValid())
        m_waiting.start();
    attend();
    // Asked again at every pause: a request that came between two statements finds
    // the next one.
    if (m_cancelled && m_connection)
        m_connection->cancelRunning();
}

void ReportProgress::attend()
{
    if (m_cancelled)
        return;
    if (!m_window && m_clock.elapsed() >= kWindowAfterMs)
        showWindow();
    if (m_window) {
        m_text->setText(text());
        // The window paints, and "Cancelar" and Escape reach it; the windows under it
        // take no input while it is shown.
        QCoreApplication::processEvents();
    } else if (escapePressedWhileBusy()) {
        m_cancelled = true;
    }
}

QString ReportProgress::text() const
{
    // A statement answers within a second as a rule; past that the user is told
    // what the work is waiting for (a busy server, another station holding the
    // data) and for how long, so that a wait can be told from a hang.
    if (!m_waiting.isValid() || m_waiting.elapsed() < kTellWaitAfterMs)
        return m_caption;
    const qint64 s = m_waiting.elapsed() / 1000;
    const QString tempo = s < 60 ? QStringLiteral("%1 s").arg(s)
                                 : QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    return m_caption + QLatin1Char('\n') + QStringLiteral("Aguardando a resposta do banco de dados há ") + tempo;
}

void ReportProgress::showWindow()
{
    auto *window = new ProgressWindow(m_owner, [this] { m_cancelled = true; });
    m_window = window;
    m_text = window->text;
    placeOverOpeningWindow(window);
    window->show();
    // An arrow with the hourglass: the window's button can be clicked.
    QApplication::changeOverrideCursor(Qt::BusyCursor);
}

void ReportProgress::end()
{
    const bool shown = m_window;
    close();
    if (!shown && !m_cancelled && escapePressedWhileBusy())
        m_cancelled = true;
    if (m_cancelled)
        throw base::Cancelled();
}

void ReportProgress::close()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_connection)
        m_connection->setWhileWaiting(m_previousWait);
    delete m_window.data();
    QApplication::restoreOverrideCursor();
}

} // namespace forms
