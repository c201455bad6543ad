#pragma once

#include "base/Error.h"

#include <QString>

#include <functional>

namespace reporting {

// How far a long report job has come. The job tells its watcher after each step it
// takes: a statement run while its data is read, a page laid out, a page printed or
// written to a file. The watcher knows nothing of the job but these steps.
struct ProgressStep
{
    enum class Stage { Reading, LayingOut, Printing };
    Stage stage = Stage::Reading;
    int count = 0; // statements run so far (0: the first one runs), or the page (from 1) just begun
};

// The watcher of a job: it answers false to ask the job to stop. An empty one
// watches nothing.
using Progress = std::function<bool(const ProgressStep &)>;

// What the step means to the user, in the user's language.
inline QString progressText(const ProgressStep &step)
{
    switch (step.stage) {
    case ProgressStep::Stage::Reading:
        return QStringLiteral("Consultando o banco de dados...");
    case ProgressStep::Stage::LayingOut:
        return QStringLiteral("Montando a página %1...").arg(step.count);
    case ProgressStep::Stage::Printing:
        return QStringLiteral("Imprimindo a página %1...").arg(step.count);
    }
    return QString();
}

// Tells the watcher, when there is one, and throws base::Cancelled when it asks to stop.
inline void reportProgress(const Progress &progress, ProgressStep::Stage stage, int count)
{
    if (progress && !progress(ProgressStep{stage, count}))
        throw base::Cancelled();
}

} // namespace reporting
