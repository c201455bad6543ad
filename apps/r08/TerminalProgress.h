#pragma once

#include "reporting/Progress.h"

// The progress of "r08 report" on stderr: one line, rewritten in place, while stderr
// is a terminal; nothing at all otherwise (cron, pipes, tests), so that a run's
// stderr stays empty when it succeeds. The line is cleared when the object goes, or
// earlier through clear().
class TerminalProgress
{
public:
    TerminalProgress();
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress &) = delete;
    TerminalProgress &operator=(const TerminalProgress &) = delete;

    // The watcher to hand to the work; it never stops it.
    reporting::Progress progress();
    void clear();

private:
    bool m_terminal;
    bool m_shown = false;
};
