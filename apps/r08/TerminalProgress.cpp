#include "TerminalProgress.h"

#include <cstdio>
#include <unistd.h>

TerminalProgress::TerminalProgress() : m_terminal(isatty(STDERR_FILENO) == 1) {}

TerminalProgress::~TerminalProgress()
{
    clear();
}

reporting::Progress TerminalProgress::progress()
{
    if (!m_terminal)
        return {};
    return [this](const reporting::ProgressStep &step) {
        // Back to the start of the line, the text, and the rest of the old text erased.
        std::fprintf(stderr, "\r%s\033[K", reporting::progressText(step).toLocal8Bit().constData());
        std::fflush(stderr);
        m_shown = true;
        return true;
    };
}

void TerminalProgress::clear()
{
    if (!m_shown)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_shown = false;
}
